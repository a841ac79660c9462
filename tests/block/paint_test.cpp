// The blink toggle of a block (F4 in block mode) and painting with the right mouse button.
#include <set>
#include <utility>

#include "support/block_support.h"

namespace {

using block_support::at;
using block_support::BlockTest;
using block_support::Grid;
using block_support::Rect;

using Cells = std::set<std::pair<int, int>>;

// The pattern page with every third cell blinking.
Grid partlyBlinking() {
    Grid grid = block_support::patternGrid();
    // A cell blinks when its column and row add up to a multiple of 3, so the blinking cells run
    // in diagonals: on row 5, column 52 blinks (57) and columns 50 and 51 do not (55, 56).
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) {
            if ((c + r) % 3 == 0) at(grid, c, r) = static_cast<Cell>(at(grid, c, r) | 0x8000);
        }
    }
    return grid;
}

// The block covers five columns and four rows and holds both blinking and steady cells, so a
// toggle gives a different page from setting or clearing the bit.
class PaintFlashTest : public BlockTest {
protected:
    const Grid page = partlyBlinking();
    const Rect block{50, 5, 54, 8};
};

TEST_F(PaintFlashTest, F4TogglesTheBlinkBitOfTheBlockAndF3PutsItBack) {
    startOn(block_support::pageOf(page));
    markBlock(block);
    keys({KeyF4});
    Grid expected = page;
    for (int r = block.top; r <= block.bottom; ++r) {
        // XOR works both ways: (52, 5) loses its blink and (50, 5) gains one, while the other 15
        // bits of the cell stay as they were.
        for (int c = block.left; c <= block.right; ++c) at(expected, c, r) ^= 0x8000;
    }
    EXPECT_TRUE(areaIs(expected));
    EXPECT_EQ(state.modifiedCount, 1);
    expectCursorAt(block.right, block.bottom);

    keys({KeyF3});
    EXPECT_TRUE(areaIs(page));
}

TEST_F(PaintFlashTest, F4TwiceGivesTheBlockBackAndCountsTwoChanges) {
    startOn(block_support::pageOf(page));
    markBlock(block);
    keys({KeyF4});
    // Two toggles cancel out, so the page alone would also match if neither F4 had done anything;
    // the count of two changes rules that out.
    markBlock(block);
    keys({KeyF4});
    EXPECT_TRUE(areaIs(page));
    EXPECT_EQ(state.modifiedCount, 2);
}

TEST_F(PaintFlashTest, CtrlPAfterF4PastesTheCellsWithoutTheToggle) {
    startOn(block_support::pageOf(page));
    markBlock(block);
    keys({KeyF4});
    moveEditCursorTo(43, 15);
    keys({KeyCtrlP});
    for (int r = 0; r < block.height(); ++r) {
        for (int c = 0; c < block.width(); ++c) {
            // The kept cells are those from before the toggle: (45, 15) must blink as (52, 5) did
            // on the page, although F4 has since steadied (52, 5).
            EXPECT_EQ(cell(43 + c, 15 + r), at(page, block.left + c, block.top + r));
        }
    }
}

// The tests pick a brush from the palettes, drive the right button and compare the whole edit area
// with the original page plus a list of painted cells. The page has to be started before the brush
// is chosen.
class PaintTest : public BlockTest {
protected:
    // Selects `glyph` in the character palette and attribute 0x1E in the attribute palette.
    void choose(uint8_t glyph) {
        // Each palette has 16 entries to a row, the characters starting at (1, 3) and the
        // attributes at (22, 3): '#' is 35, so its click goes to (4, 5), and the one for 0x1E goes
        // to (36, 4).
        click(1 + glyph % 16, 3 + glyph / 16);
        click(22 + 0x1E % 16, 3 + 0x1E / 16);
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // runs on.
        ASSERT_EQ(cellGlyph(state.selectedCell), glyph);
        ASSERT_EQ(state.currentAttr, 0x1E);
    }

    ::testing::AssertionResult paintedExactly(const Cells& cells, uint8_t glyph) {
        Grid expected = original;
        for (const auto& [c, r] : cells) at(expected, c, r) = makeCell(glyph, 0x1E);
        return areaIs(expected);
    }
};

TEST_F(PaintTest, ARightClickWithoutMotionPaintsOneCell) {
    startPattern();
    choose('#');
    moveEditCursorTo(45, 4);
    click(60, 9, pc::ButtonRight);
    EXPECT_TRUE(paintedExactly({{60, 9}}, '#'));
    EXPECT_EQ(state.modifiedCount, 1);
    expectCursorAt(45, 4);  // the screen cursor is back on the edit cursor
    type("z");
    EXPECT_EQ(cellGlyph(cell(45, 4)), 'z');
}

TEST_F(PaintTest, TheBrushStopsAtColumn76AndPaintsAgainOnTheWayBack) {
    startPattern();
    choose('#');
    const Cell frame = cell(77, 5);
    host().moveTo(74, 5);
    host().press(pc::ButtonRight);
    // Each nudge moves the brush one cell: the first two reach columns 75 and 76, and the last
    // three are stopped there without piling up, so after the step down a single nudge back
    // already reaches column 75.
    for (int i = 0; i < 5; ++i) host().moveBy(10, 0);
    host().moveBy(0, 5);
    host().moveBy(-10, 0);
    host().run();
    EXPECT_EQ(host().cursorColumn(), 75);  // the brush
    EXPECT_EQ(host().cursorRow(), 6);
    host().release(pc::ButtonRight);
    host().run();
    EXPECT_TRUE(paintedExactly({{74, 5}, {75, 5}, {76, 5}, {76, 6}, {75, 6}}, '#'));
    EXPECT_EQ(cell(77, 5), frame);
    EXPECT_EQ(state.modifiedCount, 1);
}

