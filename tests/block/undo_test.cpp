// The one-level undo (F3) and the paste of the kept block (Ctrl+P), driven as a user does.
#include "support/block_support.h"

namespace {

using block_support::at;
using block_support::BlockTest;
using block_support::Grid;
using block_support::Rect;
using scripted::Side;

enum class Shifts { None, Left, Right, Both };

// Both shifts together mean the same as none: the whole cell.
LayerMode layerOf(Shifts shifts) {
    switch (shifts) {
        case Shifts::Left: return LayerGlyphs;
        case Shifts::Right: return LayerAttributes;
        default: return LayerWhole;
    }
}

// A cell holds its attribute in the high byte and its glyph in the low one. Source 0x4F41 onto
// target 0x1E6F gives 0x1E41 for glyphs, 0x4F6F for attributes and 0x4F41 for the whole.
void putLayer(Cell& target, Cell source, LayerMode layer) {
    switch (layer) {
        case LayerGlyphs: target = makeCell(cellGlyph(source), cellAttribute(target)); break;
        case LayerAttributes: target = makeCell(cellGlyph(target), cellAttribute(source)); break;
        case LayerWhole: target = source; break;
    }
}

// The page after pasting `block`, with its cells taken from `source`, at (c0, r0).
Grid pasted(Grid grid, const Grid& source, const Rect& block, int c0, int r0, LayerMode layer) {
    for (int r = r0; r < r0 + block.height() && r <= EditArea.bottom; ++r) {
        // Shifts in place from the right edge, since going left to right would read cells already
        // overwritten. For three columns at column 60, 76 takes 73 and so on down to 63 taking 60;
        // the old 74 to 76 drop off the row. Ten columns at column 70 shift nothing, as 66 is
        // already left of 70.
        for (int c = EditArea.right; c - block.width() >= c0; --c) {
            putLayer(at(grid, c, r), at(grid, c - block.width(), r), layer);
        }
        for (int c = c0; c < c0 + block.width() && c <= EditArea.right; ++c) {
            // Only a whole-cell paste blanks the gap; when one layer is pasted, the other layer's
            // bytes in the gap must survive.
            if (layer == LayerWhole) at(grid, c, r) = 0x0720;
        }
    }
    // The cells come from the source page, not from the shifted grid, so a paste over the block's
    // own rectangle still inserts what was copied. What passes the right or bottom edge is
    // dropped: of four rows pasted at row 19, only 19 and 20 are written.
    for (int i = 0; i < block.height() && r0 + i <= EditArea.bottom; ++i) {
        for (int j = 0; j < block.width() && c0 + j <= EditArea.right; ++j) {
            putLayer(at(grid, c0 + j, r0 + i), at(source, block.left + j, block.top + i), layer);
        }
    }
    return grid;
}

// The page after the block's cells were cut out of their rows.
Grid cut(Grid grid, const Rect& block) {
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c = block.left; c <= EditArea.right; ++c) {
            // Here left to right is the right order, as each cell reads one not yet overwritten.
            // Cutting columns 45 to 47 puts 48 into 45 and 76 into 73, and fills 74 to 76 with
            // blanks.
            at(grid, c, r) = c + block.width() <= EditArea.right ? at(grid, c + block.width(), r) : 0x0720;
        }
    }
    return grid;
}

struct PasteCase {
    const char* name;
    Rect block;
    bool cutFirst;    // Ctrl+X instead of Ctrl+C
    int column, row;  // where Ctrl+P is pressed; -1: at once, where Ctrl+C leaves the cursor
    Shifts shifts;
    int times;
};
// Without this GoogleTest would print a failing case as raw bytes.
void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

// Each case plays its keys on the editor and the same edits on a Grid through cut and pasted, then
// compares the two.
class UndoPasteTest : public BlockTest, public ::testing::WithParamInterface<PasteCase> {
protected:
    void paste(Shifts shifts) {
        switch (shifts) {
            case Shifts::None: keys({KeyCtrlP}); break;
            case Shifts::Left: withShift(Side::Left, KeyCtrlP); break;
            case Shifts::Right: withShift(Side::Right, KeyCtrlP); break;
            case Shifts::Both: withBothShifts(KeyCtrlP); break;
        }
    }
};

