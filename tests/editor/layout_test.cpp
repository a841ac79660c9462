// The start-up screen, the status line, the pointer tests and the focus frames.
#include <string>
#include <vector>

#include "editor/layout_checks.h"
#include "support/editor_fixture.h"

namespace {

using testing_support::Cells;
using testing_support::EditorTest;
using testing_support::expectFrame;
using testing_support::expectStatusText;
using testing_support::lineRow;
using testing_support::makePage;
using testing_support::putCells;
using testing_support::rowCells;
using testing_support::statusRow;

// Checks what the editor draws and which pane or key an event reaches, comparing rows, frames and
// single cells of the screen with values built here. The expect helpers hold the start-up screen
// and the frames for a given focus. The tests either send keys and clicks through the scripted
// host, or set the global state by hand and call the pointer tests directly. A state set by hand
// reaches the status line only once an event makes the editor rewrite it. Each of these six texts
// is padded to 14 characters, to fill columns 23 to 36.
const char* const legendLines[6] = {"F3: Undo Block", "F4: Flash     ", "F5: Single box",
                                    "F6: Double box", "F7: File      ", "F8: Save      "};

// The cells no part of the layout draws keep the attribute-7 blanks of the start-up.
void expectUndrawnBlank(const scripted::ScriptedHost& h) {
    // 0x0720 is a space (0x20) in attribute 7.
    auto blank = [&](int c, int r) { EXPECT_EQ(h.cell(c, r), 0x0720) << "(" << c << ", " << r << ")"; };
    for (int c = 0; c < 80; ++c) blank(c, 22);
    for (int r = 2; r <= 22; ++r) {
        // These are the gaps beside the frames: 18 to 20 between the two palettes, 39 to 41 before
        // the edit area, and 78 and 79 at the right edge.
        for (int c : {18, 19, 20, 39, 40, 41, 78, 79}) blank(c, r);
    }
    // The legend frame stands on columns 21 and 38 and the text fills 23 to 36, which leaves one
    // blank column on each side.
    for (int r = 13; r <= 18; ++r) {
        blank(22, r);
        blank(37, r);
    }
}

// Holds only right after a start on the file "title": the edit area has the focus, the cursor is
// on the first cell and nothing is modified.
void expectLayout(const scripted::ScriptedHost& h, bool mouse) {
    Cells title(80, 0x0720);
    // With a mouse, the glyph 0xFE and a space come first and push the banner two columns to the
    // right.
    putCells(title, 0,
             mouse ? std::string("\xFE ") + "Pelko Title Page Editor  v2.0"
                   : std::string("Pelko Title Page Editor  v2.0"),
             2);
    EXPECT_EQ(rowCells(h, 0), title);
    EXPECT_EQ(rowCells(h, 1), Cells(80, 0x07C4));
    EXPECT_EQ(rowCells(h, 23), Cells(80, 0x07C4));
    expectFrame(h, 0, 2, 17, 19, 2);
    expectFrame(h, 21, 2, 38, 11, 2);
    expectFrame(h, 42, 2, 77, 21, 7);
    expectFrame(h, 21, 12, 38, 19, 2);
    for (int i = 0; i < 6; ++i) {
        Cells expected, shown;
        // The shift binds tighter than the OR, so 'F' (0x46) becomes 0x0246. Reading the text as
        // unsigned char keeps a high glyph from spilling into the attribute byte.
        for (unsigned char ch : std::string(legendLines[i])) expected.push_back(ch | 2 << 8);
        for (int c = 23; c < 37; ++c) shown.push_back(h.cell(c, 13 + i));
        EXPECT_EQ(shown, expected) << "legend row " << 13 + i;
    }
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false));
    expectUndrawnBlank(h);
}

TEST_F(EditorTest, StartUpDrawsTheLayoutWithAMouseDriver) {
    auto& h = startOn(makePage('x', 0x1E));
    expectLayout(h, true);
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_EQ(state.editCol, 43);
    EXPECT_EQ(state.editRow, 3);
    EXPECT_EQ(state.mousePresent, 1);
    EXPECT_EQ(state.mouseCol, 43);
    EXPECT_EQ(state.mouseRow, 3);
    // The pointer is kept in units of 8 to a cell, so the first cell of the page is at x = 344 and
    // y = 24.
    EXPECT_EQ(h.machine().pointerX(), 43 * 8);
    EXPECT_EQ(h.machine().pointerY(), 3 * 8);
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(state.videoCells.segment, ColourBufferSegment);
    EXPECT_EQ(state.modifiedCount, 0);
}

