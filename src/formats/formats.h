// The readers and writers of the text-art formats, one per format, over the page's cells.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "formats/page.h"
#include "text/colour.h"

namespace formats {

enum class Format { TitlePage, Ansi, Bin, XBin, Png, Text };

// The format a file name's extension names; nullopt when none (a title file is found by the
// editor's rule, not by its extension).
std::optional<Format> formatOfExtension(const std::string& name);
const char* formatName(Format format);

enum class AnsiLayout { Canvas, Screen };

struct WriteOptions {
    bool ice = false;                        // bit 7 as a bright background instead of blink
    bool sauce = true;                       // BIN: false for the bare 1224 bytes
    std::string title, author, group, date;  // SAUCE fields, CP437
    AnsiLayout layout = AnsiLayout::Canvas;
    bool dos = false;  // ANSI: also avoid the glyphs DOS consoles act on
};

// A glyph that ANSI cannot carry, and the look-alike written in its place.
struct Substitution {
    int column, row;
    uint8_t glyph, writtenAs;
};

Bytes writeBin(const Page& page, const WriteOptions& options);
Bytes writeXBin(const Page& page, const WriteOptions& options);
Bytes writeAnsi(const Page& page, const WriteOptions& options, std::vector<Substitution>& substituted);
// UTF-8 text, one line a row; colours at `depth`, none when nullopt.
std::string writeText(const Page& page, std::optional<text::ColourDepth> depth, bool ice);

// Each reader takes the whole file; BadInput when it is not what it claims to be.
Art readTitlePage(const Bytes& file, const Placement& placement);
Art readBin(const Bytes& file, const Placement& placement);
Art readXBin(const Bytes& file, const Placement& placement);
Art readAnsi(const Bytes& file, const Placement& placement);
Art readArt(Format format, const Bytes& file, const Placement& placement);

}  // namespace formats
