// SAUCE, at the end of a file (little-endian):
//   data · 1Ah · ["COMNT" · N x 64 bytes] · "SAUCE" "00" · title 35 · author 20 · group 20 ·
//   date 8 (CCYYMMDD) · FileSize u32 · DataType · FileType · TInfo1-4 u16 · N · TFlags · font 22
// Text fields are CP437, space padded. FileSize is often wrong in the wild, so the data's end
// is found from the record's position, never from FileSize.
#include "formats/sauce.h"

#include <string.h>

#include <iterator>

#include "formats/page.h"

namespace formats {

namespace {

// RecordSize is the sum of the fields: 7 + 35 + 20 + 20 + 8 + 4 + 1 + 1 + 8 + 1 + 1 + 22 = 128.
// The fixed offsets in splitSauce follow from the same sum.
constexpr size_t RecordSize = 128, CommentSize = 64;
constexpr uint8_t EndOfFile = 0x1A;

// Cuts at the first NUL before trimming spaces, so "AB", two spaces, a NUL and leftovers gives
// "AB". Leading spaces stay.
std::string field(const uint8_t* at, size_t size) {
    std::string text(reinterpret_cast<const char*>(at), size);
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

uint16_t word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// Writes exactly `size` bytes whatever the text's length, which keeps every later field at its
// offset.
void putField(std::vector<uint8_t>& out, const std::string& text, size_t size, char pad) {
    for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i < text.size() ? text[i] : pad));
}

// Low byte first, whatever the host's byte order: 0x0150 in 2 bytes goes out as 50h 01h.
void putWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// Works backwards from the end: record, then comments, then the EOF byte. dataLength starts as the
// whole size, so each early return leaves everything as data.
SauceSplit splitSauce(const uint8_t* file, size_t size) {
    SauceSplit split;
    split.dataLength = size;
    if (size < RecordSize) return split;
    const uint8_t* record = file + size - RecordSize;
    if (memcmp(record, "SAUCE", 5) != 0) return split;
    if (memcmp(record + 5, "00", 2) != 0) {
        split.notes.push_back("a SAUCE record of an unknown version");
        return split;
    }
    Sauce sauce;
    sauce.title = field(record + 7, SauceTitleSize);
    sauce.author = field(record + 42, SauceAuthorSize);
    sauce.group = field(record + 62, SauceGroupSize);
    sauce.date = field(record + 82, 8);
    // The top byte is widened to unsigned before its shift, since a value of 80h or more moved up
    // 24 bits would not fit an int.
    sauce.fileSize = static_cast<uint32_t>(record[90] | record[91] << 8 | record[92] << 16) |
                     static_cast<uint32_t>(record[93]) << 24;
    sauce.dataType = record[94];
    sauce.fileType = record[95];
    for (int i = 0; i < 4; ++i) sauce.tinfo[i] = word(record + 96 + 2 * i);
    sauce.flags = record[105];
    sauce.font = field(record + 106, 22);
    size_t end = size - RecordSize;
    size_t lines = record[104];
    // The comment block's length with its "COMNT" mark: 2 lines make 5 + 128 = 133 bytes.
    size_t block = 5 + CommentSize * lines;
    if (lines > 0) {
        // The size test must come first: it keeps the pointer from falling before the start of the
        // file when the count is larger than the data.
        if (end >= block && memcmp(file + end - block, "COMNT", 5) == 0) {
            for (size_t i = 0; i < lines; ++i)
                sauce.comments.push_back(field(file + end - block + 5 + i * CommentSize, CommentSize));
            end -= block;
        } else {
            split.notes.push_back("SAUCE promises " + std::to_string(lines) +
                                  " comment lines that are not there");
        }
    }
    // At most one EOF byte is dropped; a further 1Ah before it counts as data. `end` is 0 when the
    // file is nothing but a record.
    if (end > 0 && file[end - 1] == EndOfFile) --end;
    split.dataLength = end;
    split.sauce = sauce;
    return split;
}

std::string sauceTypeText(uint8_t dataType, uint8_t fileType) {
    static const char* const dataTypes[] = {"None",       "Character", "Bitmap",  "Vector",    "Audio",
                                            "BinaryText", "XBin",      "Archive", "Executable"};
    static const char* const characters[] = {"ASCII",  "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                             "Avatar", "HTML", "Source",     "TundraDraw"};
    static const char* const bitmaps[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                          "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
    std::string text = "data type " + std::to_string(dataType);
    if (dataType < std::size(dataTypes)) text += std::string(" (") + dataTypes[dataType] + ")";
    text += ", file type " + std::to_string(fileType);
    if (dataType == SauceCharacter && fileType < std::size(characters))
        text += std::string(" (") + characters[fileType] + ")";
    if (dataType == 2 && fileType < std::size(bitmaps)) text += std::string(" (") + bitmaps[fileType] + ")";
    // Binary text stores half its width in the file type: 80 means 160 columns.
    if (dataType == SauceBinaryText) text += " (" + std::to_string(fileType * 2) + " columns)";
    return text;
}

SauceSplit splitSauce(const Source& file) {
    // The largest tail a record can claim, as its comment count is one byte: 1 + 5 + 16320 + 128 =
    // 16454 bytes.
    constexpr uint64_t MostTail = 1 + 5 + CommentSize * 255 + RecordSize;  // EOF byte, comments, record
    uint64_t from = file.size() > MostTail ? file.size() - MostTail : 0;
    Bytes tail = file.bytes(from, MostTail);
    SauceSplit split = splitSauce(tail.data(), tail.size());
    // The split counted from the tail's start. For a file of 20000 bytes `from` is 3546, and
    // adding it gives a position in the whole file, also when no record was found.
    split.dataLength += from;
    return split;
}

bool namesVgaFont(const std::string& font) {
    return font.empty() || font == "IBM VGA" || font == "IBM VGA 437";
}

void appendSauce(std::vector<uint8_t>& data, const Sauce& sauce) {
    // Taken before the EOF byte is pushed, because everything appended below would otherwise be
    // counted.
    uint32_t fileSize = static_cast<uint32_t>(data.size());
    data.push_back(EndOfFile);
    // The count is stored in one byte, so comments past the 255th are left out.
    size_t lines = sauce.comments.size() < 255 ? sauce.comments.size() : 255;
    if (lines > 0) {
        putField(data, "COMNT", 5, ' ');
        for (size_t i = 0; i < lines; ++i) putField(data, sauce.comments[i], CommentSize, ' ');
    }
    putField(data, "SAUCE00", 7, ' ');
    putField(data, sauce.title, SauceTitleSize, ' ');
    putField(data, sauce.author, SauceAuthorSize, ' ');
    putField(data, sauce.group, SauceGroupSize, ' ');
    putField(data, sauce.date, 8, ' ');
    putWord(data, fileSize, 4);
    data.push_back(sauce.dataType);
    data.push_back(sauce.fileType);
    for (uint16_t value : sauce.tinfo) putWord(data, value, 2);
    data.push_back(static_cast<uint8_t>(lines));
    data.push_back(sauce.flags);
    // The font name is padded with NULs, unlike the space-padded fields above; field() reads both
    // kinds.
    putField(data, sauce.font, 22, '\0');
}

}  // namespace formats
