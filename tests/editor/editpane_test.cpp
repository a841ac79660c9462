// The edit area as the user meets it: typing at the cursor, moving it, line breaks, erasing,
// Shift + navigation keys steering the palettes, and presses that hit no target.
#include <vector>

#include "support/editor_fixture.h"
#include "support/pane_steps.h"

namespace {

using pane_steps::Held;
using pane_steps::keyWith;
using pane_steps::PageCell;
using testing_support::EditorTest;
using testing_support::makePage;

// Drives typing, cursor moves, erasing and mouse presses in the edit area of a text-mode page
// editor through a scripted host. A test starts on a page, walks the cursor to a cell, hands key
// and button events to the host and runs it. It then compares the editor's global state with the
// cells and the hardware cursor on the screen. Many tests loop over tables of cases, and a page
// that a case writes to is started afresh before the next case, so that counts of changed cells
// belong to one case only.
class EditPaneTest : public EditorTest {
protected:
    // This override replaces the base SetUp, which therefore has to be called by hand. The page is
    // filled with 'x' in attribute 0x17, while typing starts in attribute 2, so a typed cell
    // differs from the page even where the glyph would be the same.
    void SetUp() override {
        EditorTest::SetUp();
        startOn(makePage('x', 0x17));
    }

    // The assertions confirm the starting point before a test sends its own keys. A failure here
    // leaves only this helper, and the calling test goes on.
    void walkTo(int column, int row) {
        pane_steps::walkEditCursorTo(host(), column, row);
        ASSERT_EQ(state.editCol, column);
        ASSERT_EQ(state.editRow, row);
    }

