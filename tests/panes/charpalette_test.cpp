// The character palette: the grid and its highlight, moving it, Enter, presses on and around it,
// and which events it declines so that the focus returns to the edit area.
#include <vector>

#include "support/pane_steps.h"
#include "support/editor_fixture.h"

namespace {

using pane_steps::Held;
using pane_steps::keyWith;
using pane_steps::PageCell;
using testing_support::EditorTest;
using testing_support::makePage;
using testing_support::setPageCell;

// Feeds keys and mouse events to the editor and checks the character palette through the shared
// state, focusPane and the screen cells. SetUp starts on a page of 'x' in attribute 0x17 with the
// edit area focused; focusPalette then hands the keys to the palette, and expectHighlight compares
// the whole grid with one expected position. The table tests call startOn again for each case, so
// that no case inherits focus, cursor or highlight from the one before.
class CharPaletteTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        startOn(makePage('x', 0x17));
    }

    // Grey plus moves the focus from the edit area to the character palette.
    void focusPalette() {
        keys({KeyGreyPlus});
        // A failed ASSERT leaves this helper but not the test that called it. The edit area must
        // have the focus on entry.
        ASSERT_EQ(focusPane, PaneCharacters);
    }

    // Columns 1-16 and rows 3-18 hold the 256 glyphs in order, so the position gives the glyph:
    // (2, 7) is 4 * 16 + 1 = 0x41, 'A'.
    void expectHighlight(int column, int row) {
        EXPECT_EQ(state.charCol, column);
        EXPECT_EQ(state.charRow, row);
        uint8_t glyph = static_cast<uint8_t>((row - 3) * 16 + column - 1);
        // The attribute is 2 whatever the current attribute is: tests that pick another one from
        // the attribute palette still expect 2 here and in the grid.
        EXPECT_EQ(state.selectedCell, makeCell(glyph, 2));
        int highlighted = 0;
        for (int r = 3; r <= 18; ++r) {
            for (int c = 1; c <= 16; ++c) {
                Cell shown = cell(c, r);
                EXPECT_EQ(cellGlyph(shown), (r - 3) * 16 + c - 1);
                // Adds 1 for a cell in attribute 0xF0. The total also catches a position outside
                // the grid, which the branches below would never meet.
                highlighted += cellAttribute(shown) == 0xF0;
                if (c == column && r == row) {
                    EXPECT_EQ(cellAttribute(shown), 0xF0) << "highlight";
                } else if (cellAttribute(shown) != 2) {
                    ADD_FAILURE() << "(" << c << ", " << r << ") in attribute " << int(cellAttribute(shown));
                }
            }
        }
        EXPECT_EQ(highlighted, 1);
    }
};

TEST_F(CharPaletteTest, StartsWithTheBlankSelected) {
    expectHighlight(1, 5);
    EXPECT_EQ(state.selectedCell, 0x0220);
    // The frame runs one cell outside the grid, so its corners are (0, 2) and (17, 19). Its
    // attribute shows the focus: 2 without it, 7 with it.
    EXPECT_EQ(cell(0, 2), 0x02DA) << "frame, unfocused";
    EXPECT_EQ(cell(17, 19), 0x02D9);
}

TEST_F(CharPaletteTest, ATypedGlyphMovesTheHighlight) {
    type("A");
    expectHighlight(2, 7);
}

TEST_F(CharPaletteTest, FocusingThePaletteDrawsItsFrameAndKeepsTheCursorOnTheEditCursor) {
    pane_steps::walkEditCursorTo(host(), 50, 10);
    focusPalette();
    EXPECT_EQ(cell(0, 2), 0x07DA);
    EXPECT_EQ(cell(42, 2), 0x02DA);
    EXPECT_EQ(host().cursorColumn(), 50);
    EXPECT_EQ(host().cursorRow(), 10);
}

struct Move {
    const char* name;
    uint8_t fromGlyph;
    std::vector<KeyCode> keys;
    int toColumn, toRow;
};

