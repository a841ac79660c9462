// The one-level undo snapshot of the edit area, and the paste of the kept block at the cursor.
#include "block/block.h"
#include "history/history.h"
#include "input/input.h"
#include "panes/panes.h"

void saveUndo() {
    for (int16_t r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int16_t c = EditArea.left; c <= EditArea.right; ++c) {
            state.undoCells[r - EditArea.top][c - EditArea.left] = readCell(c, r);
        }
    }
    state.undoTaken = true;
}

// Without a snapshot there is nothing to go back to: putting the blank buffer back would wipe
// the page beyond recovery. Restoring changes the page, so a save made before it is stale.
void restoreUndo() {
    if (!state.undoTaken) {
        refuse();
        return;
    }
    beginChange();
    for (int16_t r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int16_t c = EditArea.left; c <= EditArea.right; ++c) {
            writeCell(c, r, state.undoCells[r - EditArea.top][c - EditArea.left]);
        }
    }
}

void beginChangeWithUndo() {
    saveUndo();
    beginChange();
}

void pasteBlock() {
    hideMouse();
    if (state.blockLeft == 0 || state.blockTop == 0) {
        refuse();  // nothing has been kept; the flag byte is left alone
        return;
    }
    LayerMode layer = readLayerMode();
    // At the edit cursor, where the screen cursor stands unless a declined save question left it
    // on the bottom row.
    int16_t c0 = state.editCol, r0 = state.editRow;
    setCursor(c0, r0);
    beginChangeWithUndo();
    int16_t width = static_cast<int16_t>(state.blockRight - state.blockLeft + 1);
    int16_t height = static_cast<int16_t>(state.blockBottom - state.blockTop + 1);
    int16_t room = width < EditArea.right + 1 - c0 ? width : static_cast<int16_t>(EditArea.right + 1 - c0);
    for (int16_t r = r0; r < r0 + height && r <= EditArea.bottom; ++r) insertCells(c0, r, room, 0x20, 7);
    // From blockCells, never from the screen: the insertion may just have moved the block's own cells.
    for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
        int16_t row = static_cast<int16_t>(r0 + r - state.blockTop);
        if (row > EditArea.bottom) break;
        for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) {
            int16_t column = static_cast<int16_t>(c0 + c - state.blockLeft);
            if (column > EditArea.right) break;
            Cell kept = state.blockCells[r - EditArea.top][c - EditArea.left];
            switch (layer) {
                case LayerGlyphs: writeGlyph(column, row, cellGlyph(kept)); break;
                case LayerAttributes: writeAttribute(column, row, cellAttribute(kept)); break;
                case LayerWhole: writeCell(column, row, kept); break;
            }
        }
    }
}