    // The editor's own cursor and the hardware cursor are separate values that have to agree after
    // a move, so both are compared.
    void expectCursor(int column, int row) {
        EXPECT_EQ(state.editCol, column);
        EXPECT_EQ(state.editRow, row);
        EXPECT_EQ(host().cursorColumn(), column) << "hardware cursor";
        EXPECT_EQ(host().cursorRow(), row) << "hardware cursor";
    }
};

// One navigation case: the starting cell, the keys sent in one run, and the cell where both
// cursors must end.
struct Move {
    const char* name;
    int column, row;
    std::vector<KeyCode> keys;
    int toColumn, toRow;
};

// The page spans columns 43 to 76 and rows 3 to 20, and no key may leave it. The first Home or End
// goes to the edge of the row, the second to the first or last row. The arrows case runs from (50,
// 10) up to row 9, left to column 48, down to row 11 and right to column 49. The codes 0x3C00 and
// 0x2D00 have a zero low byte, so they carry no glyph to type.
const Move moves[] = {
    {"Home", 50, 10, {KeyHome}, 43, 10},
    {"Home twice", 50, 10, {KeyHome, KeyHome}, 43, 3},
    {"End", 50, 10, {KeyEnd}, 76, 10},
    {"End twice", 50, 10, {KeyEnd, KeyEnd}, 76, 20},
    {"Up on row 3", 50, 3, {KeyUp}, 50, 3},
    {"Left in column 43", 43, 10, {KeyLeft}, 43, 10},
    {"Right in column 76", 76, 10, {KeyRight}, 76, 10},
    {"Down on row 20", 50, 20, {KeyDown}, 50, 20},
    {"arrows", 50, 10, {KeyUp, KeyLeft, KeyLeft, KeyDown, KeyDown, KeyRight}, 49, 11},
    {"keypad forms", 50, 10, {KeyPadUp, KeyPadLeft, KeyPadLeft, KeyPadDown, KeyPadDown, KeyPadRight}, 49, 11},
    {"keypad Home twice", 50, 10, {KeyPadHome, KeyPadHome}, 43, 3},
    {"keypad End twice", 50, 10, {KeyPadEnd, KeyPadEnd}, 76, 20},
    {"Enter", 50, 10, {KeyEnter}, 43, 11},
    {"Enter on row 20", 50, 20, {KeyEnter}, 43, 20},
    {"F2 and Alt+X are not typed", 50, 10, {0x3C00, 0x2D00}, 50, 10},
};

TEST_F(EditPaneTest, NavigationStaysInsideThePageAndChangesNothing) {
    // The page is not started again between cases, because none of these keys may change it. A
    // case that wrote something would also make the cases after it fail.
    for (const Move& t : moves) {
        SCOPED_TRACE(t.name);
        walkTo(t.column, t.row);
        for (KeyCode key : t.keys) host().key(key);
        host().run();
        expectCursor(t.toColumn, t.toRow);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
    }
}

TEST_F(EditPaneTest, KeypadEightWithNumLockMovesUp) {
    walkTo(50, 10);
    // With NumLock on, the keypad code must still act as an arrow. The check for zero changed
    // cells shows that no digit was typed into the page.
    host().toggleLock(FlagNumLock);
    host().key(KeyPadUp);
    host().run();
    expectCursor(50, 9);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
}

// One typing case. The vectors cells and glyphs run in parallel and need the same length, since
// the test uses one index for both.
struct Typing {
    const char* name;
    int column, row;
    std::vector<KeyCode> keys;
    std::vector<std::pair<int, int>> cells;  // the cells written, in order of their glyphs
    std::vector<uint8_t> glyphs;
    int toColumn, toRow;
};

// The low byte of a key code is the glyph, so 0x1E61 types 'a' (0x61). After column 76 the cursor
// goes to column 43 of the next row, but on (76, 20) it stays put: 'a' and then 'b' land in the
// same cell, which leaves one changed cell holding 'b'. Backspace steps left first and blanks the
// cell it arrives on.
const Typing typings[] = {
    {"a letter", 50, 10, {0x1E61}, {{50, 10}}, {'a'}, 51, 10},
    {"at the end of a row", 76, 5, {0x1E61}, {{76, 5}}, {'a'}, 43, 6},
    {"twice on the last cell", 76, 20, {0x1E61, 0x3062}, {{76, 20}}, {'b'}, 76, 20},
    {"Space", 50, 10, {KeySpace}, {{50, 10}}, {' '}, 51, 10},
    {"Ctrl+X and Ctrl+C as glyphs", 50, 10, {KeyCtrlX, KeyCtrlC}, {{50, 10}, {51, 10}}, {0x18, 0x03}, 52, 10},
    {"Backspace", 50, 4, {KeyBackspace}, {{49, 4}}, {' '}, 49, 4},
    {"Backspace twice", 50, 4, {KeyBackspace, KeyBackspace}, {{49, 4}, {48, 4}}, {' ', ' '}, 48, 4},
};

TEST_F(EditPaneTest, TypingWritesInTheCurrentAttributeAndAdvances) {
    for (const Typing& t : typings) {
        SCOPED_TRACE(t.name);
        // Each case needs an unmodified page, because the cells written by the case before would
        // be counted again below.
        startOn(makePage('x', 0x17));
        walkTo(t.column, t.row);
        for (KeyCode key : t.keys) host().key(key);
        host().run();
        for (size_t i = 0; i < t.cells.size(); ++i) {
            EXPECT_EQ(cell(t.cells[i].first, t.cells[i].second), makeCell(t.glyphs[i], 2)) << "cell " << i;
        }
        // The loop above checks the expected cells; an equal count shows that no other cell of the
        // page changed.
        EXPECT_EQ(pane_steps::changedEditCells(host()), static_cast<int>(t.cells.size()));
        expectCursor(t.toColumn, t.toRow);
        EXPECT_NE(state.modifiedCount, 0);
        // row() takes the row first and then the column and length, while cell() takes the column
        // first.
        EXPECT_EQ(row(24, 50, 8), "modified");
    }
}

// Backspace at the left edge does not go back to the end of row 8, and a press without effect must
// not mark the page as modified.
TEST_F(EditPaneTest, BackspaceInColumn43DoesNothing) {
    walkTo(43, 9);
    keys({KeyBackspace});
    expectCursor(43, 9);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    EXPECT_EQ(state.modifiedCount, 0);
}

TEST_F(EditPaneTest, TheLetterATakesAttribute1EAndBecomesTheSelectedGlyph) {
    // The attribute palette starts at column 22 and row 3 with 16 attributes to a row, so (36, 4)
    // gives 1 * 16 + 14 = 0x1E.
    click(36, 4);  // attribute 0x1E in the attribute palette
    ASSERT_EQ(state.currentAttr, 0x1E);
    walkTo(60, 7);
    type("A");
    // A cell holds the attribute in its high byte and the glyph in its low byte: 0x1E and 0x41,
    // the letter A.
    EXPECT_EQ(cell(60, 7), 0x1E41);
    EXPECT_EQ(cellGlyph(state.selectedCell), 0x41);
    EXPECT_EQ(cellAttribute(cell(2, 7)), 0xF0) << "highlight on the A of the palette";
    expectCursor(61, 7);
}

// One case of Enter or Space with Shift held, always starting from (60, 7).
struct ShiftedKey {
    const char* name;
    Held held;
    KeyCode key;
    Cell written;  // at (60, 7); PageCell when nothing is written
    int toColumn;
};

// The selected glyph is 0xDB and the current attribute 0x1E.
const ShiftedKey shiftedKeys[] = {
    {"left Shift + Enter types the selected glyph", Held::Left, KeyEnter, 0x1EDB, 61},
    {"right Shift + Enter recolours the cell", Held::Right, KeyEnter, 0x1E78, 61},
    {"left Shift + Space types a blank", Held::Left, KeySpace, 0x1E20, 61},
    {"right Shift + Space types nothing", Held::Right, KeySpace, PageCell, 60},
    {"both Shift keys + Enter: left Shift decides", Held::Both, KeyEnter, 0x1EDB, 61},
    {"both Shift keys + Space: right Shift decides", Held::Both, KeySpace, PageCell, 60},
};

TEST_F(EditPaneTest, ShiftKeysChangeWhatEnterAndSpaceDo) {
    for (const ShiftedKey& t : shiftedKeys) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        click(12, 16);  // glyph 0xDB
        click(36, 4);   // attribute 0x1E
        ASSERT_EQ(cellGlyph(state.selectedCell), 0xDB);
        walkTo(60, 7);
        keyWith(host(), t.held, t.key);
        // The recolouring case expects 0x1E78, which keeps the page's 'x' (0x78) and takes only
        // the new attribute.
        EXPECT_EQ(cell(60, 7), t.written);
        // PageCell doubles as the mark for nothing written, so the changed cells and the modified
        // state are both derived from it.
        EXPECT_EQ(pane_steps::changedEditCells(host()), t.written == PageCell ? 0 : 1);
        expectCursor(t.toColumn, 7);
        EXPECT_EQ(state.modifiedCount != 0, t.written != PageCell);
        EXPECT_EQ(state.attrCol, 36) << "the attribute marker stays";
        EXPECT_EQ(state.attrRow, 4);
        EXPECT_EQ(state.currentAttr, 0x1E);
    }
}

