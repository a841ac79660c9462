// Block mode: marking a rectangle of the edit area and applying one command to it. While marked,
// the block's true cells live in blockCells and the screen shows them highlighted.
#include "block/block.h"
#include "help/help.h"
#include "input/input.h"
#include "panes/panes.h"

namespace {

constexpr uint8_t HighlightAttr = 0x74;

Cell& keptCell(int16_t column, int16_t row) {
    return state.blockCells[row - EditArea.top][column - EditArea.left];
}

void highlightCell(int16_t column, int16_t row) {
    Cell cell = readCell(column, row);
    keptCell(column, row) = cell;
    writeCell(column, row, makeCell(cellGlyph(cell), HighlightAttr));
}

void unhighlightCell(int16_t column, int16_t row) { writeCell(column, row, keptCell(column, row)); }

bool isBlockSingleCell() {
    return state.blockLeft == state.blockRight && state.blockTop == state.blockBottom;
}

// Ctrl+C also hands the block's glyphs to the host, for the system clipboard.
void copyBlockGlyphs() {
    static uint8_t glyphs[PageRows * PageColumns];
    int16_t columns = static_cast<int16_t>(state.blockRight - state.blockLeft + 1);
    int16_t rows = static_cast<int16_t>(state.blockBottom - state.blockTop + 1);
    for (int16_t r = 0; r < rows; ++r) {
        for (int16_t c = 0; c < columns; ++c) {
            glyphs[r * columns + c] = cellGlyph(keptCell(static_cast<int16_t>(state.blockLeft + c),
                                                         static_cast<int16_t>(state.blockTop + r)));
        }
    }
    pcCopyGlyphs(glyphs, static_cast<uint8_t>(columns), static_cast<uint8_t>(rows));
}

void cursorsToTopLeft() {
    setCursor(state.blockLeft, state.blockTop);
    state.editCol = state.blockLeft;
    state.editRow = state.blockTop;
}

// Left Shift (with or without the right one) fills glyphs; right Shift alone recolours.
void fillBlock(uint8_t glyph, bool recolour) {
    beginBlockChange();
    for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
        for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) {
            if (recolour) {
                writeAttribute(c, r, static_cast<uint8_t>(state.currentAttr));
            } else {
                writeGlyph(c, r, glyph);
            }
        }
    }
    cursorsToTopLeft();
}

bool isShiftingCommand(KeyCode key) {
    return key == KeyIns || key == KeyDel || key == KeyPgUp || key == KeyPgDn || key == KeyCtrlX;
}

void shiftBlock(KeyCode key) {
    restoreBlock();  // also leaves both cursors on the top-left corner, where a shift ends
    beginChangeWithUndo();
    int16_t width = static_cast<int16_t>(state.blockRight - state.blockLeft + 1);
    int16_t height = static_cast<int16_t>(state.blockBottom - state.blockTop + 1);
    int16_t span = static_cast<int16_t>(state.blockRight - state.blockLeft);
    switch (key) {
        case KeyIns:
            for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
                insertCells(state.blockLeft, r, width, 0x20, 7);
            }
            break;
        case KeyPgUp: deleteRows(state.blockLeft, state.blockTop, span, height); break;
        case KeyPgDn: insertRows(state.blockLeft, state.blockTop, span, height); break;
        default:  // Del and Ctrl+X: a cut
            for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
                deleteCells(state.blockLeft, r, width, 0x20, 7);
            }
            break;
    }
}

// Grows or shrinks at the moving corner only, so the block never reaches above or left of its anchor.
void resizeBlock(KeyCode key) {
    if (state.mouseHold != 0) return;
    switch (key) {
        case KeyUp:
            if (state.blockTop == state.blockBottom) return;
            moveEditCursor(key);
            for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) {
                unhighlightCell(c, state.blockBottom);
            }
            state.blockBottom -= 1;
            break;
        case KeyDown:
            if (state.blockBottom == EditArea.bottom) return;
            moveEditCursor(key);
            state.blockBottom += 1;
            for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) highlightCell(c, state.blockBottom);
            break;
        case KeyLeft:
            if (state.blockLeft == state.blockRight) return;
            moveEditCursor(key);
            for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
                unhighlightCell(state.blockRight, r);
            }
            state.blockRight -= 1;
            break;
        default:  // Right
            if (state.blockRight == EditArea.right) return;
            moveEditCursor(key);
            state.blockRight += 1;
            for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) highlightCell(state.blockRight, r);
            break;
    }
    setCursor(state.blockRight, state.blockBottom);
}

void startBlockAt(int16_t column, int16_t row) {
    state.blockLeft = state.blockRight = column;
    state.blockTop = state.blockBottom = row;
    highlightCell(column, row);
    state.blockShown = true;
}

