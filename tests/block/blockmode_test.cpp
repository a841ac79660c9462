// Block mode: marking by keys and by dragging, the commands on a block, and where each ending
// leaves the cursor and the undo snapshot.
#include <functional>

#include "support/block_support.h"

namespace {

using block_support::at;
using block_support::BlockTest;
using block_support::Grid;
using block_support::Rect;
using scripted::Side;

// A marked cell keeps its glyph and shows this attribute in place of its own. The attribute sits
// in the high byte of a cell, so a page cell 0x1E6F is expected as 0x746F while it is inside the
// block.
constexpr uint8_t Highlight = 0x74;

using BlockModeTest = BlockTest;

// The block shows highlighted; everything else as in `page`.
::testing::AssertionResult showsMarked(const Grid& now, const Grid& page, const Rect& block) {
    // The whole edit area is compared, not just the block, so a highlight left behind after a
    // block shrinks or moves fails here as well. The first wrong cell ends the check and is named
    // in the message.
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) {
            // Rectangles include both edges: {50, 5, 53, 7} covers four columns and three rows,
            // and a block of one cell has left equal to right and top equal to bottom.
            bool inside = c >= block.left && c <= block.right && r >= block.top && r <= block.bottom;
            Cell want = inside ? makeCell(cellGlyph(at(page, c, r)), Highlight) : at(page, c, r);
            if (at(now, c, r) != want) {
                return ::testing::AssertionFailure()
                       << "cell (" << c << ", " << r << ") is " << at(now, c, r) << ", expected " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Works on a copy, so the page passed in can serve again as the reference. Each cell of the block
// goes through `change` with its old value, which lets the two helpers below replace one byte of a
// cell and keep the other.
Grid filled(const Grid& page, const Rect& block, const std::function<Cell(Cell)>& change) {
    Grid grid = page;
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c = block.left; c <= block.right; ++c) at(grid, c, r) = change(at(grid, c, r));
    }
    return grid;
}

// The expected result of a glyph fill: each cell keeps the attribute it had before the highlight.
// An attribute of 0x74 left in the page would therefore fail the comparison.
Grid withGlyph(const Grid& page, const Rect& block, uint8_t glyph) {
    return filled(page, block, [glyph](Cell c) { return makeCell(glyph, cellAttribute(c)); });
}

// The expected result of a recolour: the counterpart of withGlyph, with the glyphs kept and one
// attribute throughout the block.
Grid withAttribute(const Grid& page, const Rect& block, uint8_t attribute) {
    return filled(page, block, [attribute](Cell c) { return makeCell(cellGlyph(c), attribute); });
}

// Starting a block, even one that is then cancelled, records the covered cell over the older copy,
// while the cancel puts back only the rectangle. The kept block is thus a mix: the old copy
// everywhere except at the cell that the cancelled block covered.
TEST_F(BlockModeTest, CtrlBThenEscKeepsPageAndRectangleAndRecordsTheCoveredCell) {
    const Rect kept{45, 5, 47, 6};
    startPattern();
    markBlock(kept);
    keys({KeyCtrlC});
    moveEditCursorTo(46, 5);
    type("Q");  // the page changes under the kept rectangle
    moveEditCursorTo(46, 5);
    // Taken after the Q is typed, so the checks below compare with the changed page and not with
    // `original`.
    Grid page = area();

    keys({KeyCtrlB});
    EXPECT_TRUE(showsMarked(area(), page, {46, 5, 46, 5}));
    keys({KeyEsc});
    EXPECT_TRUE(areaIs(page));
    expectKeptBlock(kept);
    expectCursorAt(46, 5);
    // The recorded cells are indexed by their place in the edit area, not by their place in the
    // block. With the area starting at column 43, row 3, cell (46, 5) is found at [2][3]. This is
    // why a cancelled block can overwrite one cell inside an older copy.
    EXPECT_EQ(state.blockCells[5 - EditArea.top][46 - EditArea.left], at(page, 46, 5));

    // The paste of the kept rectangle now gives the Q recorded when the cancelled block covered it.
    moveEditCursorTo(60, 10);
    keys({KeyCtrlP});
    // Cell (46, 5) is one column right of the kept rectangle's left edge, so a paste at column 60
    // puts it in column 61. Column 60 gets the copy of (45, 5), which the cancelled block did not
    // touch.
    EXPECT_EQ(cell(61, 10), at(page, 46, 5));
    EXPECT_EQ(cell(60, 10), at(original, 45, 5));
}

// The rows are joined by a newline with none after the last. Glyphs above 7Fh arrive as the
// letters they show on screen, so the second row reads as accented letters and not as raw bytes.
TEST_F(BlockModeTest, CtrlCHandsTheBlocksGlyphsToTheClipboardAsText) {
    startPattern();
    markBlock({45, 5, 47, 6});
    keys({KeyEsc});
    EXPECT_EQ(host().clipboard(), "") << "a cancel copies nothing";
    markBlock({45, 5, 47, 6});
    keys({KeyCtrlC});
    // The pattern's glyphs 67h-69h and 89h-8Bh, not the highlight's colours.
    EXPECT_EQ(host().clipboard(), "ghi\nëèï");
}

// The press starts a block of one cell and the release on a block of that size cancels it. The
// earlier rectangle must come back, since the press had already replaced it with the clicked cell.
TEST_F(BlockModeTest, AClickWithoutMovingOnlyMovesTheEditCursor) {
    const Rect kept{45, 5, 47, 6};
    startPattern();
    markBlock(kept);
    keys({KeyCtrlC});

    click(60, 12);
    EXPECT_TRUE(areaIs(original));
    expectKeptBlock(kept);
    expectCursorAt(60, 12);
    type("z");  // typed, not a fill: block mode has ended
    EXPECT_EQ(cellGlyph(cell(60, 12)), 'z');
    EXPECT_EQ(cell(61, 12), at(original, 61, 12));
}

// The press moves the anchor to the clicked cell, and the release then finds a one-cell block and
// cancels. So the cursor ends at (65, 14) and not at the old anchor (50, 8), and the rectangle
// that returns is the copied one, not the abandoned {50, 8, 53, 9}.
TEST_F(BlockModeTest, AClickDuringBlockModeCancelsItOnTheClickedCell) {
    const Rect kept{45, 5, 47, 6};
    startPattern();
    markBlock(kept);
    keys({KeyCtrlC});
    markBlock({50, 8, 53, 9});

    click(65, 14);
    EXPECT_TRUE(areaIs(original));
    expectKeptBlock(kept);
    expectCursorAt(65, 14);
    EXPECT_EQ(state.modifiedCount, 0);
}

// A new press inside block mode drops the current block and starts another, but must not save the
// dropped one as the rectangle to restore. If it did, the Esc below would give back {50, 8, 53, 9}
// in place of `kept`.
TEST_F(BlockModeTest, APressInTheEditAreaReanchorsAndACancelStillGivesTheEarlierRectangle) {
    const Rect kept{45, 5, 47, 6};
    startPattern();
    markBlock(kept);
    keys({KeyCtrlC});
    markBlock({50, 8, 53, 9});
    host().moveTo(60, 12);
    host().press(pc::ButtonLeft);
    // A movement of 10 across makes the block one column wider, so it is {60, 12, 61, 12} at the
    // release. Being larger than one cell, it survives the release and needs the Esc to cancel it.
    host().moveBy(10, 0);
    host().release(pc::ButtonLeft);
    host().run();
    EXPECT_TRUE(showsMarked(area(), original, {60, 12, 61, 12}));
    expectCursorAt(61, 12);
    keys({KeyEsc});
    EXPECT_TRUE(areaIs(original));
    expectKeptBlock(kept);
    expectCursorAt(60, 12);
}

// Three movements of 10 take the right edge from column 50 to 53, and two of 5 take the bottom
// from row 5 to 7. The cursor follows the moving corner until the fill sends it back to the
// anchor.
TEST_F(BlockModeTest, DraggingRightAndDownGrowsTheBlock) {
    startPattern();
    host().moveTo(50, 5);
    host().press(pc::ButtonLeft);
    for (int i = 0; i < 3; ++i) host().moveBy(10, 0);
    for (int i = 0; i < 2; ++i) host().moveBy(0, 5);
    host().release(pc::ButtonLeft);
    host().run();
    const Rect block{50, 5, 53, 7};
    EXPECT_TRUE(showsMarked(area(), original, block));
    // The rectangle in the state follows the block while it is being marked, so it can be checked
    // here before any command has run.
    expectKeptBlock(block);
    expectCursorAt(53, 7);

    type("x");
    EXPECT_TRUE(areaIs(withGlyph(original, block, 'x')));
    expectCursorAt(50, 5);
}

// The anchor is the top-left corner and stays so: a drag can move only the bottom-right corner,
// and not past the anchor. The block therefore stays at one cell, and the release counts as a
// click.
TEST_F(BlockModeTest, DraggingUpOrLeftOfTheAnchorDoesNothing) {
    startPattern();
    host().moveTo(50, 5);
    host().press(pc::ButtonLeft);
    host().moveBy(-10, 0);
    host().moveBy(0, -5);
    host().run();
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 50, 5}));
    expectCursorAt(50, 5);
    host().release(pc::ButtonLeft);  // on a one-cell block: a cancel
    host().run();
    EXPECT_TRUE(areaIs(original));
    // Nothing was marked before this drag, so the cancel goes back to the empty rectangle of a
    // fresh start.
    expectKeptBlock({0, 0, 0, 0});
}

