// The SAUCE record that text-art files carry after their data: read, and written as its rules
// say (space-padded CP437 fields, FileSize without the EOF byte and the record).
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace formats {

enum SauceDataType : uint8_t { SauceNone = 0, SauceCharacter = 1, SauceBinaryText = 5, SauceXBin = 6 };
// FileType of character files.
enum SauceCharacterType : uint8_t { SauceAnsi = 1, SaucePcBoard = 4, SauceTundra = 8 };
// TFlags of character and binary text files.
enum SauceFlag : uint8_t {
    SauceNonBlink = 0x01,      // bit 7 of an attribute is a bright background (iCE colours)
    SauceLetters8 = 0x02,      // 8-dot cells
    SauceLetters9 = 0x04,      // 9-dot cells
    SauceAspectLegacy = 0x08,  // stretched to 4:3 as on the CRT
    SauceAspectSquare = 0x10,
};

struct Sauce {
    // CP437 bytes as stored, cut at a NUL and without the padding.
    std::string title, author, group, date;
    uint32_t fileSize = 0;
    uint8_t dataType = 0, fileType = 0;
    uint16_t tinfo[4] = {0, 0, 0, 0};
    uint8_t flags = 0;
    std::string font;
    std::vector<std::string> comments;
};

struct SauceSplit {
    size_t dataLength = 0;  // the bytes before the EOF byte, comments and record
    std::optional<Sauce> sauce;
    std::vector<std::string> notes;  // what looked wrong and was passed over
};

// Finds the record at the end of a file; a file without one is all data.
SauceSplit splitSauce(const uint8_t* file, size_t size);

// Appends the EOF byte and the record (FileSize: what `data` holds before). Fields longer
// than the record holds are cut; the command line refuses them first.
void appendSauce(std::vector<uint8_t>& data, const Sauce& sauce);

// "data type 1 (Character), file type 1 (ANSi)": the record's types, named where SAUCE names them.
std::string sauceTypeText(uint8_t dataType, uint8_t fileType);

// Whether a record's font name is the one a title page is drawn in (none named counts as it).
bool namesVgaFont(const std::string& font);

constexpr size_t SauceTitleSize = 35, SauceAuthorSize = 20, SauceGroupSize = 20;

}  // namespace formats
