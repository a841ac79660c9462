// The page as a picture: the window's VGA look, drawn by the display model, written as PNG.
#pragma once
#include <stdint.h>

#include <vector>

#include "formats/page.h"
#include "pc/display.h"

namespace formats {

struct PngOptions {
    int dots = 9;              // cell width: 9 as the VGA shows text, or 8
    int scale = 1;             // whole pixels per dot
    bool aspect = false;       // stretched to the 4:3 a CRT showed
    bool transparent = false;  // colour 0 left transparent
    bool ice = false;          // bit 7 as a bright background instead of blink
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Blinking cells in the phase that shows them; no cursor.
Picture pagePicture(const Page& page, const pc::VgaFont& font, const PngOptions& options);
// PNG bytes with a 16-colour palette; empty when libpng fails.
Bytes writePng(const Picture& picture);

}  // namespace formats