// The keyboard has the same limit as the drag above: a one-cell block has no row or column to give
// up, and the anchor does not move instead.
TEST_F(BlockModeTest, UpAndLeftAreRefusedOnAFreshBlock) {
    startPattern();
    moveEditCursorTo(50, 5);
    keys({KeyCtrlB, KeyUp, KeyLeft});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 50, 5}));
    expectCursorAt(50, 5);
}

// At the far corner of the edit area the block can grow no further, and the refused keys must
// leave both the rectangle and the cursor alone. Left and Up then take one column and one row off
// the moving corner.
TEST_F(BlockModeTest, RightAndDownAreRefusedOnTheWholeArea) {
    const Rect whole{EditArea.left, EditArea.top, EditArea.right, EditArea.bottom};
    startPattern();
    markBlock(whole);
    ASSERT_TRUE(showsMarked(area(), original, whole));
    keys({KeyRight, KeyDown});
    EXPECT_TRUE(showsMarked(area(), original, whole));
    expectKeptBlock(whole);
    expectCursorAt(EditArea.right, EditArea.bottom);
    keys({KeyLeft, KeyUp});  // shrinking works from there
    EXPECT_TRUE(showsMarked(area(), original, {EditArea.left, EditArea.top, EditArea.right - 1, EditArea.bottom - 1}));
}

// Two ways of filling with the selected glyph are tried while that glyph is 0: Left Shift with
// Enter, and a press on the glyph in the palette. Neither may touch the page, raise the modified
// count or end the marking.
TEST_F(BlockModeTest, GlyphZeroFillsNothingAndBlockModeGoesOn) {
    const Rect block{50, 5, 51, 6};
    startPattern();
    click(1, 3);  // selects glyph 0 in the character palette
    ASSERT_EQ(cellGlyph(state.selectedCell), 0);
    markBlock(block);
    withShift(Side::Left, KeyEnter);
    EXPECT_TRUE(showsMarked(area(), original, block));
    click(1, 3);
    EXPECT_TRUE(showsMarked(area(), original, block));
    EXPECT_EQ(state.modifiedCount, 0);
    keys({KeyDown});  // still marking, and resizable after the release
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 51, 7}));
}

