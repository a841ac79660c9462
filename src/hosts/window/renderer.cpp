// The VGA text-mode picture: 9-dot cells whose 9th dot repeats the 8th for the line-drawing
// glyphs, attribute blink, the underline cursor and the mouse driver's text pointer.
#include "hosts/window/renderer.h"

namespace window {

// Turns a frame's character cells into 32-bit pixels by looking up glyph rows and attribute
// colours. Nothing is remembered between calls: the time goes in as microseconds, becomes a blink
// phase, and that phase is handed to the drawing. The timing functions count in the same frames,
// so a redraw at the announced moment finds the new phase.
const uint32_t vgaPalette[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

constexpr uint64_t FramesPerSecond = 70;
constexpr uint64_t CursorFrames = 8;
constexpr int CursorFirstLine = 14, CursorLastLine = 15;

uint64_t framesAt(uint64_t micros) { return micros * FramesPerSecond / 1000000; }

bool lineGraphic(uint8_t glyph) { return glyph >= 0xC0 && glyph <= 0xDF; }

}  // namespace

BlinkPhase blinkPhaseAt(uint64_t micros) {
    uint64_t frames = framesAt(micros);
    // Frame 8 hides the cursor while blinking text still shows; frame 16 brings the cursor back
    // and hides the text.
    return {(frames / (2 * CursorFrames)) % 2 == 0, (frames / CursorFrames) % 2 == 0};
}

uint64_t nextBlinkChange(uint64_t micros) {
    uint64_t nextFrame = (framesAt(micros) / CursorFrames + 1) * CursorFrames;
    // Rounds up, since framesAt rounds down: from 0 the answer is 114286, which is frame 8, while
    // 114285 would still be frame 7 and give the same phase.
    return (nextFrame * 1000000 + FramesPerSecond - 1) / FramesPerSecond;
}

bool frameBlinks(const pc::Frame& frame) {
    if (frame.cursorRow < pc::ScreenRows && frame.cursorColumn < pc::ScreenColumns) return true;
    for (uint16_t cell : frame.cells) {
        if (cell & 0x8000) return true;
    }
    return false;
}

void renderFrame(const pc::Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, uint32_t* pixels,
                 int pitch) {
    for (int row = 0; row < pc::ScreenRows; ++row) {
        for (int column = 0; column < pc::ScreenColumns; ++column) {
            uint16_t cell = frame.cells[row * pc::ScreenColumns + column];
            uint8_t glyph = static_cast<uint8_t>(cell);
            uint8_t attribute = static_cast<uint8_t>(cell >> 8);
            if (frame.pointerVisible && column == frame.pointerColumn && row == frame.pointerRow) {
                // Bits 3 and 7 survive the inversion, so 0x1F becomes 0x68 and a blinking cell
                // keeps blinking under the pointer.
                attribute = pointerAttribute(attribute);
            }
            uint32_t foreground = vgaPalette[attribute & 0x0F];
            // Bit 7 means blink, which leaves three bits, the first eight colours, for the
            // background.
            uint32_t background = vgaPalette[(attribute >> 4) & 0x07];
            bool glyphShown = !(attribute & 0x80) || phase.blinkOn;
            bool cursorHere = phase.cursorOn && column == frame.cursorColumn && row == frame.cursorRow;
            for (int line = 0; line < CellHeight; ++line) {
                uint32_t* out = pixels + (row * CellHeight + line) * pitch + column * dots;
                // Tested before the glyph, so the cursor shows even while its cell's blinking text
                // is hidden.
                if (cursorHere && line >= CursorFirstLine && line <= CursorLastLine) {
                    for (int dot = 0; dot < dots; ++dot) out[dot] = foreground;
                    continue;
                }
                uint16_t bits = glyphShown ? font.rows[glyph][line] : 0;
                // A full row 0xFF becomes 0x1FF for a line glyph, joining its neighbour, and 0x1FE
                // for others, leaving a gap.
                if (dots == 9) bits = static_cast<uint16_t>(bits << 1 | (lineGraphic(glyph) ? bits & 1 : 0));
                for (int dot = 0; dot < dots; ++dot) {
                    out[dot] = bits & (1 << (dots - 1 - dot)) ? foreground : background;
                }
            }
        }
    }
}

}  // namespace window
