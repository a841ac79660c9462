// The page and the canvas every reader draws on.
#include "formats/page.h"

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
