// The VGA font for 9-dot cells, rasterised from fonts-pc when the page is built (fontgen.cpp).
#pragma once
#include "pc/display.h"

namespace web {

extern const pc::VgaFont vgaFont;

}  // namespace web
