// Ins, Del, PgUp and PgDn in the edit area and the block-sized shifts: what moves, what fills the
// gap for each Shift-key layer, and that every cell outside the operation stays as it was.
#include <functional>

#include "support/pane_steps.h"
#include "support/editor_fixture.h"

namespace {

using pane_steps::Held;
using testing_support::Bytes;
using testing_support::EditorTest;
using testing_support::makePage;
using testing_support::setPageCell;

// Every cell differs from its neighbours in both layers, and no cell is a blank glyph or
// attribute 7, so a wrong move or a missing fill shows in either layer.
Cell original(int column, int row) {
    // The index counts cells row by row. Glyphs run from 0x21 to 0xE8 and so miss the blank 0x20;
    // attributes stay within 0x10-0x6F and so miss 7. The attribute grows by 1 for each column and
    // by 3 for each row, which tells a shift of one cell sideways from a shift of one row.
    int index = (row - EditArea.top) * PageColumns + (column - EditArea.left);
    uint8_t glyph = static_cast<uint8_t>(0x21 + index % 200);
    uint8_t attribute = static_cast<uint8_t>(0x10 + ((column - EditArea.left) + 3 * (row - EditArea.top)) % 0x60);
    return makeCell(glyph, attribute);
}

// Page and expectations both come from original(), so a test can describe each cell of the result
// by the cell it came from.
Bytes patternPage() {
    Bytes page = makePage();
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) {
            setPageCell(page, c, r, cellGlyph(original(c, r)), cellAttribute(original(c, r)));
        }
    }
    return page;
}

// The cell at (c, r) with its glyph, or its attribute, taken from (fromC, fromR).
Cell glyphFrom(int c, int r, int fromC, int fromR) {
    return makeCell(cellGlyph(original(fromC, fromR)), cellAttribute(original(c, r)));
}
Cell attrFrom(int c, int r, int fromC, int fromR) {
    return makeCell(cellGlyph(original(c, r)), cellAttribute(original(fromC, fromR)));
}
constexpr Cell Blank = 0x0720;
Cell blankGlyph(int c, int r) { return makeCell(' ', cellAttribute(original(c, r))); }
Cell blankAttr(int c, int r) { return makeCell(cellGlyph(original(c, r)), 7); }

// One key press at one cursor position, with the whole edit area it should leave. Positions, and
// the arguments of expect, are screen coordinates.
struct KeyShift {
    const char* name;
    int column, row;
    Held held;
    KeyCode key;
    std::function<Cell(int, int)> expect;  // the edit area afterwards
};

class ShiftingTest : public EditorTest {
protected:
    void moveCursorTo(int column, int row) {
        pane_steps::walkEditCursorTo(host(), column, row);
        // The shifts work at the edit cursor, so a walk that ended elsewhere would make the case
        // meaningless. A failed ASSERT returns from this helper alone.
        ASSERT_EQ(state.editCol, column);
        ASSERT_EQ(state.editRow, row);
    }

    // The Shift keys stay down, so that what the operation did to the flag byte can be seen.
    void pressWith(Held held, KeyCode key) {
        pane_steps::shifts(host(), held, true);
        host().key(key);
        host().run();
    }

    void releaseShifts() {
        // Releases both keys whichever were held, so that the next case does not begin with one
        // still down.
        pane_steps::shifts(host(), Held::Both, false);
        host().run();
    }