// Gives true when the event ended block mode.
bool shiftedDispatch(KeyCode key, uint8_t shifts) {
    switch (key) {
        case KeyHome:
        case KeyUp:
        case KeyLeft:
        case KeyRight:
        case KeyEnd:
        case KeyDown:
            if (shifts & FlagLeftShift) moveCharCursor(key);
            if (shifts & FlagRightShift) moveAttrCursor(key);
            return false;
        case KeyLeftPress:
        case KeyRightPress:
        case KeyRightRelease: refuse(); return false;
        default: break;
    }
    uint8_t glyph = static_cast<uint8_t>(key == KeyEnter ? state.selectedCell : key);
    // Fills leave every button change out, since its low byte is no glyph anyone typed.
    if (glyph == 0 || isButtonEvent(key)) return false;
    fillBlock(glyph, (shifts & FlagLeftShift) == 0);
    return true;
}

// A left press during block mode, by what lies under the pointer.
bool leftPressDispatch() {
    int16_t column = state.mouseCol, row = state.mouseRow;
    if (EditArea.contains(column, row)) {
        restoreBlock();
        state.editCol = column;
        state.editRow = row;
        setCursor(column, row);
        placeMouse();
        startBlockAt(column, row);
        return false;
    }
    if (CharGrid.contains(column, row)) {
        charPaneKey(KeyLeftPress);
        state.mouseHold = 0;
        uint8_t glyph = cellGlyph(state.selectedCell);
        if (glyph == 0) return false;
        fillBlock(glyph, false);
        return true;
    }
    if (AttrGrid.contains(column, row)) {
        // A hold still counted from an earlier missed press would make the palette decline the
        // press, and the block would take the old attribute instead of the one pressed.
        state.mouseHold = 0;
        attrPaneKey(KeyLeftPress);
        state.mouseHold = 0;
        fillBlock(0, true);
        return true;
    }
    refuse();
    state.mouseHold += 1;
    return false;
}

bool plainDispatch(KeyCode key) {
    switch (key) {
        case KeyUp:
        case KeyDown:
        case KeyLeft:
        case KeyRight: resizeBlock(key); return false;
        case KeyHome:
        case KeyEnd: return false;
        case KeyCtrlC:
            restoreBlock();
            copyBlockGlyphs();
            return true;
        case KeyF4: flashBlock(); return true;
        case KeyF5:
        case KeyF6:
            beginBlockChange();
            drawFrame(state.blockLeft, state.blockTop, state.blockRight, state.blockBottom,
                      static_cast<int16_t>(state.currentAttr), key == KeyF6 ? 1 : 0);
            return true;
        case KeyRightPress:
        case KeyRightRelease: refuse(); return false;
        case KeyLeftPress: return leftPressDispatch();
        default: break;
    }
    if (isButtonEvent(key)) {
        // Only the left release ends a hold; both buttons at once and the middle one are ignored.
        if (key == KeyLeftRelease) state.mouseHold = 0;
        return false;
    }
    state.mouseHold = 0;
    uint8_t glyph = static_cast<uint8_t>(key);
    if (glyph == 0) return false;
    fillBlock(glyph, false);
    return true;
}

}  // namespace

void blockMode() {
    const int16_t previousLeft = state.blockLeft, previousTop = state.blockTop;
    const int16_t previousRight = state.blockRight, previousBottom = state.blockBottom;
    // The anchor is the edit cursor. The screen cursor stands there too, except after a declined
    // save question, which leaves it on the bottom row outside the page and outside blockCells.
    setCursor(state.editCol, state.editRow);
    startBlockAt(state.editCol, state.editRow);
    for (;;) {
        KeyCode key = legendKey(readEvent(EventKeyboard | EventMouse));
        if (key == KeyF1) {
            showHelp();
            continue;
        }
        // A plain click: the press entered block mode, the release leaves it.
        if (key == KeyLeftRelease && isBlockSingleCell()) key = KeyEsc;
        if (key == KeyEsc || key == KeyCtrlB) {
            restoreBlock();
            state.blockLeft = previousLeft;
            state.blockTop = previousTop;
            state.blockRight = previousRight;
            state.blockBottom = previousBottom;
            state.mouseHold = 0;
            return;
        }
        if (isShiftingCommand(key)) {
            shiftBlock(key);
            return;
        }
        uint8_t shifts = shiftFlags() & (FlagLeftShift | FlagRightShift);
        if (shifts != 0 ? shiftedDispatch(key, shifts) : plainDispatch(key)) return;
    }
}

void restoreBlock() {
    hideMouse();
    redrawBlockCells();
    setCursor(state.blockLeft, state.blockTop);
    placeMouse();
    hideMouse();
    state.editCol = state.blockLeft;
    state.editRow = state.blockTop;
}

// The undo snapshot must see the true cells, never the highlight.
void beginBlockChange() {
    hideMouse();
    redrawBlockCells();
    beginChangeWithUndo();
}

void redrawBlockCells() {
    for (int16_t r = state.blockTop; r <= state.blockBottom; ++r) {
        for (int16_t c = state.blockLeft; c <= state.blockRight; ++c) unhighlightCell(c, r);
    }
    state.blockShown = false;
}

Cell trueCell(int16_t column, int16_t row) {
    bool underHighlight = state.blockShown && column >= state.blockLeft && column <= state.blockRight &&
                          row >= state.blockTop && row <= state.blockBottom;
    if (underHighlight) return keptCell(column, row);
    return state.overlayShown ? state.screenUnderOverlay[row][column] : readCell(column, row);
}
