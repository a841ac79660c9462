// The VGA font for 9-dot cells, rasterised from fonts-pc when the page is built (fontgen.cpp).
#pragma once
#include "hosts/window/vgafont.h"

namespace web {

extern const window::VgaFont vgaFont;

}  // namespace web
