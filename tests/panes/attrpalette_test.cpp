// The attribute palette: the grid and its marker, moving it, presses, Enter and F4 at the edit
// cursor, shift-state events, and which events it declines.
#include <functional>
#include <vector>

#include "support/pane_steps.h"
#include "support/editor_fixture.h"

namespace {

using pane_steps::Held;
using pane_steps::keyWith;
using pane_steps::PageCell;
using scripted::Side;
using testing_support::EditorTest;
using testing_support::makePage;
using testing_support::setPageCell;

// Drives the editor with scripted keys, mouse events and shift flags, then checks three things
// together: the state fields, the cells on screen and which pane has the focus. Tests start on a
// page filled with 'x' in attribute 0x17, and the table-driven ones that change the page or the
// marker load it again for each row, so no row inherits a cursor or focus from the one before.
// Events given to host() one by one need a run() before their effect is checked. Where an event is
// declined, the sign is that the focus goes to the edit area while the marker stays put.
class AttrPaletteTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        startOn(makePage('x', 0x17));
    }

    // Grey minus moves the focus from the edit area to the attribute palette.
    void focusPalette() {
        keys({KeyGreyMinus});
        // A failed ASSERT returns from this helper only; the calling test goes on and its own
        // checks fail after it.
        ASSERT_EQ(focusPane, PaneAttributes);
    }

    // Checks the whole grid, not just the marked cell: columns 22 to 37 and rows 3 to 10 must show
    // their own attribute, with glyph 8 at the marker and glyph 7 elsewhere. This catches a marker
    // that moved but was not erased from its old place.
    void expectMarker(int column, int row) {
        EXPECT_EQ(state.attrCol, column);
        EXPECT_EQ(state.attrRow, row);
        // Sixteen attributes to a row, counted from the top left cell: (30, 4) gives 1 * 16 + 8 =
        // 24, which is 0x18.
        EXPECT_EQ(state.currentAttr, (row - 3) * 16 + column - 22);
        int marked = 0;
        for (int r = 3; r <= 10; ++r) {
            for (int c = 22; c <= 37; ++c) {
                Cell shown = cell(c, r);
                EXPECT_EQ(cellAttribute(shown), (r - 3) * 16 + c - 22);
                marked += cellGlyph(shown) == 8;
                if (c == column && r == row) {
                    EXPECT_EQ(cellGlyph(shown), 8) << "marker";
                } else if (cellGlyph(shown) != 7) {
                    ADD_FAILURE() << "(" << c << ", " << r << ") shows glyph " << int(cellGlyph(shown));
                }
            }
        }
        // Also fails when the expected position lies outside the grid, where the loop would meet
        // no marker to compare.
        EXPECT_EQ(marked, 1);
    }
};

TEST_F(AttrPaletteTest, StartsWithAttribute2Marked) {
    expectMarker(24, 3);
    // A cell holds its attribute in the high byte and its glyph in the low one: attribute 2, glyph
    // 8.
    EXPECT_EQ(cell(24, 3), 0x0208);
    EXPECT_EQ(state.currentAttr, 2);
    for (int i = 0; i < 8; ++i) {
        // The table keeps attributes already shifted into the high byte with an empty glyph byte,
        // so row 1, column 8 holds 0x1800.
        for (int j = 0; j < 16; ++j) EXPECT_EQ(state.attrTable[i][j], (i * 16 + j) << 8);
    }
    EXPECT_EQ(cell(21, 2), 0x02DA) << "frame, unfocused";
    EXPECT_EQ(cell(38, 11), 0x02D9);
}

struct Move {
    const char* name;
    int column, row;  // pressed first
    std::vector<KeyCode> keys;
    int toColumn, toRow;
};

// Home and End first go to the edge of the row, and a second press goes on to the first or last
// row. The arrows row traces as: Up to row 5, two Lefts to column 28, two Downs to row 7, Right to
// column 29. The last four rows show that an arrow at an edge stops there and does not wrap.
const Move moves[] = {
    {"Home", 30, 6, {KeyHome}, 22, 6},
    {"Home twice", 30, 6, {KeyHome, KeyHome}, 22, 3},
    {"End", 30, 6, {KeyEnd}, 37, 6},
    {"End twice", 30, 6, {KeyEnd, KeyEnd}, 37, 10},
    {"PgUp", 30, 6, {KeyPgUp}, 30, 3},
    {"PgDn", 30, 6, {KeyPgDn}, 30, 10},
    {"arrows", 30, 6, {KeyUp, KeyLeft, KeyLeft, KeyDown, KeyDown, KeyRight}, 29, 7},
    {"Right in column 37", 37, 5, {KeyRight}, 37, 5},
    {"Down on row 10", 30, 10, {KeyDown}, 30, 10},
    {"Left in column 22", 22, 5, {KeyLeft}, 22, 5},
    {"Up on row 3", 30, 3, {KeyUp}, 30, 3},
};