TEST_F(PaintTest, APressOutsideBeepsAndAReleaseInsideStartsAStroke) {
    startPattern();
    choose('#');
    host().moveTo(60, 22);
    host().press(pc::ButtonRight);
    host().run();
    EXPECT_EQ(refusals(), 1);
    EXPECT_TRUE(areaIs(original));
    EXPECT_EQ(state.modifiedCount, 0);

    // The button is still down from the refused press. Its release at (50, 8) paints that cell and
    // opens a stroke, which then lasts until the next release.
    host().moveTo(50, 8);
    host().release(pc::ButtonRight);
    host().run();
    EXPECT_TRUE(paintedExactly({{50, 8}}, '#'));
    EXPECT_EQ(host().cursorColumn(), 50);  // still painting: the cursor shows the brush
    EXPECT_EQ(host().cursorRow(), 8);

    host().press(pc::ButtonRight);
    host().moveBy(10, 0);
    host().release(pc::ButtonRight);
    host().run();
    EXPECT_TRUE(paintedExactly({{50, 8}, {51, 8}}, '#'));
    EXPECT_EQ(state.modifiedCount, 1);
    expectCursorAt(state.editCol, state.editRow);
    EXPECT_EQ(refusals(), 1);
}

TEST_F(PaintTest, GlyphZeroIsPaintedLikeAnyOther) {
    startPattern();
    choose(0);
    click(55, 10, pc::ButtonRight);
    EXPECT_TRUE(paintedExactly({{55, 10}}, 0));
}

TEST_F(PaintTest, OneStrokeIsOneUndoStep) {
    startPattern();
    choose('#');
    click(44, 3, pc::ButtonRight);  // an earlier stroke, which F3 must keep
    Grid afterFirst = area();
    host().moveTo(50, 8);
    host().press(pc::ButtonRight);
    // The stroke goes down from row 8 to row 11, then right from column 50 to 53: seven cells that
    // a single F3 takes back.
    for (int i = 0; i < 3; ++i) host().moveBy(0, 5);
    for (int i = 0; i < 3; ++i) host().moveBy(10, 0);
    host().release(pc::ButtonRight);
    host().run();
    EXPECT_TRUE(
        paintedExactly({{44, 3}, {50, 8}, {50, 9}, {50, 10}, {50, 11}, {51, 11}, {52, 11}, {53, 11}}, '#'));
    EXPECT_EQ(state.modifiedCount, 2);
    keys({KeyF3});
    EXPECT_TRUE(areaIs(afterFirst));
}

}  // namespace

namespace {

// Painting reads the mouse only: a key typed during a stroke waits, and then lands at the edit
// cursor, where the stroke put the screen cursor back.
TEST_F(PaintTest, AKeyTypedDuringAStrokeIsTypedAtTheEditCursorAfterIt) {
    startPattern();
    choose('#');
    moveEditCursorTo(45, 4);
    host().moveTo(60, 9);
    host().press(pc::ButtonRight);
    host().text("k");
    host().moveBy(10, 0);
    host().release(pc::ButtonRight);
    host().run();
    Grid expected = original;
    at(expected, 60, 9) = makeCell('#', 0x1E);
    at(expected, 61, 9) = makeCell('#', 0x1E);
    at(expected, 45, 4) = makeCell('k', 0x1E);
    EXPECT_TRUE(areaIs(expected));
    expectCursorAt(46, 4);
    EXPECT_EQ(state.modifiedCount, 2);
}

TEST_F(PaintTest, CtrlBAfterAStrokeAnchorsOnTheEditCursor) {
    startPattern();
    choose('#');
    moveEditCursorTo(45, 4);
    click(60, 9, pc::ButtonRight);
    // Ctrl+B anchors at (45, 4) and Right extends the block to column 46. A marked cell keeps its
    // glyph and shows attribute 0x74.
    keys({KeyCtrlB, KeyRight});
    expectKeptBlock({45, 4, 46, 4});
    expectCursorAt(46, 4);
    EXPECT_EQ(cell(45, 4), makeCell(cellGlyph(at(original, 45, 4)), 0x74));
}

}  // namespace

namespace {

// Letting go of both buttons at once lets go of the right one too: the stroke ends there, and the
// keyboard is read again.
TEST_F(PaintTest, ReleasingBothButtonsAtOnceEndsTheStroke) {
    startPattern();
    choose('#');
    moveEditCursorTo(45, 4);
    host().moveTo(60, 9);
    host().press(pc::ButtonRight);
    host().press(pc::ButtonLeft);
    // Both bits come in one release; were the stroke still open, the k typed below would wait
    // instead of landing at (45, 4).
    host().release(pc::ButtonLeft | pc::ButtonRight);
    host().run();
    expectCursorAt(45, 4);
    type("k");
    Grid expected = original;
    at(expected, 60, 9) = makeCell('#', 0x1E);
    at(expected, 45, 4) = makeCell('k', 0x1E);
    EXPECT_TRUE(areaIs(expected));
}

}  // namespace