TEST_F(EditorTest, StartUpWithoutAMouseDriverShowsTheBannerAloneAndNoPointerTestMatches) {
    scripted::Options options;
    options.mouse = false;
    auto& h = startOn(makePage('x', 0x1E), options);
    expectLayout(h, false);
    EXPECT_EQ(state.mousePresent, 0);
    // Without a driver the position is (-1, -1), which lies outside every rectangle on the screen.
    // That is why a left press passes legendKey unchanged and the edit area does not contain the
    // pointer.
    EXPECT_EQ(state.mouseCol, -1);
    EXPECT_EQ(state.mouseRow, -1);
    EXPECT_EQ(legendKey(KeyLeftPress), KeyLeftPress);
    EXPECT_FALSE(EditArea.contains(state.mouseCol, state.mouseRow));
}

TEST_F(EditorTest, StartUpInMonochromeModeDrawsIntoTheMonochromeBuffer) {
    scripted::Options options;
    options.monochrome = true;
    auto& h = startOn(makePage('x', 0x1E), options);
    // Only the buffer segment changes in this mode; the layout is held to the same cells and
    // attributes as in colour.
    EXPECT_EQ(state.videoCells.segment, MonoBufferSegment);
    expectLayout(h, true);
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
}

TEST_F(EditorTest, StatusLineShowsRowColumnAndModified) {
    struct Case {
        int16_t col, row;
        uint16_t modified;
        int shownRow, shownColumn;
    };
    // The first case comes back at the end to show that the shorter numbers wipe "18" and "34" and
    // that the word "modified" disappears again. A count of 5 and a count of 1 must show the same
    // word.
    const Case cases[] = {{43, 3, 0, 1, 1}, {76, 20, 5, 18, 34}, {50, 10, 1, 8, 8}, {43, 3, 0, 1, 1}};
    auto& h = startOn(makePage());
    for (const Case& c : cases) {
        // Writing to the state draws nothing by itself, so the fields are set before the question
        // that brings the rewrite.
        state.editCol = c.col;
        state.editRow = c.row;
        state.modifiedCount = c.modified;
        // Answering the save question with N saves nothing and rewrites the status line over it.
        keys({KeyF8});
        type("n");
        EXPECT_EQ(rowCells(h, 24), statusRow("title", c.shownRow, c.shownColumn, c.modified != 0)) << c.row;
    }
}

TEST_F(EditorTest, StatusLineIsRewrittenAfterAnEventForTheEditAreaAndWipesLongerValues) {
    auto& h = startOn(makePage());
    state.editCol = 76;
    state.editRow = 20;
    state.modifiedCount = 5;
    // Puts the long values on the screen first; without them the shorter line below would have
    // nothing to wipe.
    keys({KeyF8});
    type("n");
    state.editCol = 43;
    state.editRow = 3;
    state.modifiedCount = 0;
    // No key follows the second change of the state, so the expected text can only come from this
    // click.
    click(79, 22);  // a click outside every target goes to the edit area
    expectStatusText(h, "title", 1, 1, false);
}

TEST_F(EditorTest, StatusLineOfALongNameIsOverwrittenFromColumn50) {
    std::string name(35, 'n');
    name += ".nfo";  // 39 characters, the most a name holds
    writeFile(name, makePage());
    auto& h = start({name});
    // The text is 70 characters long: the name ends at column 43 and "Row:1" starts at 49, so just
    // its R is left before the 16 cells from column 50 cover the rest. The last four blanks,
    // columns 66 to 69, stay visible.
    std::string first = "File:" + name + "     Row:1  Column:1      ";
    EXPECT_EQ(h.rowText(24, 0, 50), first.substr(0, 50));
    EXPECT_EQ(h.rowText(24, 50, 16), std::string(16, ' '));
    EXPECT_EQ(h.rowText(24, 66, static_cast<int>(first.size()) - 66), first.substr(66));
    // The attributes tell the two parts apart: the overwritten cells are in 4, and the tail behind
    // them keeps the 2 of the first text.
    for (int col = 50; col < 66; ++col) EXPECT_EQ(h.attribute(col, 24), 4);
    for (int col = 66; col < static_cast<int>(first.size()); ++col) EXPECT_EQ(h.attribute(col, 24), 2);
}

