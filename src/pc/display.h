// What the PC shows: the VGA palette, the blink and cursor phases, the mouse driver's text
// pointer and the 9-dot cell. Every picture of the screen (terminal, window, web page, PNG) is
// made from here, so that none of them keeps a copy of its own.
#pragma once
#include <stdint.h>

#include "pc/host.h"

namespace pc {

struct Rgb {
    uint8_t r, g, b;
};
extern const Rgb vgaPalette[16];
// A palette colour as 0xAARRGGBB, opaque.
uint32_t vgaArgb(int index);

constexpr int GlyphRows = 16;

// A text-mode font: 16 lines of 8 dots per glyph, CP437 order, bit 7 the leftmost dot.
struct VgaFont {
    uint8_t rows[256][GlyphRows] = {};
};

constexpr int PixelHeight = ScreenRows * GlyphRows;  // 400
inline int pixelWidth(int dots) { return ScreenColumns * dots; }

// Where the VGA's blink counters stand: attribute blink and the cursor.
struct BlinkPhase {
    bool blinkOn = true;   // blinking cells show their foreground
    bool cursorOn = true;  // the cursor's underline is drawn
};

// The phase at a moment: the VGA toggles the cursor every 8 frames of 70 Hz, blink every 16.
BlinkPhase blinkPhaseAt(uint64_t micros);
bool cursorOnScreen(const Frame& frame);
// The first moment after `micros` at which the picture of `frame` changes by itself: a blinking
// cell's phase, or the cursor's where the host draws the cursor; UINT64_MAX when never.
uint64_t nextPictureChange(const Frame& frame, uint64_t micros, bool drawsCursor);

// What attribute bit 7 means: blink (the VGA's default) or a bright background (iCE colours).
enum class BlinkBit : uint8_t { Blinks, BrightBackground };

// The colours one cell shows, after the pointer overlay and the blink phase.
struct CellLook {
    uint8_t glyph;
    uint8_t foreground, background;  // palette indices
    bool glyphShown;                 // false in the blink phase that hides blinking glyphs
};
CellLook cellLook(const Frame& frame, int cellIndex, bool blinkOn, BlinkBit bit = BlinkBit::Blinks);

// The attribute of the cell under the text-mode pointer: its colours inverted.
inline uint8_t pointerAttribute(uint8_t attribute) { return attribute ^ 0x77; }

// One line of a glyph's dots in a cell 8 or 9 dots wide, the leftmost in the highest bit used;
// the 9th dot repeats the 8th for the line-drawing glyphs C0h-DFh and is blank for the rest.
uint16_t glyphDots(const VgaFont& font, uint8_t glyph, int line, int dots);

// Whether cell `cellIndex` shows the same pixels in frame a at aPhase as in frame b at bPhase.
bool cellLooksAlike(const Frame& a, BlinkPhase aPhase, const Frame& b, BlinkPhase bPhase, int cellIndex,
                    BlinkBit bit = BlinkBit::Blinks);

// Draws one cell of the frame at its place in `pixels`, laid out as for renderFrame.
void renderCell(const Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, int column, int row,
                uint32_t* pixels, int pitch, BlinkBit bit = BlinkBit::Blinks);

// Draws the frame into `pixels` (pixelWidth(dots) x PixelHeight, 0xAARRGGBB, rows `pitch`
// pixels apart); the cursor is drawn where it is on screen and `phase.cursorOn`.
void renderFrame(const Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, uint32_t* pixels,
                 int pitch, BlinkBit bit = BlinkBit::Blinks);

}  // namespace pc
