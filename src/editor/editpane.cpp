// The edit area: the edit cursor, typing at it, and the handler of every event the edit area gets
// while it has the focus.
#include "block/block.h"
#include "editor/editor.h"
#include "input/input.h"

namespace {

bool leftShiftDown() { return (shiftFlags() & FlagLeftShift) != 0; }
bool rightShiftDown() { return (shiftFlags() & FlagRightShift) != 0; }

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
    beep(300, 2);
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

KeyCode navigationBase(KeyCode key) {
    switch (key) {
        case KeyPadHome: return KeyHome;
        case KeyPadUp: return KeyUp;
        case KeyPadLeft: return KeyLeft;
        case KeyPadRight: return KeyRight;
        case KeyPadEnd: return KeyEnd;
        case KeyPadDown: return KeyDown;
        default: return key;
    }
}

bool isNavigationKey(KeyCode key) {
    switch (navigationBase(key)) {
        case KeyHome:
        case KeyUp:
        case KeyLeft:
        case KeyRight:
        case KeyEnd:
        case KeyDown: return true;
        default: return false;
    }
}

void moveGridCursor(KeyCode key, int16_t* column, int16_t* row, const Rect& grid) {
    const int16_t left = grid.left, top = grid.top, right = grid.right, bottom = grid.bottom;
    switch (navigationBase(key)) {
        case KeyLeft:
            if (*column > left) --*column;
            break;
        case KeyRight:
            if (*column < right) ++*column;
            break;
        case KeyUp:
            if (*row > top) --*row;
            break;
        case KeyDown:
            if (*row < bottom) ++*row;
            break;
        case KeyPgUp: *row = top; break;
        case KeyPgDn: *row = bottom; break;
        case KeyHome:
            if (*column == left) {
                *row = top;
            } else {
                *column = left;
            }
            break;
        case KeyEnd:
            if (*column == right) {
                *row = bottom;
            } else {
                *column = right;
            }
            break;
        default: break;
    }
}

bool moveByShift(KeyCode key, void (*leftShiftMover)(KeyCode), void (*rightShiftMover)(KeyCode)) {
    bool left = leftShiftDown();
    bool right = rightShiftDown();
    if (left) leftShiftMover(key);
    if (right) rightShiftMover(key);
    return left || right;
}

void putCellAtCursor(int16_t glyph, int16_t attribute) {
    writeCell(state.editCol, state.editRow, makeCell(glyph, attribute));
    ++state.editCol;
    if (state.editCol > EditArea.right) {
        if (state.editRow == EditArea.bottom) {
            state.editCol = EditArea.right;  // the last cell of the page takes the next one too
        } else {
            ++state.editRow;
            state.editCol = EditArea.left;
        }
    }
    setCursor(state.editCol, state.editRow);
    ++state.modifiedCount;
}

// The arrows, Home and End only: PgUp and PgDn shift rows in the edit area instead.
void moveEditCursor(KeyCode key) {
    setCursor(state.editCol, state.editRow);
    if (!isNavigationKey(key)) return;
    moveGridCursor(key, &state.editCol, &state.editRow, EditArea);
    setCursor(state.editCol, state.editRow);
}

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
        case KeyCtrlP:
            ++state.modifiedCount;
            pasteBlock();
            return;
        case KeyCtrlB: blockMode(); return;
        case KeyPgUp:
            ++state.modifiedCount;
            deleteRows(EditArea.left, state.editRow, EditArea.right - EditArea.left, 1);
            return;
        case KeyPgDn:
            ++state.modifiedCount;
            insertRows(EditArea.left, state.editRow, EditArea.right - EditArea.left, 1);
            return;
        case KeyIns:
            ++state.modifiedCount;
            insertCells(state.editCol, state.editRow, 1, ' ', 7);
            return;
        case KeyDel:
            ++state.modifiedCount;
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