struct ShiftedFillCase {
    const char* name;
    Side side;
    // The low byte is the character and the high byte the scan code, so 0x2D58 carries 58h, an X.
    // A fill takes its glyph from the low byte.
    uint16_t key;
    bool recolour;  // else the glyph below
    uint8_t glyph;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ShiftedFillCase& c, std::ostream* out) { *out << c.name; }

class BlockModeShiftedFillTest : public BlockTest, public ::testing::WithParamInterface<ShiftedFillCase> {};

// Left Shift fills with the key's character, while Right Shift ignores the character and applies
// the current attribute. Either way the whole block counts as one modification and the rectangle
// is kept.
TEST_P(BlockModeShiftedFillTest, FillsOrRecoloursTheBlock) {
    const ShiftedFillCase& p = GetParam();
    const Rect block{50, 5, 52, 7};
    startPattern();
    markBlock(block);
    withShift(p.side, p.key);
    // The current attribute is held in 16 bits, but a cell has room for 8.
    const uint8_t attr = static_cast<uint8_t>(state.currentAttr);
    EXPECT_TRUE(
        areaIs(p.recolour ? withAttribute(original, block, attr) : withGlyph(original, block, p.glyph)));
    expectCursorAt(50, 5);
    EXPECT_EQ(state.modifiedCount, 1);
    expectKeptBlock(block);
}

// The Ctrl+C rows show that a Shift key is looked at before the copy command: with Left Shift the
// block is filled with character 3, and with Right Shift it is recoloured. The last argument turns
// the name field into the test's name, which must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModeShiftedFillTest,
    ::testing::Values(ShiftedFillCase{"LeftShiftLetter", Side::Left, 0x2D58, false, 'X'},
                      ShiftedFillCase{"RightShiftLetter", Side::Right, 0x2D58, true, 0},
                      ShiftedFillCase{"LeftShiftCtrlC", Side::Left, KeyCtrlC, false, 3},
                      ShiftedFillCase{"RightShiftCtrlC", Side::Right, KeyCtrlC, true, 0}),
    [](const ::testing::TestParamInfo<ShiftedFillCase>& info) { return std::string(info.param.name); });

// The Shift keys are deliberately not let go here. Both bits must still be set in the keyboard
// flag byte afterwards, so handling the key may not clear them. The mask leaves the other bits of
// the byte out of the check.
TEST_F(BlockModeTest, BothShiftsFillGlyphsAsLeftShiftDoesAndKeepTheFlagByte) {
    const Rect block{50, 5, 52, 7};
    startPattern();
    markBlock(block);
    host().shiftDown(Side::Left);
    host().shiftDown(Side::Right);
    host().key(0x2D58);
    host().run();
    EXPECT_TRUE(areaIs(withGlyph(original, block, 'X')));
    EXPECT_EQ(host().machine().flagByte() & (FlagLeftShift | FlagRightShift),
              FlagLeftShift | FlagRightShift);
}

// Left Shift steers the glyph cursor and Right Shift the attribute cursor. Right adds 1 and Down
// adds 16, one row of the palette. The block and the edit cursor must not react, although the same
// arrows without Shift would resize the block.
TEST_F(BlockModeTest, ShiftAndArrowsMoveThePaletteCursorsNotTheBlock) {
    const Rect block{50, 5, 51, 5};
    startPattern();
    markBlock(block);
    const Cell glyphBefore = state.selectedCell;
    const uint16_t attrBefore = state.currentAttr;
    withShift(Side::Left, KeyRight);
    EXPECT_EQ(cellGlyph(state.selectedCell), cellGlyph(glyphBefore) + 1);
    withShift(Side::Right, KeyDown);
    EXPECT_EQ(state.currentAttr, attrBefore + 16);
    EXPECT_TRUE(showsMarked(area(), original, block));
    expectCursorAt(51, 5);
}

TEST_F(BlockModeTest, APressInThePalettesFillsOrRecoloursTheBlock) {
    const Rect block{50, 5, 52, 7};
    startPattern();
    markBlock(block);
    // Glyph 0 lies at column 1, row 3, and a palette row holds 16 glyphs, so column 2, row 7 gives
    // 4 * 16 + 1 = 0x41. The press both selects the glyph and fills the block with it.
    click(2, 7);  // glyph 0x41 in the character palette
    EXPECT_TRUE(areaIs(withGlyph(original, block, 0x41)));
    EXPECT_EQ(cellGlyph(state.selectedCell), 0x41);
    expectCursorAt(50, 5);
    // The press ended block mode, and no hold may outlast it, or the next block would start with
    // its size frozen.
    EXPECT_EQ(state.mouseHold, 0);

    // The page is taken again because the second command works on the result of the first: the
    // recoloured cells must still carry glyph 0x41.
    Grid page = area();
    markBlock(block);
    click(30, 4);  // attribute 0x18 in the attribute palette
    EXPECT_EQ(state.currentAttr, 0x18);
    EXPECT_TRUE(areaIs(withAttribute(page, block, 0x18)));
    expectCursorAt(50, 5);
    EXPECT_EQ(state.mouseHold, 0);
    EXPECT_EQ(state.modifiedCount, 2);
}

