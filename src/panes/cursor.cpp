// The cursors: the navigation keys, a grid cursor clamped to its grid, the edit cursor and
// typing a cell at it.
#include "history/history.h"
#include "input/input.h"
#include "panes/panes.h"

// Folds the keypad codes into the base ones; every other key, PgUp and PgDn included, comes back
// unchanged.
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

// PgUp and PgDn do not count here, so a pane that wants them must test for them itself, as the
// character palette does.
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
        // Works in two steps: with the left edge at 2 and the column at 5, the first Home goes to
        // column 2 and a second one to the top row. End mirrors this at the right and bottom.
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

// With both Shift keys down both movers run. False means that neither was down and the caller
// should move its own cursor. The flags are read now, not when the key was struck.
bool moveByShift(KeyCode key, void (*leftShiftMover)(KeyCode), void (*rightShiftMover)(KeyCode)) {
    bool left = leftShiftDown();
    bool right = rightShiftDown();
    if (left) leftShiftMover(key);
    if (right) rightShiftMover(key);
    return left || right;
}

void putCellAtCursor(int16_t glyph, int16_t attribute) {
    beginChange();
    writeCell(state.editCol, state.editRow, makeCell(glyph, attribute));
    ++state.editCol;
    // Past the right edge typing goes on at the left of the next row.
    if (state.editCol > EditArea.right) {
        if (state.editRow == EditArea.bottom) {
            state.editCol = EditArea.right;  // the last cell of the page takes the next one too
        } else {
            ++state.editRow;
            state.editCol = EditArea.left;
        }
    }
    setCursor(state.editCol, state.editRow);
}

// The arrows, Home and End only: PgUp and PgDn shift rows in the edit area instead.
void moveEditCursor(KeyCode key) {
    // Comes before the key test, so even a key that moves nothing, such as PgUp passed on by a
    // palette, puts the screen cursor back at the edit position.
    setCursor(state.editCol, state.editRow);
    if (!isNavigationKey(key)) return;
    moveGridCursor(key, &state.editCol, &state.editRow, EditArea);
    setCursor(state.editCol, state.editRow);
}