    void expectEditArea(const std::function<Cell(int, int)>& expect) {
        int wrong = 0;
        for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
            for (int c = EditArea.left; c <= EditArea.right; ++c) {
                if (cell(c, r) == expect(c, r)) continue;
                // A shift gone wrong can change hundreds of cells: the first 8 are printed, and
                // the check below reports the total.
                if (++wrong <= 8) {
                    ADD_FAILURE() << "cell (" << c << ", " << r << ") is 0x" << std::hex << cell(c, r)
                                  << ", expected 0x" << expect(c, r);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "cells differ";
    }
};

// With no Shift key or with both, glyph and attribute move together; the left key moves glyphs
// alone, the right one attributes alone. Ins and Del work from the cursor to column 76 of its row,
// PgUp and PgDn from the cursor's row to row 20 over the full width. In one layer the fill
// differs: Ins and Del leave the old value in the gap, so column 50 keeps its glyph after left
// Shift + Ins, while PgUp and PgDn blank the moved layer of the freed row.
const KeyShift keyShifts[] = {
    {"Ins in column 76", 76, 8, Held::None, KeyIns,
     [](int c, int r) { return c == 76 && r == 8 ? Blank : original(c, r); }},
    {"Ins in column 50", 50, 8, Held::None, KeyIns,
     [](int c, int r) {
         if (r != 8 || c < 50) return original(c, r);
         // Column 51 takes what was in 50 and column 76 what was in 75; the old cell of column 76
         // is lost.
         return c == 50 ? Blank : original(c - 1, r);
     }},
    {"Del in column 43", 43, 8, Held::None, KeyDel,
     [](int c, int r) {
         if (r != 8) return original(c, r);
         // The row closes up from the right: column 43 takes 44, column 75 takes 76, and the gap
         // opens at the row's end.
         return c == 76 ? Blank : original(c + 1, r);
     }},
    {"Del in column 76", 76, 8, Held::None, KeyDel,
     [](int c, int r) { return c == 76 && r == 8 ? Blank : original(c, r); }},
    {"left Shift + Ins in column 50", 50, 8, Held::Left, KeyIns,
     [](int c, int r) { return r == 8 && c > 50 ? glyphFrom(c, r, c - 1, r) : original(c, r); }},
    {"right Shift + Ins in column 50", 50, 8, Held::Right, KeyIns,
     [](int c, int r) { return r == 8 && c > 50 ? attrFrom(c, r, c - 1, r) : original(c, r); }},
    {"left Shift + Del in column 50", 50, 8, Held::Left, KeyDel,
     [](int c, int r) { return r == 8 && c >= 50 && c < 76 ? glyphFrom(c, r, c + 1, r) : original(c, r); }},
    {"right Shift + Del in column 50", 50, 8, Held::Right, KeyDel,
     [](int c, int r) { return r == 8 && c >= 50 && c < 76 ? attrFrom(c, r, c + 1, r) : original(c, r); }},
    {"PgDn on row 20", 60, 20, Held::None, KeyPgDn,
     [](int c, int r) { return r == 20 ? Blank : original(c, r); }},
    {"PgUp on row 20", 60, 20, Held::None, KeyPgUp,
     [](int c, int r) { return r == 20 ? Blank : original(c, r); }},
    {"PgDn on row 5", 60, 5, Held::None, KeyPgDn,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         // The row inserted at the cursor pushes the rest down: row 6 takes row 5, and the old row
         // 20 drops off the page.
         return r == 5 ? Blank : original(c, r - 1);
     }},
    {"PgUp on row 5", 60, 5, Held::None, KeyPgUp,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         return r == 20 ? Blank : original(c, r + 1);
     }},
    {"left Shift + PgUp on row 5", 60, 5, Held::Left, KeyPgUp,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         // Row 20 has no row below it to take glyphs from, so it gets spaces in its own
         // attributes. No attribute moves on any row.
         return r == 20 ? blankGlyph(c, r) : glyphFrom(c, r, c, r + 1);
     }},
    {"right Shift + PgDn on row 5", 60, 5, Held::Right, KeyPgDn,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         return r == 5 ? blankAttr(c, r) : attrFrom(c, r, c, r - 1);
     }},
    {"left Shift + PgDn on row 5", 60, 5, Held::Left, KeyPgDn,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         return r == 5 ? blankGlyph(c, r) : glyphFrom(c, r, c, r - 1);
     }},
    {"right Shift + PgUp on row 5", 60, 5, Held::Right, KeyPgUp,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         return r == 20 ? blankAttr(c, r) : attrFrom(c, r, c, r + 1);
     }},
    {"both Shift keys + Ins in column 50", 50, 8, Held::Both, KeyIns,
     [](int c, int r) {
         if (r != 8 || c < 50) return original(c, r);
         return c == 50 ? Blank : original(c - 1, r);
     }},
    {"both Shift keys + PgUp on row 5", 60, 5, Held::Both, KeyPgUp,
     [](int c, int r) {
         if (r < 5) return original(c, r);
         return r == 20 ? Blank : original(c, r + 1);
     }},
};

TEST_F(ShiftingTest, KeysShiftCellsAndRowsOfTheChosenLayer) {
    for (const KeyShift& t : keyShifts) {
        SCOPED_TRACE(t.name);
        startOn(patternPage());
        moveCursorTo(t.column, t.row);
        pressWith(t.held, t.key);
        expectEditArea(t.expect);
        EXPECT_EQ(state.editCol, t.column);
        EXPECT_EQ(state.editRow, t.row);
        EXPECT_EQ(host().cursorColumn(), t.column);
        EXPECT_EQ(host().cursorRow(), t.row);
        EXPECT_NE(state.modifiedCount, 0);
        releaseShifts();
    }
}

TEST_F(ShiftingTest, BothShiftKeysClearTheWholeFlagByte) {
    startOn(patternPage());
    host().toggleLock(FlagNumLock);
    host().toggleLock(FlagCapsLock);
    host().run();
    // 0x60 is the Num Lock and Caps Lock bits. Both have to be on beforehand, or the 0 checked
    // below would say nothing about them.
    ASSERT_EQ(shiftFlags() & 0x60, 0x60);
    moveCursorTo(50, 8);
    pressWith(Held::Both, KeyDel);
    // Both keys are still down here, so the 0 comes from the operation and not from a release.
    EXPECT_EQ(shiftFlags(), 0);
    expectEditArea([](int c, int r) {
        if (r != 8 || c < 50) return original(c, r);
        return c == 76 ? Blank : original(c + 1, r);
    });
}

