// The IBM VGA text font, rasterised at run time from the TrueType remake that Debian's
// fonts-pc package installs, so that no font data lives in this repository.
#pragma once
#include <stdint.h>

#include <bitset>
#include <string>

#include "pc/display.h"

namespace text {

// Where fonts-pc keeps the font for 8-dot or 9-dot cells.
const char* vgaFontPath(int dots);
// Rasterises the 256 glyphs, or only those `wanted` holds (the rest stay blank); on failure
// says why in `error`.
bool loadVgaFont(const char* path, pc::VgaFont* font, std::string* error,
                 const std::bitset<256>* wanted = nullptr);

}  // namespace text
