// The expectation is written from the VGA's documented behaviour, apart from the renderer.
#include "support/expected_picture.h"

namespace windowtest {

namespace {

// Indexed by an attribute's four-bit colour number. Entry 6 is the VGA's brown, 0xAA5500, rather
// than the 0xAAAA00 that the pattern of the others would give.
constexpr uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace

uint32_t expectedDot(const pc::VgaFont& font, const pc::Frame& frame, int dots, Phase phase, int x,
                     int y) {
    int column = x / dots, row = y / 16, dot = x % dots, line = y % 16;
    uint16_t cell = frame.cells[row * pc::ScreenColumns + column];
    uint8_t glyph = cell & 0xFF, attribute = cell >> 8;
    // The pointer flips the low three bits of both colours and leaves intensity and blink alone:
    // 0x1E becomes 0x69.
    if (frame.pointerVisible && frame.pointerColumn == column && frame.pointerRow == row) attribute ^= 0x77;
    // The background has only three bits because bit 7 of the attribute means blink.
    uint32_t foreground = 0xFF000000 | colours[attribute & 15],
             background = 0xFF000000 | colours[(attribute >> 4) & 7];
    // Tested before blinking, so the cursor's two bottom lines show even while the cell's glyph is
    // hidden.
    if (phase.cursorOn && frame.cursorColumn == column && frame.cursorRow == row && line >= 14)
        return foreground;
    if ((attribute & 0x80) && !phase.blinkOn) return background;
    bool on;
    if (dot < 8) {
        on = font.rows[glyph][line] & (0x80 >> dot);
    } else {
        // The font stores eight dots a line. The ninth repeats the eighth for glyphs 0xC0 to 0xDF,
        // so that horizontal lines join across cells, and is background for the others.
        on = glyph >= 0xC0 && glyph <= 0xDF && (font.rows[glyph][line] & 1);
    }
    return on ? foreground : background;
}

std::vector<std::string> mismatchedCells(const Picture& picture, const pc::VgaFont& font,
                                         const pc::Frame& frame, int dots, Phase phase, int firstRow,
                                         int lastRow) {
    std::vector<std::string> cells;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < pc::ScreenColumns; ++column) {
            // Each inner loop also tests this flag, so the first wrong pixel ends the cell and it
            // is listed once.
            bool same = true;
            for (int line = 0; line < 16 && same; ++line) {
                for (int dot = 0; dot < dots && same; ++dot) {
                    int x = column * dots + dot, y = row * 16 + line;
                    for (int sy = 0; sy < picture.scale && same; ++sy) {
                        for (int sx = 0; sx < picture.scale && same; ++sx) {
                            uint32_t shown =
                                picture.pixels[(picture.top + y * picture.scale + sy) * picture.pitch +
                                               picture.left + x * picture.scale + sx];
                            // Alpha is forced to opaque on the shown pixel, as expectedDot does,
                            // so only the colour counts.
                            same = (shown | 0xFF000000) == expectedDot(font, frame, dots, phase, x, y);
                        }
                    }
                }
            }
            if (!same) cells.push_back(std::to_string(column) + "," + std::to_string(row));
        }
    }
    return cells;
}

}  // namespace windowtest
