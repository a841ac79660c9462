// The attribute palette: the 128 attributes without the blink bit in an 8 x 16 grid, one of them
// marked as the current attribute, and the palette's handler with recolouring and blinking.
#include "history/history.h"
#include "input/input.h"
#include "panes/panes.h"

namespace {

constexpr int16_t PlainGlyph = 7, MarkGlyph = 8;
constexpr int16_t FirstAttribute = 2;  // the current attribute at start-up

// A change of exactly one BIOS flag, as the input layer reports it.
bool isSingleFlagEvent(KeyCode key) {
    uint8_t high = static_cast<uint8_t>(key >> 8);
    uint8_t low = static_cast<uint8_t>(key);
    if (high != 0xFF && high != 0x00) return false;
    return low != 0 && low <= 0x40 && (low & (low - 1)) == 0;
}

// Only the base codes: a keypad form is declined while this palette has the focus.
bool isPaletteKey(KeyCode key) {
    switch (key) {
        case KeyHome:
        case KeyUp:
        case KeyPgUp:
        case KeyLeft:
        case KeyRight:
        case KeyEnd:
        case KeyDown:
        case KeyPgDn:
        case KeyBackspace:
        case KeySpace: return true;
        default: return false;
    }
}

void toggleBlinkAtCursor() {
    beginChange();
    hideMouse();
    Cell at = readCell(state.editCol, state.editRow);
    writeAttribute(state.editCol, state.editRow, static_cast<uint8_t>(cellAttribute(at) ^ 0x80));
    moveEditCursor(KeyRight);
}

}  // namespace

void drawAttrPalette(int16_t frameAttr) {
    for (int16_t i = 0; i < AttrGrid.height(); ++i) {
        for (int16_t j = 0; j < AttrGrid.width(); ++j) {
            int16_t attribute = static_cast<int16_t>(i * AttrGrid.width() + j);
            state.attrTable[i][j] = static_cast<Cell>(attribute << 8);
            writeCell(AttrGrid.left + j, AttrGrid.top + i, makeCell(PlainGlyph, attribute));
        }
    }
    attrPaneFrame(frameAttr);
    state.attrCol = AttrGrid.left + FirstAttribute % AttrGrid.width();
    state.attrRow = AttrGrid.top + FirstAttribute / AttrGrid.width();
    markAttrCursor(MarkGlyph);
}

// The current attribute always comes from the table, so it never carries the blink bit.
void markAttrCursor(int16_t glyph) {
    state.currentAttr =
        cellAttribute(state.attrTable[state.attrRow - AttrGrid.top][state.attrCol - AttrGrid.left]);
    writeCell(state.attrCol, state.attrRow, makeCell(glyph, static_cast<int16_t>(state.currentAttr)));
}

void moveAttrCursor(KeyCode key) {
    markAttrCursor(PlainGlyph);
    moveGridCursor(key, &state.attrCol, &state.attrRow, AttrGrid);
    markAttrCursor(MarkGlyph);
}

int16_t attrPaneKey(KeyCode key) {
    if (key == KeyLeftRelease) {
        state.mouseHold = 0;
        return 1;
    }
    if (state.mouseHold != 0) return 0;
    if (isSingleFlagEvent(key)) return 1;
    if (isPaletteKey(key)) {
        if (!moveByShift(key, moveCharCursor, moveEditCursor)) moveAttrCursor(key);
        return 1;
    }
    switch (key) {
        case KeyLeftPress:
            if (!AttrGrid.contains(state.mouseCol, state.mouseRow)) return 0;
            ++state.mouseHold;
            markAttrCursor(PlainGlyph);
            state.attrCol = state.mouseCol;
            state.attrRow = state.mouseRow;
            markAttrCursor(MarkGlyph);
            return 1;
        case KeyRightPress:
        case KeyRightRelease: return 1;  // the right button does not paint from the palette
        case KeyEnter:
            putCellAtCursor(cellGlyph(readCell(state.editCol, state.editRow)),
                            static_cast<int16_t>(state.currentAttr));
            return 1;
        case KeyF4: toggleBlinkAtCursor(); return 1;
        default: return 0;
    }
}
