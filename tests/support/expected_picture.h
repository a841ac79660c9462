// What the VGA picture must look like, worked out from the font and the palette alone, for
// comparing what the window shows cell by cell.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "pc/host.h"
#include "text/vgafont.h"

namespace windowtest {

struct Picture {
    const uint32_t* pixels;  // 0xAARRGGBB
    int pitch;               // pixels from one row to the next
    int left, top, scale;    // where the screen's top left dot is, and how many pixels a dot is
};

struct Phase {
    bool blinkOn = true;
    bool cursorOn = true;
};

// The colour of one dot of the screen.
uint32_t expectedDot(const pc::VgaFont& font, const pc::Frame& frame, int dots, Phase phase, int x,
                     int y);

// The cells of rows [firstRow, lastRow] whose dots differ from the expectation, as "col,row" texts.
std::vector<std::string> mismatchedCells(const Picture& picture, const pc::VgaFont& font,
                                         const pc::Frame& frame, int dots, Phase phase, int firstRow = 0,
                                         int lastRow = pc::ScreenRows - 1);

}  // namespace windowtest
