// The blink toggle of a marked block, and painting with the right mouse button.
#include "block/block.h"
#include "input/input.h"
#include "panes/panes.h"

void flashBlock() {
    beginBlockChange();
    for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
        for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) {
            writeAttribute(c, r, static_cast<uint8_t>(cellAttribute(readCell(c, r)) ^ 0x80));
        }
    }
}

namespace {

void paintCell(int16_t column, int16_t row) {
    writeCell(column, row, makeCell(cellGlyph(state.selectedCell), static_cast<int16_t>(state.currentAttr)));
}

// A release that leaves no button down with the right one among those that came up: both
// buttons let go at once must end the stroke too, or the keyboard would stay unread.
bool isRightButtonUp(KeyCode key) { return (key & 0xFFF8) == KeyButtonRelease && (key & 0x02) != 0; }

}  // namespace

// One stroke, from the event that starts it to the right release, is one change and one undo step.
void paintMode() {
    int16_t column = state.mouseCol, row = state.mouseRow;
    if (!EditArea.contains(column, row)) {
        refuse();
        return;
    }
    beginChangeWithUndo();
    paintCell(column, row);
    for (;;) {
        setCursor(column, row);
        KeyCode key = readEvent(EventMouse);
        if (isRightButtonUp(key)) break;
        if (key == KeyRight && column < EditArea.right) {
            ++column;
        } else if (key == KeyLeft && column > EditArea.left) {
            --column;
        } else if (key == KeyDown && row < EditArea.bottom) {
            ++row;
        } else if (key == KeyUp && row > EditArea.top) {
            --row;
        } else {
            continue;
        }
        paintCell(column, row);
    }
    // The brush showed on the screen cursor; typing and the status line go by the edit cursor.
    setCursor(state.editCol, state.editRow);
}
