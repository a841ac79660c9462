// The handler of every event the edit area gets while it has the focus: typing, the shifts, and
// the ways into block mode, painting and the paste.
#include "block/block.h"
#include "editor/editor.h"
#include "history/history.h"
#include "input/input.h"
#include "panes/panes.h"

namespace {

void pointerChain(KeyCode key) {
    if (charPaneKey(key) == 1) return;
    if (attrPaneKey(key) == 1) return;
    if (EditArea.contains(state.mouseCol, state.mouseRow)) {
        state.editRow = state.mouseRow;
        state.editCol = state.mouseCol;
        setCursor(state.editCol, state.editRow);
        blockMode();
        return;
    }
    ++state.mouseHold;
    refuse();
}

void enterKey() {
    if (leftShiftDown()) {
        putCellAtCursor(cellGlyph(state.selectedCell), static_cast<int16_t>(state.currentAttr));
    } else if (rightShiftDown()) {
        putCellAtCursor(cellGlyph(readCell(state.editCol, state.editRow)),
                        static_cast<int16_t>(state.currentAttr));
    } else {
        state.editCol = EditArea.left;
        if (state.editRow != EditArea.bottom) ++state.editRow;
        setCursor(state.editCol, state.editRow);
    }
}

void typeKey(KeyCode key) {
    uint8_t glyph = static_cast<uint8_t>(key);
    if (glyph == 0) return;
    putCellAtCursor(glyph, static_cast<int16_t>(state.currentAttr));
    selectCharacter(glyph);
}

}  // namespace

void editPaneKey(KeyCode key) {
    if (isNavigationKey(key)) {
        if (!moveByShift(key, moveCharCursor, moveAttrCursor) && state.mouseHold == 0) moveEditCursor(key);
        return;
    }
    switch (key) {
        case KeyBackspace:
            if (state.editCol == EditArea.left) return;  // rows are never joined
            moveEditCursor(KeyLeft);
            putCellAtCursor(' ', static_cast<int16_t>(state.currentAttr));
            moveEditCursor(KeyLeft);
            return;
        case KeyEnter: enterKey(); return;
        case KeySpace:
            if (rightShiftDown()) {
                moveAttrCursor(key);
                return;
            }
            typeKey(key);
            return;
        case KeyCtrlP: pasteBlock(); return;
        case KeyCtrlB: blockMode(); return;
        case KeyPgUp:
            beginChange();
            deleteRows(EditArea.left, state.editRow, EditArea.right - EditArea.left, 1);
            return;
        case KeyPgDn:
            beginChange();
            insertRows(EditArea.left, state.editRow, EditArea.right - EditArea.left, 1);
            return;
        case KeyIns:
            beginChange();
            insertCells(state.editCol, state.editRow, 1, ' ', 7);
            return;
        case KeyDel:
            beginChange();
            deleteCells(state.editCol, state.editRow, 1, ' ', 7);
            return;
        case KeyLeftPress: pointerChain(key); return;
        case KeyLeftRelease: state.mouseHold = 0; return;
        case KeyRightPress:
        case KeyRightRelease: paintMode(); return;
        default:
            // Both buttons at once, or the middle button: the edit area has no use for them, and
            // their low byte must not be typed as a glyph.
            if (isButtonEvent(key)) return;
            typeKey(key);
            return;
    }
}
