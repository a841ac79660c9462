// The page and the canvas every reader draws on.
#include "formats/page.h"

#include <strings.h>

#include "formats/formats.h"
#include "pc/display.h"
#include "text/cp437.h"

namespace formats {

Page blankPage() {
    Page page;
    for (int i = 0; i < PageBytes; i += 2) {
        page[i] = BlankGlyph;
        page[i + 1] = BlankAttribute;
    }
    return page;
}

std::string shownText(const std::string& cp437) {
    std::string out;
    for (unsigned char c : cp437) text::appendUtf8(out, text::cp437ToUnicode(c));
    return out;
}

void Canvas::put(int column, int row, uint8_t glyph, uint8_t attribute, bool mappedColour) {
    if (column + 1 > art_.width) art_.width = column + 1;
    if (row + 1 > art_.height) art_.height = row + 1;
    int c = column - placement_.column, r = row - placement_.row;
    if (c < 0 || c >= PageColumns || r < 0 || r >= PageRows) return;
    uint8_t* cell = &art_.page[(r * PageColumns + c) * 2];
    // A cell drawn twice counts once, for the colour it ends with.
    bool wasMapped = mapped_[r * PageColumns + c];
    art_.mappedColours += (mappedColour ? 1 : 0) - (wasMapped ? 1 : 0);
    mapped_[r * PageColumns + c] = mappedColour;
    cell[0] = glyph;
    cell[1] = attribute;
}

void Canvas::clear() {
    art_.page = blankPage();
    art_.mappedColours = 0;
    mapped_.fill(false);
}

int nearestVga(uint8_t r, uint8_t g, uint8_t b, int count, bool* exact) {
    int best = 0, bestDistance = 1 << 30;
    for (int index = 0; index < count; ++index) {
        pc::Rgb c = pc::vgaPalette[index];
        int dr = c.r - r, dg = c.g - g, db = c.b - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    if (exact) *exact = bestDistance == 0;
    return best;
}

}  // namespace formats

namespace formats {

std::optional<Format> formatOfExtension(const std::string& name) {
    static const struct {
        const char* extension;
        Format format;
    } known[] = {{".ans", Format::Ansi}, {".bin", Format::Bin},  {".xb", Format::XBin},
                 {".png", Format::Png},  {".txt", Format::Text}, {".nfo", Format::TitlePage}};
    size_t dot = name.rfind('.'), slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    for (const auto& entry : known) {
        if (strcasecmp(name.c_str() + dot, entry.extension) == 0) return entry.format;
    }
    return std::nullopt;
}

const char* formatName(Format format) {
    switch (format) {
        case Format::TitlePage: return "title file";
        case Format::Ansi: return "ANSI";
        case Format::Bin: return "BIN";
        case Format::XBin: return "XBin";
        case Format::Png: return "PNG";
        case Format::Text: return "text";
    }
    return "";
}

Art readArt(Format format, const Bytes& file, const Placement& placement) {
    switch (format) {
        case Format::Ansi: return readAnsi(file, placement);
        case Format::Bin: return readBin(file, placement);
        case Format::XBin: return readXBin(file, placement);
        default: return readTitlePage(file, placement);
    }
}

}  // namespace formats
