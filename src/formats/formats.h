// The text-art formats: one table that says everything the command line knows of each, and
// a reader and a writer per format over the page's cells.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/page.h"
#include "text/colour.h"

namespace formats {

// A row each in the table (formats.cpp), in this order.
enum class Format { TitlePage, Png, Ansi, Bin, XBin, Text, Adf, Idf, PcBoard, Tundra };
constexpr int FormatCount = static_cast<int>(Format::Tundra) + 1;

enum class AnsiLayout { Canvas, Screen };

struct PngOptions {
    int dots = 9;              // cell width: 9 as the VGA shows text, or 8
    int scale = 1;             // whole pixels per dot
    bool aspect = false;       // stretched to the 4:3 a CRT showed
    bool transparent = false;  // colour 0 left transparent
};

struct WriteOptions {
    bool ice = false;                        // bit 7 as a bright background instead of blink
    bool sauce = true;                       // BIN: false for the bare 1224 bytes
    std::string title, author, group, date;  // SAUCE fields, CP437
    AnsiLayout layout = AnsiLayout::Canvas;
    bool dos = false;                          // ANSI: also avoid the glyphs DOS consoles act on
    std::optional<text::ColourDepth> colours;  // text: SGR colours at this depth; none when nullopt
    PngOptions png;
    bool onePage = false;  // PNG: the run's only page, so the font needs only its glyphs
};

// A glyph that ANSI cannot carry, and the look-alike written in its place.
struct Substitution {
    int column, row;
    uint8_t glyph, writtenAs;
};

// Each reader reads of its source what the page needs (ANSI all its data, as a stream) and its
// SAUCE record; BadInput when it is not what it claims to be.
using Reader = Art (*)(const Source& file, const Placement& placement);
// std::runtime_error when the file cannot be made.
using Writer = Bytes (*)(const Page& page, const WriteOptions& options);
using Substitutions = std::vector<Substitution> (*)(const Page& page, const WriteOptions& options);

struct FormatInfo {
    Format format;
    const char* name;             // in messages
    const char* extensions[3];    // lower case; the first is the one written and --to's word
    Reader read;                  // null: not read
    Writer write;                 // null: not written
    Substitutions substitutions;  // the cells a writer cannot keep; null: it keeps them all
    uint8_t sauceDataType;        // of the SAUCE record written or read; 0: none
    uint8_t sauceFileType;        // (binary text: the width / 2 instead)
    const char* signature;        // the bytes a file of the format starts with; null: none
};

std::span<const FormatInfo> allFormats();
const FormatInfo& formatInfo(Format format);
// The format a file name's extension names; nullopt when none (a title file is found by the
// editor's rule, not by its extension).
std::optional<Format> formatOfExtension(const std::string& name);
// The format a word names (an extension without its dot), among those written or those read.
std::optional<Format> formatOfWord(const std::string& word, bool written);
// The format a file's bytes say: a signature, a SAUCE record's types, PCBoard colour codes; else
// text is ANSI and anything else a title file.
Format formatOfContent(const Bytes& file);

// The SAUCE record a writer appends: the user's fields, the format's type, the page's size.
Sauce sauceFor(Format format, const WriteOptions& options, uint16_t width = PageColumns);

Art readTitlePage(const Source& file, const Placement& placement);
Art readAnsi(const Source& file, const Placement& placement);
Art readBin(const Source& file, const Placement& placement);
Art readXBin(const Source& file, const Placement& placement);
Art readAdf(const Source& file, const Placement& placement);
Art readIdf(const Source& file, const Placement& placement);
Art readPcBoard(const Source& file, const Placement& placement);
Art readTundra(const Source& file, const Placement& placement);
Art readArt(Format format, const Source& file, const Placement& placement);

Bytes writeAnsi(const Page& page, const WriteOptions& options);
std::vector<Substitution> ansiSubstitutions(const Page& page, const WriteOptions& options);
Bytes writeBin(const Page& page, const WriteOptions& options);
Bytes writeXBin(const Page& page, const WriteOptions& options);
// UTF-8 text, one line a row.
Bytes writeText(const Page& page, const WriteOptions& options);
// Through the PNG module (pngloader.cpp).
Bytes writePngPage(const Page& page, const WriteOptions& options);
// The VGA font in 8-dot cells, loaded by the PNG module; false with the reason in `error`.
bool vgaFontFromModule(pc::VgaFont* font, std::string* error);

}  // namespace formats