TEST(InRect, BoundsAreInclusiveOnAllFourSides) {
    struct Case {
        int16_t col, row;
        int16_t expected;
    };
    const Rect editArea{43, 3, 76, 20};
    // The four corners and an inner cell are inside; the points one step beyond a side are
    // outside, as is the (-1, -1) used when there is no mouse.
    const Case cases[] = {{43, 3, 1}, {76, 20, 1}, {76, 3, 1},  {43, 20, 1}, {60, 10, 1}, {42, 3, 0},
                          {43, 2, 0}, {77, 20, 0}, {76, 21, 0}, {43, 21, 0}, {-1, -1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(editArea.contains(c.col, c.row), c.expected != 0) << c.col << ", " << c.row;
    }
    // Both grids are 16 columns wide: 16 rows hold the 256 glyphs and 8 rows the 128 attributes.
    const Rect charGrid{1, 3, 16, 18}, attrGrid{22, 3, 37, 10};
    EXPECT_TRUE(charGrid.contains(1, 3));
    EXPECT_TRUE(charGrid.contains(16, 18));
    EXPECT_FALSE(charGrid.contains(17, 18));
    EXPECT_TRUE(attrGrid.contains(22, 10));
    EXPECT_FALSE(attrGrid.contains(37, 11));
}

TEST(LegendKey, ALeftPressOnALegendLineBecomesItsKey) {
    const KeyCode keysByRow[6] = {KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8};
    for (int16_t row = 13; row <= 18; ++row) {
        // Columns 22 and 37 are the blank cells beside the text, and they count as part of the
        // line too. Row 15, for example, gives keysByRow[2], which is KeyF5.
        for (int16_t col : {22, 23, 30, 36, 37}) {
            state.mouseCol = col;
            state.mouseRow = row;
            EXPECT_EQ(legendKey(KeyLeftPress), keysByRow[row - 13]) << col << ", " << row;
        }
    }
}

TEST(LegendKey, EverythingElseIsReturnedUnchanged) {
    struct Point {
        int16_t col, row;
    };
    // The first four points lie on the frame around the legend, one step outside the area that
    // answers.
    for (Point p : {Point{21, 15}, Point{38, 15}, Point{30, 12}, Point{30, 19}, Point{-1, -1}, Point{0, 0}}) {
        state.mouseCol = p.col;
        state.mouseRow = p.row;
        EXPECT_EQ(legendKey(KeyLeftPress), KeyLeftPress) << p.col << ", " << p.row;
    }
    // Now the position is inside the legend, where a left press would become KeyF5, so what keeps
    // these codes unchanged is the code alone.
    state.mouseCol = 30;
    state.mouseRow = 15;
    const KeyCode others[] = {KeyRightPress, KeyLeftRelease, KeyRightRelease, 0xFFF3, KeyEnter, KeyF5, 0x1E61};
    for (KeyCode other : others) {
        EXPECT_EQ(legendKey(other), other) << std::hex << other;
    }
}

TEST_F(EditorTest, ClicksOnTheLegendActAsItsKeys) {
    auto& h = startOn(makePage());
    for (int col : {22, 37}) {
        click(col, 18);  // F8: the save question
        EXPECT_EQ(rowCells(h, 24), lineRow("save changes? <Y/N>:", 7)) << col;
        // Esc leaves the question, so that the next click is handled as a click and not as part of
        // an answer.
        keys({KeyEsc});
        click(col, 17);  // F7: the name prompt
        EXPECT_EQ(rowCells(h, 24), lineRow("Enter Corvanet name:", 7)) << col;
        keys({KeyEsc});
        EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false));
    }
    EXPECT_FALSE(h.ended());
}

TEST_F(EditorTest, ClicksBesideTheLegendLinesAreNoFunctionKeys) {
    auto& h = startOn(makePage());
    for (auto [col, row] : {std::pair{21, 18}, std::pair{38, 17}, std::pair{30, 19}, std::pair{30, 12}}) {
        click(col, row);
        // Either prompt would have replaced the start of row 24, so the file name still standing
        // there shows that no function key was acted on.
        EXPECT_EQ(h.rowText(24, 0, 11), "File:title ") << col << ", " << row;
    }
    EXPECT_FALSE(h.ended());
}

// The frames of the three panes, the focused one in attribute 7.
void expectFocusFrames(const scripted::ScriptedHost& h, Pane focused) {
    // Exactly one pane may be in attribute 7. The legend can never have the focus, so its frame is
    // always expected in 2.
    expectFrame(h, 0, 2, 17, 19, focused == PaneCharacters ? 7 : 2);
    expectFrame(h, 21, 2, 38, 11, focused == PaneAttributes ? 7 : 2);
    expectFrame(h, 42, 2, 77, 21, focused == PaneEdit ? 7 : 2);
    expectFrame(h, 21, 12, 38, 19, 2);
}