// The first Home or End goes to the edge of the row, a second one to a corner of the grid: from
// (5, 9) to (1, 9), then (1, 3). The last four cases start on an edge and press outwards, where
// the highlight has to stay instead of wrapping.
const Move moves[] = {
    {"Home", 100, {KeyHome}, 1, 9},
    {"Home twice", 100, {KeyHome, KeyHome}, 1, 3},
    {"End", 100, {KeyEnd}, 16, 9},
    {"End twice", 100, {KeyEnd, KeyEnd}, 16, 18},
    {"keypad Home and End", 100, {KeyPadHome, KeyPadEnd, KeyPadEnd}, 16, 18},
    {"PgUp", 100, {KeyPgUp}, 5, 3},
    {"PgDn", 100, {KeyPgDn}, 5, 18},
    {"arrows", 100, {KeyUp, KeyRight, KeyRight, KeyDown, KeyDown, KeyLeft}, 6, 10},
    {"keypad arrows", 100, {KeyPadUp, KeyPadRight, KeyPadRight, KeyPadDown, KeyPadDown, KeyPadLeft}, 6, 10},
    {"Left in column 1", 0x50, {KeyLeft}, 1, 8},
    {"Up on row 3", 0x05, {KeyUp}, 6, 3},
    {"Right in column 16", 0x5F, {KeyRight}, 16, 8},
    {"Down on row 18", 0xF5, {KeyDown}, 6, 18},
};

TEST_F(CharPaletteTest, NavigationKeysMoveTheHighlightInsideTheGrid) {
    for (const Move& t : moves) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        // Turns the glyph back into a position: 100 is 6 * 16 + 4, so the press goes to (5, 9). It
        // moves the highlight while the edit area still has the focus.
        click(t.fromGlyph % 16 + 1, t.fromGlyph / 16 + 3);
        focusPalette();
        for (KeyCode key : t.keys) host().key(key);
        host().run();
        expectHighlight(t.toColumn, t.toRow);
        EXPECT_EQ(focusPane, PaneCharacters);
        EXPECT_EQ(state.editCol, 43);
        EXPECT_EQ(state.editRow, 3);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    }
}

TEST_F(CharPaletteTest, EnterPutsTheSelectedGlyphInTheCellsOwnAttribute) {
    auto page = makePage('x', 0x17);
    // This attribute differs from both the page's 0x17 and the palette's 2, so 0x1EDB below shows
    // that Enter replaced the glyph and kept the attribute the cell had.
    setPageCell(page, 50, 10, 'q', 0x1E);
    startOn(page);
    pane_steps::walkEditCursorTo(host(), 50, 10);
    click(12, 16);  // glyph 0xDB
    focusPalette();
    keys({KeyEnter});
    EXPECT_EQ(cell(50, 10), 0x1EDB);
    EXPECT_EQ(state.editCol, 51);
    EXPECT_EQ(host().cursorColumn(), 51);
    EXPECT_NE(state.modifiedCount, 0);
    EXPECT_EQ(focusPane, PaneCharacters);
}

TEST_F(CharPaletteTest, APressOnTheFrameIsDeclined) {
    const std::pair<int, int> frameCells[] = {{0, 10}, {17, 10}, {8, 2}, {8, 19}};
    for (auto [column, row] : frameCells) {
        SCOPED_TRACE(testing::Message() << "(" << column << ", " << row << ")");
        startOn(makePage('x', 0x17));
        focusPalette();
        click(column, row);
        EXPECT_EQ(focusPane, PaneEdit);
        EXPECT_EQ(cell(0, 2), 0x02DA) << "frame back to unfocused";
        expectHighlight(1, 5);
        EXPECT_EQ(state.mouseHold, 0);
    }
}

TEST_F(CharPaletteTest, APressOnTheGridSelectsAndKeepsTheFocus) {
    focusPalette();
    host().moveTo(9, 12);
    host().press(pc::ButtonLeft);
    host().run();
    expectHighlight(9, 12);
    EXPECT_EQ(state.mouseHold, 1);
    host().release(pc::ButtonLeft);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    EXPECT_EQ(focusPane, PaneCharacters);
}

// The palette ignores mouseHold, so a drag after a press on it walks the highlight.
TEST_F(CharPaletteTest, ADragAfterAPressMovesTheHighlight) {
    focusPalette();
    host().moveTo(9, 12);
    host().press(pc::ButtonLeft);
    // The movement is counted in units finer than a cell: 6 of them take the highlight from row 12
    // to row 13.
    host().moveBy(0, 6);
    host().run();
    expectHighlight(9, 13);
    EXPECT_EQ(focusPane, PaneCharacters);
}

struct Steer {
    const char* name;
    Held held;
    int editRow, attrRow, charRow;  // after Up from rows 10, 5 and 9
};

