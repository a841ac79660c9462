// The VGA text-mode picture: 9-dot cells whose 9th dot repeats the 8th for the line-drawing
// glyphs, attribute blink, the underline cursor and the mouse driver's text pointer.
#include "pc/display.h"

namespace pc {

// Turns a text-mode frame, a font and a clock reading into pixels. The clock becomes a frame
// count, the count a pair of on/off phases, and cellLook combines those with a cell's attribute
// and the pointer into palette indices that both the drawing and the comparison of cells use.
// Nothing is kept between calls, so the same frame and phase give the same picture. A caller can
// draw, sleep until nextPictureChange, then redraw just the cells for which cellLooksAlike is
// false.
const Rgb vgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

constexpr uint64_t FramesPerSecond = 70;
constexpr uint64_t CursorFrames = 8, BlinkFrames = 16;
constexpr int CursorFirstLine = 14, CursorLastLine = 15;

uint64_t framesAt(uint64_t micros) { return micros * FramesPerSecond / 1000000; }

// The first moment after `micros` at which a counter of `period` frames turns over.
uint64_t nextTurn(uint64_t micros, uint64_t period) {
    // The division rounds up so that framesAt of the result has already reached the new frame.
    // From 0 with a period of 8 the turn is at 114286; at 114285 the count would still be 7 and
    // the phase unchanged.
    uint64_t nextFrame = (framesAt(micros) / period + 1) * period;
    return (nextFrame * 1000000 + FramesPerSecond - 1) / FramesPerSecond;
}

bool lineGraphic(uint8_t glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }

bool anyCellBlinks(const Frame& frame) {
    for (uint16_t cell : frame.cells) {
        if (cellBlinks(cell)) return true;
    }
    return false;
}

}  // namespace

uint32_t vgaArgb(int index) {
    // The mask keeps an index above 15 inside the table.
    const Rgb& c = vgaPalette[index & 15];
    return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

BlinkPhase blinkPhaseAt(uint64_t micros) {
    // Both phases start on: the cursor shows in frames 0-7 and hides in 8-15, while blinking
    // glyphs show in 0-15 and hide in 16-31.
    uint64_t frames = framesAt(micros);
    return {(frames / BlinkFrames) % 2 == 0, (frames / CursorFrames) % 2 == 0};
}

bool cursorOnScreen(const Frame& frame) {
    return frame.cursorRow < ScreenRows && frame.cursorColumn < ScreenColumns;
}

uint64_t nextPictureChange(const Frame& frame, uint64_t micros, bool drawsCursor) {
    // Every blink turn is also a cursor turn, 16 being a multiple of 8, so the cells need no scan
    // here.
    if (drawsCursor && cursorOnScreen(frame)) return nextTurn(micros, CursorFrames);
    return anyCellBlinks(frame) ? nextTurn(micros, BlinkFrames) : UINT64_MAX;
}

CellLook cellLook(const Frame& frame, int cellIndex, bool blinkOn, BlinkBit bit) {
    uint16_t cell = frame.cells[cellIndex];
    uint8_t attribute = static_cast<uint8_t>(cell >> 8);
    if (frame.pointerVisible && frame.pointerRow * ScreenColumns + frame.pointerColumn == cellIndex) {
        // The overlay comes before the split into colours and leaves bits 3 and 7 alone: 1Eh
        // becomes 69h, and a blinking cell goes on blinking under the pointer.
        attribute = pointerAttribute(attribute);
    }
    CellLook look;
    look.glyph = static_cast<uint8_t>(cell);
    look.foreground = attribute & 0x0F;
    if (bit == BlinkBit::BrightBackground) {
        look.background = attribute >> 4;
        look.glyphShown = true;
    } else {
        // Bit 7 is spent on blinking here, so 9Eh has background 1; as a bright background it
        // would be 9.
        look.background = (attribute >> 4) & 0x07;
        look.glyphShown = !(attribute & 0x80) || blinkOn;
    }
    return look;
}

uint16_t glyphDots(const VgaFont& font, uint8_t glyph, int line, int dots) {
    uint16_t bits = font.rows[glyph][line];
    // A row of FFh widens to 1FFh for a line-drawing glyph, joining it to its right neighbour, and
    // to 1FEh for others.
    if (dots == 9) bits = static_cast<uint16_t>(bits << 1 | (lineGraphic(glyph) ? bits & 1 : 0));
    return bits;
}

namespace {

// A cursor parked outside the grid matches no cell, so callers need no separate check.
bool cursorDrawnAt(const Frame& frame, BlinkPhase phase, int column, int row) {
    return phase.cursorOn && column == frame.cursorColumn && row == frame.cursorRow;
}

}  // namespace

bool cellLooksAlike(const Frame& a, BlinkPhase aPhase, const Frame& b, BlinkPhase bPhase, int cellIndex,
                    BlinkBit bit) {
    int column = cellIndex % ScreenColumns, row = cellIndex / ScreenColumns;
    CellLook aLook = cellLook(a, cellIndex, aPhase.blinkOn, bit), bLook = cellLook(b, cellIndex, bPhase.blinkOn, bit);
    // A hidden glyph's code and foreground don't matter, except that the cursor's underline is
    // drawn in the foreground even then.
    return aLook.background == bLook.background && aLook.glyphShown == bLook.glyphShown &&
           (!aLook.glyphShown || (aLook.glyph == bLook.glyph && aLook.foreground == bLook.foreground)) &&
           cursorDrawnAt(a, aPhase, column, row) == cursorDrawnAt(b, bPhase, column, row) &&
           (!cursorDrawnAt(a, aPhase, column, row) || aLook.foreground == bLook.foreground);
}

void renderCell(const Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, int column, int row,
                uint32_t* pixels, int pitch, BlinkBit bit) {
    CellLook look = cellLook(frame, row * ScreenColumns + column, phase.blinkOn, bit);
    uint32_t foreground = vgaArgb(look.foreground);
    uint32_t background = vgaArgb(look.background);
    bool cursorHere = cursorDrawnAt(frame, phase, column, row);
    for (int line = 0; line < GlyphRows; ++line) {
        uint32_t* out = pixels + (row * GlyphRows + line) * pitch + column * dots;
        // The underline replaces the glyph's dots across the full cell width.
        if (cursorHere && line >= CursorFirstLine && line <= CursorLastLine) {
            for (int dot = 0; dot < dots; ++dot) out[dot] = foreground;
            continue;
        }
        uint16_t bits = look.glyphShown ? glyphDots(font, look.glyph, line, dots) : 0;
        for (int dot = 0; dot < dots; ++dot) {
            out[dot] = bits & (1 << (dots - 1 - dot)) ? foreground : background;
        }
    }
}

void renderFrame(const Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, uint32_t* pixels, int pitch,
                 BlinkBit bit) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            renderCell(frame, font, dots, phase, column, row, pixels, pitch, bit);
        }
    }
}

}  // namespace pc
