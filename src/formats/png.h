// The page as a picture: the window's VGA look, drawn by the display model, written as PNG.
// This and the font loader it needs live in the PNG module (tpedit-png.so), so that tpedit
// itself links neither libpng nor FreeType; formats/pngloader.h is tpedit's way to it.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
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

// One page of a PNG export.
struct PngRequest {
    const Page* page = nullptr;
    PngOptions options;
    std::optional<pc::VgaFont>* font = nullptr;  // rasterised for the first page, kept for the rest
    bool onePage = false;                        // the font needs this page's glyphs only
};
// The page as PNG bytes from the VGA font of fonts-pc; false with the reason in `error`.
bool pagePng(const PngRequest& request, Bytes* png, std::string* error);

}  // namespace formats