TEST_P(UndoPasteTest, InsertsTheKeptBlockAtTheCursor) {
    const PasteCase& p = GetParam();
    startPattern();
    // The frame cells just outside the edit area, read before any edit: a paste that ran past
    // column 76 or row 20 would change them.
    Cell frameRight[20], frameBottom[36];
    for (int r = 2; r <= 21; ++r) frameRight[r - 2] = cell(77, r);
    for (int c = 42; c <= 77; ++c) frameBottom[c - 42] = cell(c, 21);

    markBlock(p.block);
    keys({p.cutFirst ? KeyCtrlX : KeyCtrlC});
    // A cut closes up the page, but the kept block still holds the cells of the original page, so
    // that stays the source of each paste.
    Grid expected = p.cutFirst ? cut(original, p.block) : original;
    int c0 = p.column < 0 ? p.block.left : p.column;
    int r0 = p.column < 0 ? p.block.top : p.row;
    if (p.column >= 0) moveEditCursorTo(c0, r0);
    // Num Lock is on before the paste, so the flag byte of 0 checked at the end shows that it was
    // cleared.
    if (p.shifts == Shifts::Both) host().toggleLock(FlagNumLock);
    // F3 goes back one paste, not to the start: after two pastes the page must again hold the
    // first.
    Grid beforeLast = expected;
    for (int i = 0; i < p.times; ++i) {
        beforeLast = expected;
        paste(p.shifts);
        expected = pasted(expected, original, p.block, c0, r0, layerOf(p.shifts));
    }

    EXPECT_TRUE(areaIs(expected));
    // A cut is a change of its own, a copy is not: a cut and one paste make 2, a copy and two
    // pastes also 2.
    EXPECT_EQ(state.modifiedCount, (p.cutFirst ? 1 : 0) + p.times);
    expectCursorAt(c0, r0);
    expectKeptBlock(p.block);
    for (int r = 2; r <= 21; ++r) EXPECT_EQ(cell(77, r), frameRight[r - 2]) << "row " << r;
    for (int c = 42; c <= 77; ++c) EXPECT_EQ(cell(c, 21), frameBottom[c - 42]) << "column " << c;
    if (p.shifts == Shifts::Both) {
        EXPECT_EQ(host().machine().flagByte(), 0) << "Num Lock is cleared too";
    }
    EXPECT_EQ(refusals(), 0);

    keys({KeyF3});  // one paste is one undo step
    EXPECT_TRUE(areaIs(beforeLast));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoPasteTest,
    ::testing::Values(PasteCase{"CopyMoveAndPaste", {45, 5, 47, 6}, false, 60, 10, Shifts::None, 1},
                      PasteCase{"CutAndPasteElsewhere", {45, 5, 47, 6}, true, 60, 10, Shifts::None, 1},
                      PasteCase{"TwiceAtTheSameCursor", {45, 5, 47, 6}, false, 60, 10, Shifts::None, 2},
                      PasteCase{"TenWideAtColumn70", {44, 4, 53, 5}, false, 70, 12, Shifts::None, 1},
                      PasteCase{"FourHighOnRow19", {50, 5, 52, 8}, false, 60, 19, Shifts::None, 1},
                      PasteCase{"LeftShiftGlyphsOnly", {45, 5, 47, 6}, false, 60, 10, Shifts::Left, 1},
                      PasteCase{"RightShiftAttributesOnly", {45, 5, 47, 6}, false, 60, 10, Shifts::Right, 1},
                      PasteCase{"BothShiftsWholeCells", {45, 5, 47, 6}, false, 60, 10, Shifts::Both, 1},
                      PasteCase{
                          "CopyThenPasteAtOnceDuplicates", {45, 5, 47, 6}, false, -1, -1, Shifts::None, 1},
                      PasteCase{"OntoItsOwnRectangle", {45, 5, 48, 6}, false, 46, 6, Shifts::None, 1}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// Fills the block with the letter x, keeping the attributes.
Grid filledWithX(const Rect& block) {
    Grid grid = block_support::patternGrid();
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c = block.left; c <= block.right; ++c)
            at(grid, c, r) = makeCell('x', cellAttribute(at(grid, c, r)));
    }
    return grid;
}

using UndoTest = BlockTest;

TEST_F(UndoTest, F3BeforeAnySnapshotChangesNothingAndBeeps) {
    startPattern();
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(row(24, 50, 8), "        ");
}

TEST_F(UndoTest, F3PutsBackThePageFromBeforeTheFillAndTwiceIsLikeOnce) {
    const Rect block{45, 5, 47, 6};
    startPattern();
    markBlock(block);
    type("x");
    ASSERT_TRUE(areaIs(filledWithX(block)));
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
    // The fill counts 1 and each F3 one more. The second F3 restores the same snapshot again
    // rather than bringing the fill back.
    EXPECT_EQ(state.modifiedCount, 2);
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
    EXPECT_EQ(state.modifiedCount, 3);
    EXPECT_EQ(refusals(), 0);
}

