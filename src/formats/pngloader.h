// tpedit's way to the PNG module: part of tpedit itself, so that tpedit links no libpng.
#pragma once
#include <string>

#include "formats/png.h"

namespace formats {

// pagePng, run in the module (loaded on the first call); false with the reason in `error`.
bool pagePngFromModule(const PngRequest& request, Bytes* png, std::string* error);
// The VGA font in 8-dot cells, loaded in the module; false with the reason in `error`.
bool vgaFontFromModule(pc::VgaFont* font, std::string* error);

}  // namespace formats
