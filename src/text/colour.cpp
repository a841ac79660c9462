/*
 * Turns a VGA colour number into SGR parameters for terminals of three abilities. The depth is
 * chosen first from environment strings; sgrColour then writes the palette's RGB value, the
 * closest xterm colour or a basic ANSI code. The closest one is found by comparing against each
 * fixed xterm colour.
 */
#include "text/colour.h"

#include <stdio.h>
#include <string.h>

namespace text {

namespace {

using pc::Rgb;

constexpr uint8_t ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The squared distance ranks colours as well as the root would, and its largest value, 195075,
// fits an int.
int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The nearest of the 240 fixed colours; 0-15 are left out because themes redefine them.
uint8_t nearest256(Rgb colour) {
    int best = 16, bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        int d = distance(colour, xterm256Colour(index));
        // On a tie the lower index stays.
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

ColourDepth colourDepthFrom(const char* colorterm, const char* termName) {
    if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::TrueColour;
    }
    if (termName && strstr(termName, "256color")) return ColourDepth::Palette256;
    return ColourDepth::Ansi16;
}

Rgb xterm256Colour(int index) {
    static constexpr uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    // Base-6 digits, red highest: index 110 gives 94, digits 2, 3, 4, so {135, 175, 215}. An index
    // below 16 would go negative here.
    int cube = index - 16;
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

int ansiColourDigit(int vgaIndex) { return ansiOrder[vgaIndex & 7]; }

std::string sgrColour(ColourDepth depth, int index, bool background) {
    char text[32];
    switch (depth) {
        case ColourDepth::TrueColour: {
            Rgb c = pc::vgaPalette[index & 15];
            snprintf(text, sizeof text, "%d;2;%d;%d;%d", background ? 48 : 38, c.r, c.g, c.b);
            break;
        }
        case ColourDepth::Palette256:
            snprintf(text, sizeof text, "%d;5;%d", background ? 48 : 38,
                     nearest256(pc::vgaPalette[index & 15]));
            break;
        case ColourDepth::Ansi16:
            // Bright colours sit 60 higher: index 12 as a foreground is 30 + 60 + 1 = 91, as a
            // background 101.
            snprintf(text, sizeof text, "%d",
                     (background ? 40 : 30) + (index >= 8 ? 60 : 0) + ansiOrder[index & 7]);
            break;
    }
    return text;
}

}  // namespace text