TEST_F(UndoTest, F3AfterAFillAndTypingElsewhereLosesTheTypingToo) {
    startPattern();
    markBlock({45, 5, 47, 6});
    type("x");
    moveEditCursorTo(60, 12);
    type("hello");
    ASSERT_EQ(cellGlyph(cell(64, 12)), 'o');
    // Typing takes no snapshot of its own, so F3 returns to the page from before the fill.
    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
    expectCursorAt(65, 12);  // the undo does not move the cursor
}

// A save and then an undo leave the page unlike the file, so leaving still asks.
TEST_F(UndoTest, F3AfterASaveMarksThePageModified) {
    const Rect block{45, 5, 47, 6};
    startPattern();
    markBlock(block);
    type("x");
    keys({KeyF8});
    type("y");
    // The save sets the count to 0, so the 1 after F3 comes from the undo alone, and it makes Esc
    // ask.
    ASSERT_EQ(state.modifiedCount, 0);
    const auto saved = readFile("title.nfo");
    ASSERT_EQ(saved, block_support::pageOf(filledWithX(block)));

    keys({KeyF3});
    EXPECT_TRUE(areaIs(original));
    EXPECT_EQ(state.modifiedCount, 1);
    keys({KeyEsc});
    EXPECT_EQ(row(24, 0, 20), "save changes? <Y/N>:");
    type("n");
    EXPECT_TRUE(host().ended());
    // Answering n leaves the file with the fill in it, though the page had lost it.
    EXPECT_EQ(readFile("title.nfo"), saved);
}

TEST_F(UndoTest, CtrlPWithNoBlockKeptChangesNothingAndBeeps) {
    startPattern();
    moveEditCursorTo(50, 8);
    keys({KeyCtrlP});
    EXPECT_TRUE(areaIs(original));
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(row(24, 50, 8), "        ");
    EXPECT_EQ(refusals(), 1);
    expectCursorAt(50, 8);
    keys({KeyF3});  // and took no snapshot
    EXPECT_EQ(refusals(), 2);
    EXPECT_TRUE(areaIs(original));
}

TEST_F(UndoTest, AfterAFillCtrlPPastesTheCellsFromBeforeTheFill) {
    const Rect block{45, 5, 47, 6};
    startPattern();
    markBlock(block);
    type("x");
    moveEditCursorTo(60, 10);
    keys({KeyCtrlP});
    // The kept block was taken before the x went in, so the page shows the fill but the inserted
    // cells do not.
    EXPECT_TRUE(areaIs(pasted(filledWithX(block), original, block, 60, 10, LayerWhole)));
}

}  // namespace

namespace {

// Declining the save question leaves the screen cursor on the bottom row; the paste still goes to
// the edit cursor that the status line shows.
TEST_F(UndoTest, AfterADeclinedSaveQuestionCtrlPPastesAtTheEditCursor) {
    const Rect block{45, 5, 47, 6};
    startPattern();
    markBlock(block);
    keys({KeyCtrlC});
    moveEditCursorTo(60, 10);
    keys({KeyF8});
    type("n");
    ASSERT_EQ(host().cursorRow(), 24);
    keys({KeyCtrlP});
    EXPECT_TRUE(areaIs(pasted(original, original, block, 60, 10, LayerWhole)));
    expectCursorAt(60, 10);
    EXPECT_EQ(state.modifiedCount, 1);
}

// A save question answered with anything but Y leaves the hardware cursor on the bottom row;
// the paste goes to the edit cursor all the same.
TEST_F(UndoTest, APasteAfterTheSaveQuestionGoesToTheEditCursor) {
    auto page = testing_support::makePage('o', 0x1E, 10);
    testing_support::setPageCell(page, 43, 3, 'A', 0x4F);
    auto& h = startOn(page);
    // Ctrl+B and Ctrl+C without a move keep the single cell (43, 3); Down and Right then put the
    // edit cursor at (44, 4).
    keys({KeyCtrlB, KeyCtrlC, KeyDown, KeyRight, KeyF8});
    type("n");
    ASSERT_EQ(h.cursorRow(), 24);
    keys({KeyCtrlP});
    EXPECT_EQ(cell(44, 4), 0x4F41);
    EXPECT_EQ(cell(45, 4), 0x1E6F);
}

}  // namespace