// A press that hits nothing sets the hold, and from then on neither the mouse movements nor the
// arrow key may resize the block. There is a single beep for the press and none for the movements
// that follow it.
TEST_F(BlockModeTest, APressOnTheTitleBeepsAndHoldsTheBlockUntilTheRelease) {
    startPattern();
    markBlock({50, 5, 51, 5});
    host().moveTo(10, 0);
    host().press(pc::ButtonLeft);
    host().moveBy(10, 0);
    host().moveBy(0, 5);
    host().run();
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(state.mouseHold, 1);
    keys({KeyRight});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 51, 5}));

    host().release(pc::ButtonLeft);
    host().run();
    EXPECT_EQ(state.mouseHold, 0);
    // The size moves again from where it was held: {50, 5, 51, 5} becomes {50, 5, 52, 6}, with
    // none of the blocked movements made up for.
    keys({KeyRight, KeyDown});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 52, 6}));
}

// These presses cause no beep, no fill and no cancel. The letter typed at the end fills the whole
// block, which shows that block mode was still on.
TEST_F(BlockModeTest, ButtonsTogetherAndTheMiddleButtonAreIgnored) {
    const Rect block{50, 5, 51, 6};
    startPattern();
    markBlock(block);
    host().press(pc::ButtonLeft | pc::ButtonRight);
    host().release(pc::ButtonLeft | pc::ButtonRight);
    host().press(pc::ButtonMiddle);
    host().release(pc::ButtonMiddle);
    host().run();
    EXPECT_TRUE(showsMarked(area(), original, block));
    EXPECT_EQ(refusals(), 0);
    EXPECT_EQ(state.modifiedCount, 0);
    type("x");
    EXPECT_TRUE(areaIs(withGlyph(original, block, 'x')));
}