TEST_F(EditorTest, FocusKeysMoveOnePaneOverAndWrapAround) {
    struct Move {
        KeyCode key;
        bool left;
    };
    const Move moves[] = {
        {KeyGreyMinus, true}, {KeyCtrlLeft, true}, {KeyGreyPlus, false}, {KeyCtrlRight, false}};
    // From left to right on the screen: character palette, attribute palette, edit area.
    auto leftOf = [](Pane p) {
        // The last branch is the wrap: left of the character palette comes the edit area again.
        return p == PaneEdit ? PaneAttributes : p == PaneAttributes ? PaneCharacters : PaneEdit;
    };
    auto rightOf = [](Pane p) {
        return p == PaneCharacters ? PaneAttributes : p == PaneAttributes ? PaneEdit : PaneCharacters;
    };
    for (Pane from : {PaneEdit, PaneAttributes, PaneCharacters}) {
        for (const Move& move : moves) {
            SCOPED_TRACE(testing::Message() << "from pane " << from << " key " << std::hex << move.key);
            // A new start for each pair of pane and key puts the focus back in the edit area,
            // which the next two lines rely on: from there, one key reaches either palette.
            auto& h = startOn(makePage());
            if (from == PaneAttributes) keys({KeyGreyMinus});
            if (from == PaneCharacters) keys({KeyGreyPlus});
            ASSERT_EQ(focusPane, from);
            // Leaves the hardware cursor at (20, 24), to see which changes of focus move it.
            keys({KeyF8});
            type("n");
            ASSERT_EQ(h.cursorRow(), 24);
            keys({move.key});
            Pane to = move.left ? leftOf(from) : rightOf(from);
            EXPECT_EQ(focusPane, to);
            expectFocusFrames(h, to);
            // Going from the edit area to the attribute palette leaves the hardware cursor where
            // the question put it. The other changes of focus bring it to the edit cursor at (43,
            // 3).
            if (from == PaneEdit && to == PaneAttributes) {
                EXPECT_EQ(h.cursorColumn(), 20);
                EXPECT_EQ(h.cursorRow(), 24);
            } else {
                EXPECT_EQ(h.cursorColumn(), 43);
                EXPECT_EQ(h.cursorRow(), 3);
            }
            // And back with the opposite key.
            KeyCode back = move.left ? (move.key == KeyGreyMinus ? KeyGreyPlus : KeyCtrlRight)
                                     : (move.key == KeyGreyPlus ? KeyGreyMinus : KeyCtrlLeft);
            // The way back uses the same pair of keys, grey minus with grey plus or Ctrl+Left with
            // Ctrl+Right, and must end on the starting pane.
            keys({back});
            EXPECT_EQ(focusPane, from);
            expectFocusFrames(h, from);
            EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false)) << "focus changes leave row 24";
        }
    }
}

// The frame of a pane, as switchPane draws it.
void expectPaneFrame(const scripted::ScriptedHost& h, Pane pane, uint8_t attribute) {
    // There is no default branch, so a pane added later needs its own case here or its frame would
    // go unchecked.
    switch (pane) {
        case PaneEdit: expectFrame(h, 42, 2, 77, 21, attribute); break;
        case PaneAttributes: expectFrame(h, 21, 2, 38, 11, attribute); break;
        case PaneCharacters: expectFrame(h, 0, 2, 17, 19, attribute); break;
    }
}

TEST_F(EditorTest, GreyMinusThreeTimesVisitsEveryPaneAndReturns) {
    auto& h = startOn(makePage());
    Pane before = PaneEdit;
    for (Pane expected : {PaneAttributes, PaneCharacters, PaneEdit}) {
        keys({KeyGreyMinus});
        EXPECT_EQ(focusPane, expected);
        expectPaneFrame(h, expected, 7);
        // The pane just left must fall back to attribute 2, so each step checks both frames that
        // change.
        expectPaneFrame(h, before, 2);
        before = expected;
    }
    expectFocusFrames(h, PaneEdit);
}

TEST_F(EditorTest, ALetterDeclinedByTheCharacterPaletteReturnsTheFocusAndIsDropped) {
    auto& h = startOn(makePage('x', 0x1E));
    keys({KeyGreyPlus});
    ASSERT_EQ(focusPane, PaneCharacters);
    // The palette has no use for a letter. It gives the focus back to the edit area, but the
    // letter itself is lost and the page stays unmodified.
    type("a");
    EXPECT_EQ(focusPane, PaneEdit);
    expectFrame(h, 0, 2, 17, 19, 2);
    expectFrame(h, 42, 2, 77, 21, 7);
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
    EXPECT_EQ(state.modifiedCount, 0);
    type("b");
    EXPECT_EQ(h.glyph(43, 3), 'b') << "the next letter is typed into the page";
    EXPECT_NE(state.modifiedCount, 0);
    // Column 2 shows that only 'b' moved the cursor; had 'a' been typed as well, it would be
    // column 3.
    expectStatusText(h, "title", 1, 2, true);
}

}  // namespace
