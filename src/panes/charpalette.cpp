// The character palette: all 256 glyphs in a 16 x 16 grid, one of them highlighted as the
// selected glyph, and the palette's event handler.
#include "input/input.h"
#include "panes/panes.h"

namespace {

constexpr uint8_t PlainAttr = 2, HighlightAttr = 0xF0;

// The highlight lives only in the video buffer, so taking it off writes the plain attribute back.
void unhighlight() { writeAttribute(state.charCol, state.charRow, PlainAttr); }

void highlight() {
    state.selectedCell = readCell(state.charCol, state.charRow);
    writeAttribute(state.charCol, state.charRow, HighlightAttr);
}

}  // namespace

void drawCharPalette(int16_t glyphAttr, int16_t frameAttr) {
    for (int16_t r = 0; r < CharGrid.height(); ++r) {
        for (int16_t c = 0; c < CharGrid.width(); ++c)
            writeCell(CharGrid.left + c, CharGrid.top + r, makeCell(r * CharGrid.width() + c, glyphAttr));
    }
    charPaneFrame(frameAttr);
    selectCharacter(' ');
}

void selectCharacter(int16_t code) {
    if (state.charCol + state.charRow != 0) unhighlight();  // nothing is highlighted before the first draw
    uint8_t glyph = static_cast<uint8_t>(code);
    state.charCol = static_cast<int16_t>(glyph % CharGrid.width() + CharGrid.left);
    state.charRow = static_cast<int16_t>(glyph / CharGrid.width() + CharGrid.top);
    highlight();
}

void moveCharCursor(KeyCode key) {
    unhighlight();
    moveGridCursor(key, &state.charCol, &state.charRow, CharGrid);
    highlight();
}

int16_t charPaneKey(KeyCode key) {
    if (isNavigationKey(key) || key == KeyPgUp || key == KeyPgDn) {
        if (!moveByShift(key, moveAttrCursor, moveEditCursor)) moveCharCursor(key);
        return 1;
    }
    switch (key) {
        case KeyEnter:
            putCellAtCursor(cellGlyph(state.selectedCell),
                            cellAttribute(readCell(state.editCol, state.editRow)));
            return 1;
        case KeyLeftPress:
            if (!CharGrid.contains(state.mouseCol, state.mouseRow)) return 0;
            ++state.mouseHold;
            selectCharacter(cellGlyph(readCell(state.mouseCol, state.mouseRow)));
            return 1;
        case KeyLeftRelease: state.mouseHold = 0; return 1;
        case KeyRightPress:
        case KeyRightRelease: return 1;  // the right button does not paint from the palette
        default: return 0;
    }
}