struct FrameCase {
    const char* name;
    uint16_t key;
    Rect block;
    // Each entry is a column and row followed by the glyph expected there. Cells not listed must
    // stay as they were, which is how the table also checks the inside of a box.
    std::vector<std::pair<std::pair<int, int>, uint8_t>> glyphs;  // the cells that change
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class BlockModeFrameTest : public BlockTest, public ::testing::WithParamInterface<FrameCase> {};

// The frame lies on the block's own border cells, not around it, and is drawn in the current
// attribute. Unlike a fill, it leaves the cursor on the moving corner.
TEST_P(BlockModeFrameTest, DrawsOnTheBlocksOwnOutermostCells) {
    const FrameCase& p = GetParam();
    startPattern();
    markBlock(p.block);
    keys({p.key});
    Grid expected = original;
    const uint8_t attr = static_cast<uint8_t>(state.currentAttr);
    for (const auto& [where, glyph] : p.glyphs)
        at(expected, where.first, where.second) = makeCell(glyph, attr);
    EXPECT_TRUE(areaIs(expected));
    expectCursorAt(p.block.right, p.block.bottom);
    EXPECT_EQ(state.modifiedCount, 1);
}

// A block one row high becomes a plain horizontal line without corners. For the 3 by 3 box eight
// cells are listed, so the middle one, (51, 6), must be unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModeFrameTest,
    ::testing::Values(FrameCase{"SingleOnOneRow",
                                KeyF5,
                                {50, 5, 53, 5},
                                {{{50, 5}, 0xC4}, {{51, 5}, 0xC4}, {{52, 5}, 0xC4}, {{53, 5}, 0xC4}}},
                      FrameCase{"DoubleBox",
                                KeyF6,
                                {50, 5, 52, 7},
                                {{{50, 5}, 0xC9},
                                 {{51, 5}, 0xCD},
                                 {{52, 5}, 0xBB},
                                 {{50, 6}, 0xBA},
                                 {{52, 6}, 0xBA},
                                 {{50, 7}, 0xC8},
                                 {{51, 7}, 0xCD},
                                 {{52, 7}, 0xBC}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Each way out of block mode: where the cursor ends, and what F3 then gives. A command's snapshot
// is taken once the highlight is gone, so F3 after it never brings back highlighted cells.
struct EndingCase {
    const char* name;
    uint16_t key;  // 0: a click instead
    int shift;     // 0 none, 1 left, 2 right
    int clickColumn, clickRow;
    // The moving corner is the bottom-right one, at (53, 8) for the block used here.
    bool atMovingCorner;  // else at the top-left corner
    bool changesPage;
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class BlockModeEndingTest : public BlockTest, public ::testing::WithParamInterface<EndingCase> {};

// Each case ends block mode in its own way and is then judged by the same rules: the rectangle is
// kept, and the modified count and the undo snapshot appear just when the page was changed.
TEST_P(BlockModeEndingTest, LeavesTheCursorAndAnUndoOfTheTruePage) {
    const EndingCase& p = GetParam();
    const Rect block{50, 5, 53, 8};
    startPattern();
    markBlock(block);
    if (p.key == 0) {
        click(p.clickColumn, p.clickRow);
    } else if (p.shift != 0) {
        withShift(p.shift == 1 ? Side::Left : Side::Right, p.key);
    } else {
        keys({p.key});
    }
    if (p.atMovingCorner) {
        expectCursorAt(block.right, block.bottom);
    } else {
        expectCursorAt(block.left, block.top);
    }
    expectKeptBlock(block);
    EXPECT_EQ(state.modifiedCount, p.changesPage ? 1 : 0);
    EXPECT_EQ(state.undoTaken, p.changesPage);
    if (!p.changesPage) {
        EXPECT_TRUE(areaIs(original));
        return;
    }
    // Guards the undo check below, which would pass without proving anything if the command had
    // left the page as it was.
    EXPECT_FALSE(areaIs(original)) << "the command changed nothing";
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
}

// Ctrl+C is the one case that changes nothing on the page, so it takes no snapshot. F4 and the
// frames leave the cursor at the moving corner, whether chosen by key or by a click on the legend;
// the other cases return it to the top-left corner.
INSTANTIATE_TEST_SUITE_P(Cases, BlockModeEndingTest,
                         ::testing::Values(EndingCase{"CtrlC", KeyCtrlC, 0, 0, 0, false, false},
                                           EndingCase{"Fill", 0x2D78, 0, 0, 0, false, true},
                                           EndingCase{"ShiftedFill", 0x2D58, 1, 0, 0, false, true},
                                           EndingCase{"Recolour", 0x2D58, 2, 0, 0, false, true},
                                           EndingCase{"CharacterPalette", 0, 0, 2, 7, false, true},
                                           EndingCase{"AttributePalette", 0, 0, 30, 4, false, true},
                                           EndingCase{"Ins", KeyIns, 0, 0, 0, false, true},
                                           EndingCase{"Del", KeyDel, 0, 0, 0, false, true},
                                           EndingCase{"CtrlX", KeyCtrlX, 0, 0, 0, false, true},
                                           EndingCase{"PgUp", KeyPgUp, 0, 0, 0, false, true},
                                           EndingCase{"PgDn", KeyPgDn, 0, 0, 0, false, true},
                                           EndingCase{"F4", KeyF4, 0, 0, 0, true, true},
                                           EndingCase{"F5", KeyF5, 0, 0, 0, true, true},
                                           EndingCase{"F6", KeyF6, 0, 0, 0, true, true},
                                           EndingCase{"F5ByTheLegend", 0, 0, 25, 15, true, true}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

// A cancel puts back the rectangle from before block mode, here the kept one.
struct CancelCase {
    const char* name;
    bool byCtrlB;
};
void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class BlockModeCancelTest : public BlockTest, public ::testing::WithParamInterface<CancelCase> {};

// Three places must not be confused here: the cursor goes to the anchor of the cancelled block,
// (50, 8), not to its moving corner (53, 9) and not to the kept rectangle that comes back.
TEST_P(BlockModeCancelTest, LeavesTheCursorOnTheCancelledAnchor) {
    const Rect kept{45, 5, 47, 6};
    startPattern();
    markBlock(kept);
    keys({KeyCtrlC});
    markBlock({50, 8, 53, 9});
    keys({GetParam().byCtrlB ? KeyCtrlB : KeyEsc});
    EXPECT_TRUE(areaIs(original));
    expectKeptBlock(kept);
    expectCursorAt(50, 8);
    EXPECT_EQ(state.modifiedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockModeCancelTest,
                         ::testing::Values(CancelCase{"Esc", false}, CancelCase{"CtrlB", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// The block's commands call the shifts with its width, height and span.
struct ShiftCase {
    const char* name;
    uint16_t key;
    std::function<Cell(const Grid&, const Rect&, int, int)> expect;  // the cell at (c, r) afterwards
};
void PrintTo(const ShiftCase& c, std::ostream* out) { *out << c.name; }

bool inside(const Rect& b, int c, int r) {
    return c >= b.left && c <= b.right && r >= b.top && r <= b.bottom;
}

class BlockModeShiftTest : public BlockTest, public ::testing::WithParamInterface<ShiftCase> {};

// The block is 11 columns by 3 rows, so a shift that mixed up width and height would show. The
// expected page is worked out cell by cell from `original`, over the whole area, so cells that
// should not move are checked too.
TEST_P(BlockModeShiftTest, MovesTheRestOfThePageByTheBlocksSize) {
    const ShiftCase& p = GetParam();
    const Rect block{50, 5, 60, 7};
    startPattern();
    markBlock(block);
    keys({p.key});
    Grid expected;
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) at(expected, c, r) = p.expect(original, block, c, r);
    }
    EXPECT_TRUE(areaIs(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModeShiftTest,
    ::testing::Values(ShiftCase{"InsOpensColumns", KeyIns,
                                [](const Grid& g, const Rect& b, int c, int r) -> Cell {
                                    if (r < b.top || r > b.bottom || c < b.left) return at(g, c, r);
                                    // Column 61 gets what was in column 50, eleven to the left,
                                    // and columns 50 to 60 become blanks. What is pushed past the
                                    // right edge of the area is lost.
                                    return c <= b.right ? 0x0720 : at(g, c - b.width(), r);
                                }},
                      ShiftCase{"DelClosesColumns", KeyDel,
                                [](const Grid& g, const Rect& b, int c, int r) -> Cell {
                                    if (r < b.top || r > b.bottom || c < b.left) return at(g, c, r);
                                    // Column 50 takes the cell from column 61. Near the right edge
                                    // there is nothing left to fetch, so the last eleven columns
                                    // become blanks, a space in attribute 7.
                                    return c + b.width() <= EditArea.right ? at(g, c + b.width(), r) : 0x0720;
                                }},
                      ShiftCase{"PgDnOpensRows", KeyPgDn,
                                [](const Grid& g, const Rect& b, int c, int r) -> Cell {
                                    if (c < b.left || c > b.right || r < b.top) return at(g, c, r);
                                    // Only the block's columns move. Row 8 gets the old row 5, and
                                    // the three rows of the block itself are blanked.
                                    return inside(b, c, r) ? 0x0720 : at(g, c, r - b.height());
                                }},
                      ShiftCase{"PgUpClosesRows", KeyPgUp,
                                [](const Grid& g, const Rect& b, int c, int r) -> Cell {
                                    if (c < b.left || c > b.right || r < b.top) return at(g, c, r);
                                    // Row 5 takes the cell from row 8, and the last three rows of
                                    // the area, which have no row to draw from, are blanked within
                                    // the block's columns.
                                    return r + b.height() <= EditArea.bottom ? at(g, c, r + b.height()) : 0x0720;
                                }}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

}  // namespace

// Events that block mode answers without ending: the block, the page and the count stay, and the
// block still grows afterwards.
namespace {

enum class Held { None, Left, Right };
// None would come out as Right, so callers deal with None before they call this.
Side sideOf(Held shift) { return shift == Held::Left ? Side::Left : Side::Right; }

struct StayCase {
    const char* name;
    Held shift;
    std::function<void(scripted::ScriptedHost&)> act;
    int beeps;
};
void PrintTo(const StayCase& c, std::ostream* out) { *out << c.name; }

class BlockModeStayTest : public BlockTest, public ::testing::WithParamInterface<StayCase> {};

// The events may beep but must not alter the block, page, cursor, palette choices or bottom row.
// The final Down proves that the block is still live and not held, since it must grow from row 6
// to row 7.
TEST_P(BlockModeStayTest, LeavesTheBlockMarkedAndResizable) {
    const StayCase& p = GetParam();
    const Rect block{50, 5, 51, 6};
    startPattern();
    markBlock(block);
    const Cell glyphBefore = state.selectedCell;
    const uint16_t attrBefore = state.currentAttr;
    const std::string bottomRow = row(24);
    // The Shift key goes down before the case's events and up after them, so they are all seen
    // with it held.
    if (p.shift != Held::None) host().shiftDown(sideOf(p.shift));
    p.act(host());
    if (p.shift != Held::None) host().shiftUp(sideOf(p.shift));
    host().run();

    EXPECT_TRUE(showsMarked(area(), original, block));
    expectCursorAt(block.right, block.bottom);
    EXPECT_EQ(refusals(), p.beeps);
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(state.selectedCell, glyphBefore);
    EXPECT_EQ(state.currentAttr, attrBefore);
    EXPECT_EQ(row(24), bottomRow) << "no dialog opened";
    keys({KeyDown});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 51, 7}));
}

// The code is captured by value because the returned function runs later, inside the test body,
// long after this call has ended.
std::function<void(scripted::ScriptedHost&)> key(uint16_t code) {
    return [code](scripted::ScriptedHost& h) { h.key(code); };
}

std::function<void(scripted::ScriptedHost&)> clickAt(int column, int row, uint8_t buttons) {
    return [=](scripted::ScriptedHost& h) {
        h.moveTo(column, row);
        h.press(buttons);
        h.release(buttons);
    };
}

// The beep count covers the whole click, press and release together: a right click gives two, a
// shifted left click one, and both buttons at once or the middle one none. The key 0x5400 has a
// zero character byte, and with Right Shift it does not recolour.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModeStayTest,
    ::testing::Values(
        StayCase{"Home", Held::None, key(KeyHome), 0}, StayCase{"End", Held::None, key(KeyEnd), 0},
        StayCase{"F3", Held::None, key(KeyF3), 0}, StayCase{"F7", Held::None, key(KeyF7), 0},
        StayCase{"F8", Held::None, key(KeyF8), 0},
        StayCase{"LegendLineOfF7", Held::None, clickAt(25, 17, pc::ButtonLeft), 0},
        StayCase{"RightClick", Held::None, clickAt(60, 12, pc::ButtonRight), 2},
        StayCase{"ShiftedLeftClickInTheEditArea", Held::Left, clickAt(60, 12, pc::ButtonLeft), 1},
        StayCase{"ShiftedLeftClickOnAPalette", Held::Left, clickAt(2, 7, pc::ButtonLeft), 1},
        StayCase{"ShiftedRightClick", Held::Right, clickAt(60, 12, pc::ButtonRight), 2},
        StayCase{"ShiftedBothButtons", Held::Left, clickAt(60, 12, pc::ButtonLeft | pc::ButtonRight), 0},
        StayCase{"ShiftedMiddleButton", Held::Right, clickAt(60, 12, pc::ButtonMiddle), 0},
        StayCase{"ShiftedF4IsNoBlinkToggle", Held::Left, key(KeyF4), 0},
        StayCase{"ShiftedFunctionKey", Held::Right, key(0x5400), 0}),
    [](const ::testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

// Releasing the left button alone on a one-cell block cancels it, as the click tests show.
// Releasing both together must not, so the block remains and can still grow.
TEST_F(BlockModeTest, BothButtonsReleasedOnAOneCellBlockAreNoCancel) {
    startPattern();
    moveEditCursorTo(50, 5);
    keys({KeyCtrlB});
    host().press(pc::ButtonLeft | pc::ButtonRight);
    host().release(pc::ButtonLeft | pc::ButtonRight);
    host().run();
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 50, 5}));
    keys({KeyRight});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 51, 5}));
}

// Ins, Del, PgUp, PgDn and Ctrl+X stay commands with a Shift key down, which picks their layer.
struct LayerShiftCase {
    const char* name;
    Held shift;  // None here: both Shift keys
    uint16_t key;
    std::function<Cell(const Grid&, int, int)> expect;  // the cell at (c, r) after it on {50, 5, 52, 6}
};
void PrintTo(const LayerShiftCase& c, std::ostream* out) { *out << c.name; }

class BlockModeLayerShiftTest : public BlockTest, public ::testing::WithParamInterface<LayerShiftCase> {};

// Left Shift moves glyphs, Right Shift moves attributes, and both together move whole cells. A
// single F3 must bring back the full page, whichever layer was moved.
TEST_P(BlockModeLayerShiftTest, ShiftsTheLayerOfTheShiftKeys) {
    const LayerShiftCase& p = GetParam();
    const Rect block{50, 5, 52, 6};
    startPattern();
    markBlock(block);
    if (p.shift == Held::None) {
        withBothShifts(p.key);
        // The helper lets go of both keys again, so no Shift bit may be left in the flag byte.
        EXPECT_EQ(host().machine().flagByte(), 0);
    } else {
        withShift(sideOf(p.shift), p.key);
    }
    Grid expected;
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) at(expected, c, r) = p.expect(original, c, r);
    }
    EXPECT_TRUE(areaIs(expected));
    expectCursorAt(block.left, block.top);
    expectKeptBlock(block);
    EXPECT_EQ(state.modifiedCount, 1);
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModeLayerShiftTest,
    ::testing::Values(LayerShiftCase{"LeftShiftInsMovesGlyphs", Held::Left, KeyIns,
                                     [](const Grid& g, int c, int r) -> Cell {
                                         // The three opened columns, 50 to 52, keep their cells
                                         // when only the glyph layer moves, and are not blanked as
                                         // in the whole-cell insert. From column 53 on, a cell
                                         // combines the glyph from three columns to the left with
                                         // its own attribute.
                                         if (r < 5 || r > 6 || c < 53) return at(g, c, r);
                                         return makeCell(cellGlyph(at(g, c - 3, r)),
                                                         cellAttribute(at(g, c, r)));
                                     }},
                      LayerShiftCase{"RightShiftPgUpMovesAttributes", Held::Right, KeyPgUp,
                                     [](const Grid& g, int c, int r) -> Cell {
                                         if (c < 50 || c > 52 || r < 5) return at(g, c, r);
                                         // The block is two rows high, so row 5 takes the
                                         // attribute of row 7. The last two rows have none to take
                                         // and get attribute 7, while the glyphs stay in place
                                         // throughout.
                                         uint8_t attr =
                                             r + 2 <= EditArea.bottom ? cellAttribute(at(g, c, r + 2)) : 7;
                                         return makeCell(cellGlyph(at(g, c, r)), attr);
                                     }},
                      LayerShiftCase{"BothShiftsCtrlXCutsWholeCells", Held::None, KeyCtrlX,
                                     [](const Grid& g, int c, int r) -> Cell {
                                         if (r < 5 || r > 6 || c < 50) return at(g, c, r);
                                         // The cut closes the gap with whole cells: column 50
                                         // takes column 53, and the last three columns of the area
                                         // become blanks.
                                         return c + 3 <= EditArea.right ? at(g, c + 3, r) : 0x0720;
                                     }}),
    [](const ::testing::TestParamInfo<LayerShiftCase>& info) { return std::string(info.param.name); });

// Keys that fill although they look like something else.
struct KeyFillCase {
    const char* name;
    Held shift;
    uint16_t key;
    uint8_t glyph;
};
void PrintTo(const KeyFillCase& c, std::ostream* out) { *out << c.name; }

class BlockModeKeyFillTest : public BlockTest, public ::testing::WithParamInterface<KeyFillCase> {};

// What counts is the character byte of the key, not the action the key might suggest. Enter fills
// with 13, and a keypad digit fills with the digit, even with Left Shift, where an arrow would
// move the palette cursor.
TEST_P(BlockModeKeyFillTest, FillsWithTheCharacterByte) {
    const KeyFillCase& p = GetParam();
    const Rect block{50, 5, 52, 6};
    startPattern();
    markBlock(block);
    const Cell glyphBefore = state.selectedCell;
    if (p.shift == Held::None) {
        keys({p.key});
    } else {
        withShift(sideOf(p.shift), p.key);
    }
    EXPECT_TRUE(areaIs(withGlyph(original, block, p.glyph)));
    expectCursorAt(block.left, block.top);
    EXPECT_EQ(state.selectedCell, glyphBefore) << "a fill is no palette move";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockModeKeyFillTest,
                         ::testing::Values(KeyFillCase{"Enter", Held::None, KeyEnter, 13},
                                           KeyFillCase{"Space", Held::None, KeySpace, 0x20},
                                           KeyFillCase{"KeypadDigit", Held::None, KeyPadUp, '8'},
                                           KeyFillCase{"ShiftedKeypadDigit", Held::Left, KeyPadLeft, '4'}),
                         [](const ::testing::TestParamInfo<KeyFillCase>& info) {
                             return std::string(info.param.name);
                         });

// With both keys down one arrow serves both palettes: Down adds 16 to the glyph and 16 to the
// attribute, and the block stays as it is.
TEST_F(BlockModeTest, BothShiftsAndAnArrowMoveBothPaletteCursors) {
    const Rect block{50, 5, 51, 5};
    startPattern();
    markBlock(block);
    const Cell glyphBefore = state.selectedCell;
    const uint16_t attrBefore = state.currentAttr;
    withBothShifts(KeyDown);
    EXPECT_EQ(cellGlyph(state.selectedCell), cellGlyph(glyphBefore) + 16);
    EXPECT_EQ(state.currentAttr, attrBefore + 16);
    EXPECT_TRUE(showsMarked(area(), original, block));
    expectCursorAt(51, 5);
}

// A missed press holds the block's size; only a plain event or a cancel lets go of it.
TEST_F(BlockModeTest, TheHoldOfAMissedPressEndsOnlyByAPlainEventOrACancel) {
    startPattern();
    markBlock({50, 5, 51, 5});
    host().moveTo(10, 0);
    host().press(pc::ButtonLeft);
    host().run();
    ASSERT_EQ(state.mouseHold, 1);

    withShift(Side::Left, KeyRight);  // a palette move keeps the hold
    EXPECT_EQ(state.mouseHold, 1);
    // The order matters: Right Shift must be down before the button comes up, so that the release
    // is seen as a shifted event and leaves the hold in place.
    host().shiftDown(Side::Right);
    host().release(pc::ButtonLeft);  // a release with a Shift key is no plain event
    host().shiftUp(Side::Right);
    host().run();
    EXPECT_EQ(state.mouseHold, 1);
    // The button is up by now, yet the hold still counts and the arrow may not widen the block.
    keys({KeyRight});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 51, 5}));