TEST_F(ShiftingTest, OneShiftKeyLeavesTheFlagByte) {
    startOn(patternPage());
    host().toggleLock(FlagNumLock);
    host().run();
    pressWith(Held::Left, KeyIns);
    EXPECT_EQ(shiftFlags(), FlagNumLock | FlagLeftShift);
}

// Block mode shifts by the block's width or height; these call the operations with its arguments
// for the block of rows 5-7 by columns 50-60.
struct BlockShift {
    const char* name;
    Held held;
    // Calls the operation directly, without a key or the edit cursor; the layer still comes from
    // the flag byte.
    std::function<void()> act;
    std::function<Cell(int, int)> expect;
};

bool inBlockColumns(int c) { return c >= 50 && c <= 60; }

// The row shifts take the distance to the last column, 10 for columns 50 to 60, and then the
// number of rows. The cell shifts take the full width, 11, and work on one row a call.
const BlockShift blockShifts[] = {
    {"rows down", Held::None, [] { insertRows(50, 5, 10, 3); },
     [](int c, int r) {
         if (!inBlockColumns(c) || r < 5) return original(c, r);
         // Three rows open at row 5: row 8 takes row 5, and the old rows 18-20 are lost within
         // these columns.
         return r <= 7 ? Blank : original(c, r - 3);
     }},
    {"rows up", Held::None, [] { deleteRows(50, 5, 10, 3); },
     [](int c, int r) {
         if (!inBlockColumns(c) || r < 5) return original(c, r);
         return r >= 18 ? Blank : original(c, r + 3);
     }},
    {"cells right", Held::None,
     [] {
         for (int16_t r = 5; r <= 7; ++r) insertCells(50, r, 11, ' ', 7);
     },
     [](int c, int r) {
         if (r < 5 || r > 7 || c < 50) return original(c, r);
         return c <= 60 ? Blank : original(c - 11, r);
     }},
    {"cells left", Held::None,
     [] {
         for (int16_t r = 5; r <= 7; ++r) deleteCells(50, r, 11, ' ', 7);
     },
     [](int c, int r) {
         if (r < 5 || r > 7 || c < 50) return original(c, r);
         // Column 50 takes 61 and column 65 takes 76, which leaves the last 11 columns, 66-76, to
         // fill.
         return c >= 66 ? Blank : original(c + 11, r);
     }},
    // In one layer the cell shifts fill nothing: the gap keeps the layer's old values.
    {"glyphs right", Held::Left,
     [] {
         for (int16_t r = 5; r <= 7; ++r) insertCells(50, r, 11, ' ', 7);
     },
     [](int c, int r) {
         if (r < 5 || r > 7 || c <= 60) return original(c, r);
         return glyphFrom(c, r, c - 11, r);
     }},
    {"attributes up", Held::Right, [] { deleteRows(50, 5, 10, 3); },
     [](int c, int r) {
         if (!inBlockColumns(c) || r < 5) return original(c, r);
         // Unlike the cell shifts, the row shifts fill in one layer too: rows 18-20 keep their
         // glyphs and get attribute 7.
         return r >= 18 ? blankAttr(c, r) : attrFrom(c, r, c, r + 3);
     }},
};

TEST_F(ShiftingTest, BlockSizedShiftsKeepToTheBlockColumnsOrRows) {
    for (const BlockShift& t : blockShifts) {
        SCOPED_TRACE(t.name);
        startOn(patternPage());
        uint8_t flags = t.held == Held::Left    ? FlagLeftShift
                        : t.held == Held::Right ? FlagRightShift
                                                : 0;
        setShiftFlags(flags);  // the editor waits for input, so the flag byte is ours to set
        t.act();
        expectEditArea(t.expect);
        EXPECT_EQ(state.modifiedCount, 0);  // marking the page is the caller's
        setShiftFlags(0);
    }
}

// The Insert state is a bit of the same byte, and both Shift keys clear it with the rest.
TEST_F(ShiftingTest, BothShiftKeysClearTheInsertStateToo) {
    startOn(patternPage());
    host().setFlags(FlagInsert | FlagScrollLock, 0xFF);
    host().run();
    // 0x90 is the Insert bit, 0x80, and the Scroll Lock bit, 0x10.
    ASSERT_EQ(shiftFlags() & 0x90, 0x90);
    moveCursorTo(50, 8);
    pressWith(Held::Both, KeyIns);
    EXPECT_EQ(shiftFlags(), 0);
    expectEditArea([](int c, int r) {
        if (r != 8 || c < 50) return original(c, r);
        return c == 50 ? Blank : original(c - 1, r);
    });
    releaseShifts();
}

}  // namespace