// One case of Shift + Up, with the rows both palette cursors must end on. A cursor the held key
// does not steer keeps row 5.
struct PaletteSteer {
    const char* name;
    Held held;
    int charRow, attrRow;  // after Up, from character row 5 and attribute row 5
};

const PaletteSteer steers[] = {
    {"left Shift moves the character highlight", Held::Left, 4, 5},
    {"right Shift moves the attribute marker", Held::Right, 5, 4},
    {"both Shift keys move both", Held::Both, 4, 4},
};

TEST_F(EditPaneTest, ShiftWithAnArrowMovesAPaletteCursorAndNotTheEditCursor) {
    for (const PaletteSteer& t : steers) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        // Row 3 is the top row of the attribute palette, so the marker is first taken down to row
        // 5, where Up has room to move it.
        click(24, 5);  // attribute 0x22, marker on row 5
        walkTo(50, 10);
        keyWith(host(), t.held, KeyUp);
        expectCursor(50, 10);
        EXPECT_EQ(state.charCol, 1);
        EXPECT_EQ(state.charRow, t.charRow);
        EXPECT_EQ(state.attrCol, 24);
        EXPECT_EQ(state.attrRow, t.attrRow);
        EXPECT_EQ(cellAttribute(cell(1, t.charRow)), 0xF0);
        // The marker is glyph 8 drawn in the attribute it stands on: on row 4 that is (4 - 3) * 16
        // + 2 = 0x12, on row 5 it is 0x22.
        EXPECT_EQ(cell(24, t.attrRow), makeCell(8, (t.attrRow - 3) * 16 + 2));
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    }
}

TEST_F(EditPaneTest, ArrowsAreHeldBackBetweenAPalettePressAndItsRelease) {
    walkTo(50, 10);
    host().moveTo(5, 5);
    host().press(pc::ButtonLeft);
    // Both arrows come after the press and before its release, so they have to be dropped and not
    // saved up for later: after the release, a single Down leads to row 11 and column 50.
    host().key(KeyDown);
    host().key(KeyRight);
    host().run();
    EXPECT_EQ(state.mouseHold, 1);
    expectCursor(50, 10);
    EXPECT_EQ(cellGlyph(state.selectedCell), 0x24) << "the press selected the glyph under it";
    host().release(pc::ButtonLeft);
    host().key(KeyDown);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    expectCursor(50, 11);
    EXPECT_EQ(focusPane, PaneEdit);
}