    keys({0x3C00});  // F2 fills nothing but is a plain event
    EXPECT_EQ(state.mouseHold, 0);
    keys({KeyRight});
    EXPECT_TRUE(showsMarked(area(), original, {50, 5, 52, 5}));

    // The pointer has not moved from (10, 0), so this press misses again. The Esc must clear the
    // hold as well as the highlight.
    host().press(pc::ButtonLeft);  // missed again, then cancelled
    host().run();
    ASSERT_EQ(state.mouseHold, 1);
    keys({KeyEsc});
    EXPECT_EQ(state.mouseHold, 0);
    EXPECT_TRUE(areaIs(original));
}

// A press on the attribute palette recolours with the attribute pressed, even while an earlier
// missed press still counts as held.
TEST_F(BlockModeTest, APressOnTheAttributePaletteDuringAHoldRecoloursWithThatAttribute) {
    const Rect block{50, 5, 51, 6};
    startPattern();
    markBlock(block);
    host().moveTo(10, 0);
    host().press(pc::ButtonLeft);
    host().shiftDown(Side::Left);
    host().release(pc::ButtonLeft);
    host().shiftUp(Side::Left);
    host().run();
    ASSERT_EQ(state.mouseHold, 1);

    click(30, 4);  // attribute 0x18
    EXPECT_EQ(state.currentAttr, 0x18);
    EXPECT_TRUE(areaIs(withAttribute(original, block, 0x18)));
    EXPECT_EQ(state.mouseHold, 0);
    expectCursorAt(block.left, block.top);
}

}  // namespace