TEST_F(AttrPaletteTest, NavigationKeysMoveTheMarkerInsideTheGrid) {
    for (const Move& t : moves) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        focusPalette();
        click(t.column, t.row);
        for (KeyCode key : t.keys) host().key(key);
        host().run();
        expectMarker(t.toColumn, t.toRow);
        EXPECT_EQ(focusPane, PaneAttributes);
        // (43, 3) is where the edit cursor stands on a freshly loaded page, so the palette's keys
        // must not have reached it.
        EXPECT_EQ(state.editCol, 43);
        EXPECT_EQ(state.editRow, 3);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    }
}

TEST_F(AttrPaletteTest, APressOnTheGridMakesItsAttributeCurrentAndKeepsTheFocus) {
    focusPalette();
    host().moveTo(30, 4);
    host().press(pc::ButtonLeft);
    host().run();
    expectMarker(30, 4);
    EXPECT_EQ(state.currentAttr, 0x18);
    // The press alone picks the attribute; the hold then lasts until the button is released.
    EXPECT_EQ(state.mouseHold, 1);
    host().release(pc::ButtonLeft);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    EXPECT_EQ(focusPane, PaneAttributes);
}

// While a press on the grid is held every event but the release is declined.
TEST_F(AttrPaletteTest, DuringAHoldEventsAreDeclined) {
    auto page = makePage('x', 0x17);
    // A distinct cell under the edit cursor: had F4 worked during the hold, it would show 0x9E71.
    setPageCell(page, 43, 3, 'q', 0x1E);
    startOn(page);
    focusPalette();
    host().moveTo(30, 4);
    host().press(pc::ButtonLeft);
    host().moveBy(0, 6);  // a drag arrow, declined: the focus goes to the edit area
    host().key(KeyF4);    // the main loop hands F4 to the palette whatever the focus
    host().run();
    EXPECT_EQ(cell(43, 3), 0x1E71) << "F4 during a hold does nothing";
    EXPECT_EQ(state.modifiedCount, 0);
    expectMarker(30, 4);
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(state.editRow, 3) << "the declined arrow is dropped";
    host().release(pc::ButtonLeft);
    host().run();
    // The release ends the hold even though the focus has meanwhile left the palette.
    EXPECT_EQ(state.mouseHold, 0);
}

TEST_F(AttrPaletteTest, EnterRecoloursTheCellAtTheEditCursorAndAdvances) {
    pane_steps::walkEditCursorTo(host(), 50, 10);
    focusPalette();
    click(30, 4);
    keys({KeyEnter});
    // Only the attribute byte changes: 0x18 from the press on (30, 4), over the 'x' (0x78) already
    // there.
    EXPECT_EQ(cell(50, 10), 0x1878);
    EXPECT_EQ(state.editCol, 51);
    EXPECT_EQ(host().cursorColumn(), 51);
    EXPECT_NE(state.modifiedCount, 0);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 1);
    EXPECT_EQ(focusPane, PaneAttributes);
}

TEST_F(AttrPaletteTest, EnterOnTheLastCellStaysThere) {
    // These go to the edit area and take its cursor to (76, 20). They must come before
    // focusPalette(), or they would move the marker instead.
    keys({KeyEnd, KeyEnd});
    focusPalette();
    click(30, 4);
    // The second Enter recolours the same cell again, as the cursor has nowhere to advance to.
    keys({KeyEnter, KeyEnter});
    EXPECT_EQ(cell(76, 20), 0x1878);
    EXPECT_EQ(cell(75, 20), PageCell);
    EXPECT_EQ(state.editCol, 76);
    EXPECT_EQ(state.editRow, 20);
}

struct BlinkCase {
    const char* name;
    KeyCode focusKey;  // 0: stay in the edit area
    Pane pane;
};

const BlinkCase blinkCases[] = {
    {"edit area focused", 0, PaneEdit},
    {"attribute palette focused", KeyGreyMinus, PaneAttributes},
    {"character palette focused", KeyGreyPlus, PaneCharacters},
};

