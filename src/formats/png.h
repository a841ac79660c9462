// The page as a picture: the window's VGA look, drawn by the display model, written as PNG.
// This and the font loader it needs live in the PNG module (tpedit-png.so), so that tpedit
// itself links neither libpng nor FreeType; writePngPage (pngloader.cpp) is tpedit's way to it.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "pc/display.h"

namespace formats {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Blinking cells in the phase that shows them, or bit 7 as a bright background with `ice`;
// no cursor.
Picture pagePicture(const Page& page, const pc::VgaFont& font, const PngOptions& options, bool ice);
// A page of a contact sheet and the name under it (CP437; a long one shortened in the middle).
struct SheetPage {
    Page page;
    std::string label;
    bool ice = false;  // bit 7 as a bright background
};
constexpr int SheetGap = 8;  // pixels around each page at scale 1
// The size of a sheet of `count` pages; one of more than MaxSheetPixels is not drawn (the
// picture's arithmetic and libpng's rows are 32-bit).
struct SheetSize {
    int64_t width, height;
};
SheetSize sheetSize(int count, int columns, const PngOptions& options);
constexpr int64_t MaxSheetPixels = INT32_MAX;
// The pages in a grid of `columns`, left to right and then down, on black (or transparent).
Picture sheetPicture(const std::vector<SheetPage>& pages, int columns, const pc::VgaFont& font,
                     const PngOptions& options);
// PNG bytes with a 16-colour palette; empty when libpng fails.
Bytes writePng(const Picture& picture);

// The page as PNG bytes from the VGA font of fonts-pc, rasterised once a run; false with the
// reason in `error`.
bool pagePng(const Page& page, const WriteOptions& options, Bytes* png, std::string* error);
bool sheetPng(const std::vector<SheetPage>& pages, int columns, const WriteOptions& options, Bytes* png,
              std::string* error);
// sheetPng through the module (pngloader.cpp); std::runtime_error when it fails.
Bytes writeSheet(const std::vector<SheetPage>& pages, int columns, const WriteOptions& options);

}  // namespace formats