namespace {

// More cases for the frame test, under another prefix because GoogleTest needs a distinct one for
// each set on the same suite. One column gives a vertical line without corners. A single cell is
// both one row and one column, and it is treated as a column: 0xB3, not the 0xC4 of a one-row
// block.
INSTANTIATE_TEST_SUITE_P(
    Lines, BlockModeFrameTest,
    ::testing::Values(FrameCase{"DoubleOnOneColumnAtTheTop",
                                KeyF6,
                                {43, 3, 43, 5},
                                {{{43, 3}, 0xBA}, {{43, 4}, 0xBA}, {{43, 5}, 0xBA}}},
                      FrameCase{"SingleOnOneCellInTheCorner", KeyF5, {76, 20, 76, 20}, {{{76, 20}, 0xB3}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Declining the save question leaves the screen cursor on the bottom row, outside the page; a
// block must still start at the edit cursor and nothing outside the page may be marked.
TEST_F(BlockModeTest, AfterADeclinedSaveQuestionCtrlBAnchorsOnTheEditCursor) {
    startPattern();
    moveEditCursorTo(50, 8);
    keys({KeyF8});
    type("n");
    // Makes sure the cursor really is off the page, without which the rest would not test the
    // anchor at all.
    ASSERT_EQ(host().cursorRow(), 24);
    std::vector<Cell> bottom;
    for (int c = 0; c < 80; ++c) bottom.push_back(cell(c, 24));

    keys({KeyCtrlB});
    EXPECT_TRUE(showsMarked(area(), original, {50, 8, 50, 8}));
    expectCursorAt(50, 8);
    keys({KeyRight});
    EXPECT_TRUE(showsMarked(area(), original, {50, 8, 51, 8}));
    // Compared with the copy taken before Ctrl+B, so neither starting the block nor growing it may
    // highlight or redraw anything in this row.
    for (int c = 0; c < 80; ++c) EXPECT_EQ(cell(c, 24), bottom[c]) << "column " << c;
    keys({KeyEsc});
    EXPECT_TRUE(areaIs(original));
    expectCursorAt(50, 8);
}

}  // namespace

namespace {

// Without a mouse driver block mode runs on the keyboard alone.
TEST_F(BlockModeTest, WithoutAMouseKeysMarkFrameAndPasteABlock) {
    scripted::Options noMouse;
    noMouse.mouse = false;
    startOn(block_support::pageOf(original), noMouse);
    keys({KeyRight, KeyDown, KeyCtrlB, KeyRight, KeyRight, KeyDown});
    EXPECT_TRUE(showsMarked(area(), original, {44, 4, 46, 5}));
    keys({KeyCtrlC, KeyEnd});
    keys({KeyCtrlP});
    Grid expected = original;
    // The copy is three columns wide, but column 76 is the last of the area. Only its first
    // column, from column 44, fits; the rest is cut off and does not wrap to the next row.
    for (int r = 4; r <= 5; ++r) {
        at(expected, 76, r) = at(original, 44, r);
    }
    EXPECT_TRUE(areaIs(expected));
    expectCursorAt(76, 4);
}

// A save question answered with anything but Y leaves the hardware cursor on the bottom row.
// Block mode must not take that cell as its anchor, which lies outside the kept block's cells.
TEST_F(BlockModeTest, AfterTheSaveQuestionAnchorsAtTheEditCursor) {
    auto& h = startOn(testing_support::makePage('o', 0x1E, 10));
    keys({KeyRight, KeyF8});
    type("n");
    ASSERT_EQ(h.cursorRow(), 24);
    // The anchor is (44, 3), one step right of the start, and the block grows to column 45. The x
    // must fill just those two cells, with the o on either side unchanged and attribute 0x1E kept.
    keys({KeyCtrlB, KeyRight});
    type("x");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(cell(44, 3), 0x1E78);
    EXPECT_EQ(cell(45, 3), 0x1E78);
    EXPECT_EQ(cell(46, 3), 0x1E6F);
    // The fill returns the cursor to (44, 3), shown counted from 1 within the area: row 3 - 3 + 1
    // = 1 and column 44 - 43 + 1 = 2. The line also shows that the question has been replaced on
    // the bottom row.
    EXPECT_EQ(row(24, 0, 30), "File:title     Row:1  Column:2");
}

}  // namespace