TEST_F(EditPaneTest, APressOnTheFrameBeepsAndHoldsBackArrows) {
    // One cell on each side of the frame, directly outside the page: left, right, top and bottom.
    const std::pair<int, int> frameCells[] = {{42, 10}, {77, 10}, {60, 2}, {60, 21}};
    for (auto [column, row] : frameCells) {
        SCOPED_TRACE(testing::Message() << "(" << column << ", " << row << ")");
        startOn(makePage('x', 0x17));
        walkTo(50, 10);
        // Clears the tones collected so far, so that the one tone expected below can only come
        // from this press.
        host().clearTones();
        host().moveTo(column, row);
        host().press(pc::ButtonLeft);
        host().key(KeyUp);
        host().run();
        EXPECT_EQ(state.mouseHold, 1);
        ASSERT_EQ(host().tones().size(), 1u);
        // The division is in integers and gives 3977, so the expected pitch is the truncated
        // value.
        EXPECT_EQ(host().tones()[0].hertz, 1193182u / 300);
        EXPECT_EQ(host().tones()[0].ticks(), 2u);
        expectCursor(50, 10);
        host().release(pc::ButtonLeft);
        host().run();
        EXPECT_EQ(state.mouseHold, 0);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
    }
}

// Both buttons at once and the middle button have no meaning in the edit area.
TEST_F(EditPaneTest, TwoButtonAndMiddleButtonEventsChangeNothing) {
    // The first entry joins two buttons in one event, which is not the same as two presses after
    // each other.
    const uint8_t buttonSets[] = {pc::ButtonLeft | pc::ButtonRight, pc::ButtonMiddle};
    for (uint8_t buttons : buttonSets) {
        // Without the conversion to int, a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "buttons " << int(buttons));
        startOn(makePage('x', 0x17));
        walkTo(50, 10);
        host().clearTones();
        host().moveTo(60, 12);
        host().press(buttons);
        host().release(buttons);
        host().run();
        expectCursor(50, 10);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(state.mouseHold, 0);
        EXPECT_TRUE(host().tones().empty());
        EXPECT_EQ(focusPane, PaneEdit);
    }
}

TEST_F(EditPaneTest, ShiftsOfCellsAndRowsMarkThePageModified) {
    for (KeyCode key : {KeyIns, KeyDel, KeyPgUp, KeyPgDn}) {
        SCOPED_TRACE(testing::Message() << std::hex << key);
        startOn(makePage('x', 0x17));
        walkTo(50, 10);
        // Eight blanks are where the word "modified" appears later; checking them first shows that
        // the key below brings it up.
        EXPECT_EQ(row(24, 50, 8), "        ");
        keys({key});
        EXPECT_NE(state.modifiedCount, 0);
        EXPECT_EQ(row(24, 50, 8), "modified");
        expectCursor(50, 10);
    }
}

TEST_F(EditPaneTest, TheStatusLineFollowsTheCursor) {
    walkTo(50, 10);
    // The status line counts from 1 within the page: row 10 - 2 = 8 and column 50 - 42 = 8. The
    // last cell (76, 20) gives row 18 and column 34.
    EXPECT_EQ(row(24, 0, 50), "File:title     Row:8  Column:8                    ");
    keys({KeyEnd, KeyEnd});
    EXPECT_EQ(row(24, 0, 50), "File:title     Row:18  Column:34                  ");
    EXPECT_EQ(cellAttribute(cell(0, 24)), 2);
    type("z");
    EXPECT_EQ(row(24, 50, 8), "modified");
    EXPECT_EQ(cellAttribute(cell(50, 24)), 4);
}

// One move made while the hardware cursor stands elsewhere, with the pane that has the focus at
// that time.
struct FromAnywhere {
    const char* name;
    KeyCode focusKey;  // 0: the edit area keeps the focus
    Held held;
    KeyCode key;
    int toColumn, toRow;
};

// The edit cursor stands on (50, 10); the declined save question has left the hardware cursor after
// itself. Palettes steer the edit cursor with right Shift, and keys it has no move for still count.
const FromAnywhere fromAnywhere[] = {
    {"Down in the edit area", 0, Held::None, KeyDown, 50, 11},
    {"Left in the edit area", 0, Held::None, KeyLeft, 49, 10},
    {"Home in the edit area", 0, Held::None, KeyHome, 43, 10},
    {"right Shift + Up from the attribute palette", KeyGreyMinus, Held::Right, KeyUp, 50, 9},
    {"right Shift + Space from the attribute palette", KeyGreyMinus, Held::Right, KeySpace, 50, 10},
    {"right Shift + Left from the character palette", KeyGreyPlus, Held::Right, KeyLeft, 49, 10},
    {"right Shift + PgUp from the character palette", KeyGreyPlus, Held::Right, KeyPgUp, 50, 10},
};