TEST_F(AttrPaletteTest, F4TogglesBlinkingAtTheEditCursorFromAnyPane) {
    for (const BlinkCase& t : blinkCases) {
        SCOPED_TRACE(t.name);
        auto page = makePage('x', 0x17);
        setPageCell(page, 50, 10, 'q', 0x1E);
        startOn(page);
        pane_steps::walkEditCursorTo(host(), 50, 10);
        if (t.focusKey != 0) keys({t.focusKey});
        keys({KeyF4});
        // F4 flips bit 7 of the attribute and leaves the rest: 0x1E becomes 0x9E, and the 'q'
        // (0x71) stays.
        EXPECT_EQ(cell(50, 10), 0x9E71);
        EXPECT_EQ(state.editCol, 51);
        EXPECT_EQ(host().cursorColumn(), 51);
        EXPECT_EQ(host().cursorRow(), 10);
        EXPECT_NE(state.modifiedCount, 0);
        EXPECT_EQ(focusPane, t.pane);
        EXPECT_EQ(state.currentAttr, 2) << "the current attribute never blinks";
        // Back onto the cell: right Shift steers the edit cursor from a palette.
        keyWith(host(), t.pane == PaneEdit ? Held::None : Held::Right, KeyLeft);
        keys({KeyF4});
        EXPECT_EQ(cell(50, 10), 0x1E71);
        // The cell is back to its loaded value yet still counts, because the 'q' itself differs
        // from the uniform page.
        EXPECT_EQ(pane_steps::changedEditCells(host()), 1);
    }
}

TEST_F(AttrPaletteTest, F4InColumn76StaysThere) {
    pane_steps::walkEditCursorTo(host(), 76, 8);
    keys({KeyF4});
    // The page's own 0x17 with bit 7 set is 0x97.
    EXPECT_EQ(cell(76, 8), 0x9778);
    EXPECT_EQ(state.editCol, 76);
    EXPECT_EQ(state.editRow, 8);
    EXPECT_EQ(host().cursorColumn(), 76);
}

TEST_F(AttrPaletteTest, KeypadFormsAreDeclinedWithThePaletteFocused) {
    // From (30, 6) a marker move in any direction would show; on the starting row 3 an Up would
    // change nothing.
    click(30, 6);
    pane_steps::walkEditCursorTo(host(), 50, 10);
    focusPalette();
    host().toggleLock(FlagNumLock);
    host().key(KeyPadUp);
    host().run();
    EXPECT_EQ(focusPane, PaneEdit);
    expectMarker(30, 6);
    EXPECT_EQ(state.editCol, 50);
    // The declined key is dropped, not passed on: the edit cursor stays on row 10 although the
    // focus is now there.
    EXPECT_EQ(state.editRow, 10);
    EXPECT_EQ(state.charRow, 5);
    EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
}

struct TakenEvent {
    const char* name;
    std::function<void(scripted::ScriptedHost&)> act;
};

// Each action undoes itself, releasing its key or button or toggling the lock back, so no held
// state is left when the checks run.
const TakenEvent takenEvents[] = {
    {"left Shift", [](scripted::ScriptedHost& h) { h.shiftDown(Side::Left), h.shiftUp(Side::Left); }},
    {"right Shift", [](scripted::ScriptedHost& h) { h.shiftDown(Side::Right), h.shiftUp(Side::Right); }},
    {"Ctrl", [](scripted::ScriptedHost& h) { h.ctrlDown(), h.ctrlUp(); }},
    {"Alt", [](scripted::ScriptedHost& h) { h.altDown(), h.altUp(); }},
    {"Caps Lock twice",
     [](scripted::ScriptedHost& h) { h.toggleLock(FlagCapsLock), h.toggleLock(FlagCapsLock); }},
    {"Backspace", [](scripted::ScriptedHost& h) { h.key(KeyBackspace); }},
    {"Space", [](scripted::ScriptedHost& h) { h.key(KeySpace); }},
    {"the right button",
     [](scripted::ScriptedHost& h) {
         h.moveTo(30, 6), h.press(pc::ButtonRight), h.release(pc::ButtonRight);
     }},
};

TEST_F(AttrPaletteTest, ShiftStateChangesBackspaceSpaceAndTheRightButtonAreTakenWithoutEffect) {
    for (const TakenEvent& t : takenEvents) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        t.act(host());
        host().run();
        EXPECT_EQ(focusPane, PaneAttributes);
        // The marker is still at its start, so the right button pressed on (30, 6) picked nothing.
        expectMarker(24, 3);
        EXPECT_EQ(state.editCol, 50);
        EXPECT_EQ(state.editRow, 10);
        EXPECT_EQ(state.charCol, 1);
        EXPECT_EQ(state.charRow, 5);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        EXPECT_EQ(state.modifiedCount, 0);
    }
}

// Two flags changing between two polls make one event with both bits, which is declined.
TEST_F(AttrPaletteTest, TwoFlagsChangingAtOnceAreDeclined) {
    focusPalette();
    // Both flags are set in one call so that a single poll sees them change together; pressed one
    // at a time they would be separate events, which the palette takes.
    host().setFlags(FlagLeftShift | FlagCtrl, 0xFF);
    host().run();
    EXPECT_EQ(focusPane, PaneEdit);
    host().setFlags(FlagLeftShift | FlagCtrl, 0);
    host().run();
}