const Steer steers[] = {
    {"right Shift moves the edit cursor", Held::Right, 9, 5, 9},
    {"left Shift moves the attribute marker", Held::Left, 10, 4, 9},
    {"both Shift keys move both", Held::Both, 9, 4, 9},
    {"no Shift key moves the highlight", Held::None, 10, 5, 8},
};

TEST_F(CharPaletteTest, ShiftWithAnArrowMovesAnotherPanesCursor) {
    for (const Steer& t : steers) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        // These presses come before focusPalette, since the focused character palette would
        // decline the one on the attribute palette.
        click(24, 5);  // attribute marker on row 5
        click(5, 9);   // highlight on row 9
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        keyWith(host(), t.held, KeyUp);
        EXPECT_EQ(state.editRow, t.editRow);
        EXPECT_EQ(host().cursorRow(), t.editRow);
        EXPECT_EQ(state.attrRow, t.attrRow);
        // The marker is glyph 8 in the attribute it stands on: on row 5 that is 2 * 16 + 2 = 0x22.
        EXPECT_EQ(cell(24, t.attrRow), makeCell(8, (t.attrRow - 3) * 16 + 2));
        expectHighlight(5, t.charRow);
        EXPECT_EQ(focusPane, PaneCharacters);
    }
}

TEST_F(CharPaletteTest, ATypedLetterIsDeclinedAndTheNextOneTyped) {
    focusPalette();
    // The declined letter is used up by the change of focus: neither the page nor the highlight
    // takes it. The next letter reaches the edit area.
    type("q");
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(cell(0, 2), 0x02DA);
    EXPECT_EQ(cell(42, 2), 0x07DA);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    EXPECT_EQ(state.modifiedCount, 0);
    expectHighlight(1, 5);
    type("r");
    EXPECT_EQ(cell(43, 3), 0x0272);
    expectHighlight(3, 10);
}

TEST_F(CharPaletteTest, TheRightButtonDoesNothing) {
    focusPalette();
    click(9, 12, pc::ButtonRight);
    EXPECT_EQ(focusPane, PaneCharacters);
    expectHighlight(1, 5);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    EXPECT_EQ(state.modifiedCount, 0);
}

TEST_F(CharPaletteTest, APressOnTheAttributePaletteIsDeclined) {
    focusPalette();
    // The press does no more than return the focus. The marker stays on (24, 3), and (30, 4) still
    // shows the unmarked glyph 7 in its own attribute, 16 + 8 = 0x18.
    click(30, 4);
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(state.currentAttr, 2);
    EXPECT_EQ(state.attrCol, 24);
    EXPECT_EQ(state.attrRow, 3);
    EXPECT_EQ(cell(30, 4), 0x1807);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
}

struct PageKeySteer {
    const char* name;
    Held held;
    KeyCode key;
    int attrRow;  // from row 6; the highlight stays on (5, 9)
};

// PgUp and PgDn with a Shift key move another pane's cursor like the arrows do; towards the edit
// cursor they have no move, and they never shift rows of the page from here.
const PageKeySteer pageKeySteers[] = {
    {"left Shift + PgUp moves the attribute marker", Held::Left, KeyPgUp, 3},
    {"left Shift + PgDn moves the attribute marker", Held::Left, KeyPgDn, 10},
    {"right Shift + PgDn moves nothing", Held::Right, KeyPgDn, 6},
    {"both Shift keys + PgUp move the attribute marker", Held::Both, KeyPgUp, 3},
};

TEST_F(CharPaletteTest, ShiftWithPgUpOrPgDnMovesNoPageRow) {
    for (const PageKeySteer& t : pageKeySteers) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        click(30, 6);
        click(5, 9);
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        keyWith(host(), t.held, t.key);
        expectHighlight(5, 9);
        EXPECT_EQ(state.attrCol, 30);
        EXPECT_EQ(state.attrRow, t.attrRow);
        // PgUp and PgDn take the marker to the first and last rows of its palette: attribute 8 on
        // row 3, 7 * 16 + 8 = 0x78 on row 10. Where nothing moves, row 6 gives 0x38.
        EXPECT_EQ(cell(30, t.attrRow), makeCell(8, (t.attrRow - 3) * 16 + 8));
        EXPECT_EQ(state.currentAttr, (t.attrRow - 3) * 16 + 8);
        EXPECT_EQ(state.editCol, 50);
        EXPECT_EQ(state.editRow, 10);
        EXPECT_EQ(host().cursorRow(), 10);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(focusPane, PaneCharacters);
    }
}

}  // namespace
