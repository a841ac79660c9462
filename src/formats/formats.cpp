// Every fact about a format in one row: adding a format is a reader or a writer and a row.
#include "formats/formats.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <array>

namespace formats {

namespace {

// clang-format off
constexpr FormatInfo table[] = {
//   format              name          extensions               reader         writer        cannot keep        SAUCE type                    signature
    {Format::TitlePage, "title file", {".nfo"},                 readTitlePage, nullptr,      nullptr,           SauceNone, 0,                 nullptr},
    {Format::Png,       "PNG",        {".png"},                 nullptr,       writePngPage, nullptr,           SauceNone, 0,                 "\x89PNG"},
    {Format::Ansi,      "ANSI",       {".ans", ".asc", ".diz"}, readAnsi,      writeAnsi,    ansiSubstitutions, SauceCharacter, SauceAnsi,    nullptr},
    {Format::Bin,       "BIN",        {".bin"},                 readBin,       writeBin,     nullptr,           SauceBinaryText, 0,           nullptr},
    {Format::XBin,      "XBin",       {".xb"},                  readXBin,      writeXBin,    nullptr,           SauceXBin, 0,                 "XBIN\x1a"},
    {Format::Text,      "text",       {".txt"},                 nullptr,       writeText,    nullptr,           SauceNone, 0,                 nullptr},
    {Format::Adf,       "ADF",        {".adf"},                 readAdf,       nullptr,      nullptr,           SauceNone, 0,                 nullptr},
    {Format::Idf,       "IDF",        {".idf"},                 readIdf,       nullptr,      nullptr,           SauceNone, 0,                 "\x04" "1.4"},
    {Format::PcBoard,   "PCBoard",    {".pcb"},                 readPcBoard,   nullptr,      nullptr,           SauceCharacter, SaucePcBoard, nullptr},
    {Format::Tundra,    "TND",        {".tnd"},                 readTundra,    nullptr,      nullptr,           SauceCharacter, SauceTundra,  "\x18TUNDRA24"},
};
// clang-format on

constexpr bool inEnumOrder() {
    // formatInfo takes the enum's value as an index into the table, so a row out of its place
    // would hand one format another's reader, writer and SAUCE type with no error. Checking the
    // order here turns that into a failed build.
    for (int i = 0; i < FormatCount; ++i) {
        if (table[i].format != static_cast<Format>(i)) return false;
    }
    return true;
}
// FormatCount is worked out from Tundra being the last of the enum. A format added after it needs
// FormatCount moved on as well as a row, or this check goes on passing without that format.
static_assert(std::size(table) == FormatCount && inEnumOrder(), "a row for each format, in the enum's order");

}  // namespace

std::span<const FormatInfo> allFormats() { return table; }

const FormatInfo& formatInfo(Format format) { return table[static_cast<int>(format)]; }

// Only what follows the last dot counts, and only when that dot is in the last part of the path:
// "a.b/page" has no extension, while "x.old.ANS" is ANSI since case is ignored.
std::optional<Format> formatOfExtension(const std::string& name) {
    size_t dot = name.rfind('.'), slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    for (const FormatInfo& info : table) {
        for (const char* extension : info.extensions) {
            if (extension && strcasecmp(name.c_str() + dot, extension) == 0) return info.format;
        }
    }
    return std::nullopt;
}

// A word matches a format's first extension alone and in lower case: "ans" names ANSI, "diz" and
// "ANS" name nothing. Stepping one character into the extension skips its dot. Whether the reader
// or the writer is null decides the side, so "png" is found only among the formats written.
std::optional<Format> formatOfWord(const std::string& word, bool written) {
    for (const FormatInfo& info : table) {
        if ((written ? info.write != nullptr : info.read != nullptr) && info.extensions[0] &&
            word == info.extensions[0] + 1)
            return info.format;
    }
    return std::nullopt;
}

// The tests run from the surest to the weakest, and the first that matches wins: a signature
// outranks a SAUCE record, and that outranks anything guessed from the data. A signature is
// measured with strlen, so one holding a zero byte would be compared only up to it.
Format formatOfContent(const Bytes& file) {
    for (const FormatInfo& info : table) {
        size_t length = info.signature ? strlen(info.signature) : 0;
        if (length > 0 && file.size() >= length && memcmp(file.data(), info.signature, length) == 0)
            return info.format;
    }
    SauceSplit split = splitSauce(file.data(), file.size());
    if (split.sauce) {
        const Sauce& sauce = *split.sauce;
        // SauceNone has to be passed over, or a record of that type would match the first readable
        // row without a SAUCE type of its own. The file type is compared for character data alone,
        // because binary text keeps half its width in that field.
        for (const FormatInfo& info : table) {
            if (info.read && info.sauceDataType != SauceNone && info.sauceDataType == sauce.dataType &&
                (sauce.dataType != SauceCharacter || info.sauceFileType == sauce.fileType))
                return info.format;
        }
        if (sauce.dataType == SauceCharacter) return Format::Ansi;  // ASCII, ANSiMation and the like
    }
    // The scans stop where the data ends, so the text of a SAUCE record cannot pass for colour
    // codes.
    auto end = file.begin() + static_cast<std::ptrdiff_t>(split.dataLength);
    auto isHex = [](uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    // A PCBoard code is @X and two hex digits in upper case, such as @X1F; one anywhere in the
    // data is enough.
    for (auto at = file.begin(); at + 3 < end; ++at) {
        if (at[0] == '@' && at[1] == 'X' && isHex(at[2]) && isHex(at[3])) return Format::PcBoard;
    }
    // Bytes from 20h up all pass, the CP437 ones above 7Fh among them, as do tab, line feed,
    // carriage return, 1Ah and escape. Any other control byte, a single 07h for instance, makes it
    // a title file. Data with no bytes at all counts as text.
    bool text = std::none_of(file.begin(), end, [](uint8_t byte) {
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != 0x1A && byte != 0x1B;
    });
    return text ? Format::Ansi : Format::TitlePage;
}

// For binary text a width of 80 is recorded as file type 40. That byte can tell only even widths
// up to 510, so a caller passing another width gets a record that disagrees with its cells.
Sauce sauceFor(Format format, const WriteOptions& options, uint16_t width) {
    const FormatInfo& info = formatInfo(format);
    Sauce sauce;
    sauce.title = options.title;
    sauce.author = options.author;
    sauce.group = options.group;
    sauce.date = options.date;
    sauce.dataType = info.sauceDataType;
    // Binary text says its width in FileType; TInfo1/2 are not in the record's rules for it,
    // but renderers that read the width from TInfo1 need them.
    sauce.fileType =
        info.sauceDataType == SauceBinaryText ? static_cast<uint8_t>(width / 2) : info.sauceFileType;
    sauce.tinfo[0] = width;
    sauce.tinfo[1] = PageRows;
    // The flags and the font name are for character and binary text only.
    if (info.sauceDataType == SauceCharacter || info.sauceDataType == SauceBinaryText) {
        sauce.flags =
            static_cast<uint8_t>(SauceLetters9 | SauceAspectLegacy | (options.ice ? SauceNonBlink : 0));
        sauce.font = "IBM VGA";
    }
    return sauce;
}

Art readArt(Format format, const Source& file, const Placement& placement) {
    const FormatInfo& info = formatInfo(format);
    // PNG and text have rows without a reader, and the lookups by extension and by content can
    // return PNG, so the null check has to come before the call.
    if (!info.read) throw BadInput(std::string("tpedit does not read ") + info.name + " files");
    return info.read(file, placement);
}

}  // namespace formats