struct Steer {
    const char* name;
    Held held;
    int editRow, charRow, attrRow;  // after Up from rows 10, 9 and 6
};

// One Up moves each steered cursor by one row: the edit cursor from 10 to 9, the highlight from 9
// to 8. The marker keeps row 6 throughout, since with Shift held the arrow is not the palette's
// own.
const Steer steers[] = {
    {"right Shift moves the edit cursor", Held::Right, 9, 9, 6},
    {"left Shift moves the character highlight", Held::Left, 10, 8, 6},
    {"both Shift keys move both", Held::Both, 9, 8, 6},
};

TEST_F(AttrPaletteTest, ShiftWithAnArrowMovesAnotherPanesCursor) {
    for (const Steer& t : steers) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        // Puts the character highlight on (5, 9), away from its starting row, as the known point
        // the steering is measured from.
        click(5, 9);
        click(30, 6);
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        keyWith(host(), t.held, KeyUp);
        EXPECT_EQ(state.editRow, t.editRow);
        EXPECT_EQ(host().cursorRow(), t.editRow);
        EXPECT_EQ(state.charRow, t.charRow);
        // The highlighted character is shown in attribute 0xF0, so the screen has to follow the
        // state.
        EXPECT_EQ(cellAttribute(cell(5, t.charRow)), 0xF0);
        expectMarker(30, t.attrRow);
        EXPECT_EQ(focusPane, PaneAttributes);
    }
}

TEST_F(AttrPaletteTest, APressOnTheCharacterPaletteIsDeclined) {
    focusPalette();
    click(9, 12);
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(state.selectedCell, 0x0220);
    // The press selects no character: the cell pressed keeps attribute 2 rather than the
    // highlight's 0xF0.
    EXPECT_EQ(cellAttribute(cell(9, 12)), 2);
    EXPECT_EQ(cell(21, 2), 0x02DA) << "frame back to unfocused";
    expectMarker(24, 3);
}

// Keypad Up is declined above; so are the other five keypad forms.
TEST_F(AttrPaletteTest, TheOtherKeypadFormsAreDeclinedToo) {
    for (KeyCode key : {KeyPadHome, KeyPadLeft, KeyPadRight, KeyPadEnd, KeyPadDown}) {
        SCOPED_TRACE(testing::Message() << std::hex << key);
        startOn(makePage('x', 0x17));
        click(30, 6);
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        keys({key});
        EXPECT_EQ(focusPane, PaneEdit);
        // A focused pane draws its frame in attribute 7 and an unfocused one in 2, so the two
        // corners show the focus changing hands.
        EXPECT_EQ(cell(42, 2), 0x07DA) << "edit frame focused";
        EXPECT_EQ(cell(21, 2), 0x02DA);
        expectMarker(30, 6);
        EXPECT_EQ(state.editCol, 50);
        EXPECT_EQ(state.editRow, 10);
        EXPECT_EQ(state.charCol, 1);
        EXPECT_EQ(state.charRow, 5);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
    }
}

struct PageKeySteer {
    const char* name;
    Held held;
    KeyCode key;
    int charRow;  // from row 9; the marker stays on (30, 6)
};

// PgUp and PgDn with a Shift key move another pane's cursor like the arrows do; towards the edit
// cursor they have no move, and they never shift rows of the page from here.
const PageKeySteer pageKeySteers[] = {
    {"left Shift + PgUp moves the character highlight", Held::Left, KeyPgUp, 3},
    {"left Shift + PgDn moves the character highlight", Held::Left, KeyPgDn, 18},
    {"right Shift + PgUp moves nothing", Held::Right, KeyPgUp, 9},
    {"both Shift keys + PgDn move the character highlight", Held::Both, KeyPgDn, 18},
};

TEST_F(AttrPaletteTest, ShiftWithPgUpOrPgDnMovesNoPageRow) {
    for (const PageKeySteer& t : pageKeySteers) {
        SCOPED_TRACE(t.name);
        startOn(makePage('x', 0x17));
        click(5, 9);
        click(30, 6);
        pane_steps::walkEditCursorTo(host(), 50, 10);
        focusPalette();
        keyWith(host(), t.held, t.key);
        EXPECT_EQ(state.charCol, 5);
        EXPECT_EQ(state.charRow, t.charRow);
        EXPECT_EQ(cellAttribute(cell(5, t.charRow)), 0xF0);
        expectMarker(30, 6);
        EXPECT_EQ(state.editCol, 50);
        EXPECT_EQ(state.editRow, 10);
        EXPECT_EQ(host().cursorRow(), 10);
        EXPECT_EQ(pane_steps::changedEditCells(host()), 0);
        // Shifting a row of identical cells could leave much of the screen looking the same, so
        // the modified count has to stay 0 as well.
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(focusPane, PaneAttributes);
    }
}

}  // namespace
