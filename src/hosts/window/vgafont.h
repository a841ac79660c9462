// The IBM VGA text font, rasterised at run time from the TrueType remake that Debian's
// fonts-pc package installs, so that no font data lives in this repository.
#pragma once
#include <stdint.h>

#include <string>

namespace window {

constexpr int GlyphRows = 16;

struct VgaFont {
    uint8_t rows[256][GlyphRows] = {};  // CP437 order; bit 7 is the leftmost of the 8 dots
};

// Where fonts-pc keeps the font for 8-dot or 9-dot cells.
const char* vgaFontPath(int dots);
// Rasterises the 256 glyphs; on failure says why in `error`.
bool loadVgaFont(const char* path, VgaFont* font, std::string* error);

}  // namespace window