// Each edit cursor move first puts the hardware cursor back on the edit cursor, so a step starts
// from there and not from wherever something else left the hardware cursor.
TEST_F(EditPaneTest, EditCursorMovesStartFromTheEditCursor) {
    for (const FromAnywhere& t : fromAnywhere) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        walkTo(50, 10);
        if (t.focusKey != 0) keys({t.focusKey});
        // The question is 20 characters long, so it leaves the hardware cursor at column 20 of row
        // 24, away from the edit cursor.
        keys({KeyF8});
        type("n");
        ASSERT_EQ(host().cursorColumn(), 20) << "after the save question";
        ASSERT_EQ(host().cursorRow(), 24);
        keyWith(host(), t.held, t.key);
        // For right Shift with Space or PgUp the edit cursor stays at (50, 10), yet the hardware
        // cursor must still return there from (20, 24).
        expectCursor(t.toColumn, t.toRow);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
    }
}

// A missed press holds back the edit cursor only: the Shift keys still steer the palettes.
TEST_F(EditPaneTest, ShiftKeysSteerThePalettesDuringAMissedPress) {
    walkTo(50, 10);
    host().moveTo(60, 2);
    host().press(pc::ButtonLeft);
    host().run();
    ASSERT_EQ(state.mouseHold, 1);
    keyWith(host(), Held::Left, KeyPadDown);
    keyWith(host(), Held::Right, KeyDown);
    // Without Shift these two keys belong to the edit cursor and are dropped while the press is
    // held.
    keys({KeyDown, KeyPadRight});
    EXPECT_EQ(state.charRow, 6);
    EXPECT_EQ(cellAttribute(cell(1, 6)), 0xF0);
    EXPECT_EQ(state.attrRow, 4);
    // The marker goes from row 3 to row 4 in the same column, which adds 16 to the starting
    // attribute: 0x02 becomes 0x12.
    EXPECT_EQ(state.currentAttr, 0x12);
    expectCursor(50, 10);
    host().release(pc::ButtonLeft);
    host().key(KeyDown);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    expectCursor(50, 11);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
}

// The edit area offers a press to the attribute palette too; it answers there, without a beep,
// and the focus stays in the edit area.
TEST_F(EditPaneTest, APressOnTheAttributePaletteSelectsThereAndKeepsTheFocus) {
    walkTo(50, 10);
    host().clearTones();
    host().moveTo(30, 4);
    host().press(pc::ButtonLeft);
    host().key(KeyDown);
    host().run();
    EXPECT_EQ(state.currentAttr, 0x18);
    EXPECT_EQ(cell(30, 4), 0x1808);
    EXPECT_EQ(state.mouseHold, 1);
    expectCursor(50, 10);
    EXPECT_TRUE(host().tones().empty());
    host().release(pc::ButtonLeft);
    host().key(KeyDown);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    expectCursor(50, 11);
    EXPECT_EQ(focusPane, PaneEdit);
    // The corner of the edit frame is still in attribute 7 and that of the attribute palette in 2,
    // so the frames show the same focus as focusPane.
    EXPECT_EQ(cell(42, 2), 0x07DA);
    EXPECT_EQ(cell(21, 2), 0x02DA);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
}

}  // namespace

// Glyphs typed from Unicode or pasted must never be taken for mouse or shift-state codes.
namespace glyph_keys {

namespace {

using testing_support::EditorTest;
using EditPaneTypingTest = EditorTest;
using testing_support::makePage;

// The alias gives this test a suite name of its own with the plain fixture, so it starts on its
// own page and not on the 'x' page of EditPaneTest.
TEST_F(EditPaneTypingTest, GlyphsThatShareALowByteWithButtonCodesAreTyped) {
    auto& h = startOn(makePage());
    type("\xF1\xF2\xF3\xF7");  // ± ≥ ≤ ≈: low bytes of a left release, a right release, two buttons
    EXPECT_EQ(row(3, 43, 4), "±≥≤≈");
    EXPECT_EQ(h.cursorColumn(), 47);
    // One count for each glyph: a glyph taken for a button event would leave the count below 4.
    EXPECT_EQ(state.modifiedCount, 4);
    type("x");  // the keyboard is still read: no painting was started
    EXPECT_EQ(row(3, 43, 5), "±≥≤≈x");
}

}  // namespace

}  // namespace glyph_keys
