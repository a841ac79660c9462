// The history: every kind of action that changes the page is one step, F9 takes it back and
// Shift+F9 gives it again, the cursor on the first cell the step changed.
#include <functional>
#include <string>

#include "support/block_support.h"

namespace {

using block_support::BlockTest;
using block_support::Grid;
using block_support::Rect;
using scripted::Side;

class HistoryTest : public BlockTest {
protected:
    // The character palette's selected glyph, by a click on it.
    void choose(uint8_t glyph) { click(1 + glyph % 16, 3 + glyph / 16); }

    void stroke(int column, int row, int cellsRight) {
        host().moveTo(column, row);
        host().press(pc::ButtonRight);
        for (int i = 0; i < cellsRight; ++i) host().moveBy(10, 0);
        host().release(pc::ButtonRight);
        host().run();
    }

    void expectModified() { EXPECT_EQ(row(24, 50, 8), "modified"); }
};

TEST_F(HistoryTest, EachKindOfActionIsOneStep) {
    const Rect block{45, 5, 48, 7};
    struct Case {
        const char* name;
        std::function<void()> setup;  // before the page is taken as it was
        std::function<void()> act;
        int column, row;  // the first cell the action changed
    };
    const Case cases[] = {
        {"a typed glyph", {}, [&] { type("q"); }, 50, 8},
        {"Backspace", {}, [&] { keys({KeyBackspace}); }, 49, 8},
        {"Ins", {}, [&] { keys({KeyIns}); }, 50, 8},
        {"Del", {}, [&] { keys({KeyDel}); }, 50, 8},
        {"PgUp", {}, [&] { keys({KeyPgUp}); }, 43, 8},
        {"PgDn, the bottom row pushed off", {}, [&] { keys({KeyPgDn}); }, 43, 8},
        // The gap keeps its old glyph: the first cell changed is the next one.
        {"left Shift + Ins, glyphs only", {}, [&] { withShift(Side::Left, KeyIns); }, 51, 8},
        {"right Shift + PgDn, attributes only", {}, [&] { withShift(Side::Right, KeyPgDn); }, 43, 8},
        {"right Shift + Enter, a recolour", {}, [&] { withShift(Side::Right, KeyEnter); }, 50, 8},
        {"F4 at the cursor", {}, [&] { keys({KeyF4}); }, 50, 8},
        {"a block filled",
         {},
         [&] {
             markBlock(block);
             type("z");
         },
         45,
         5},
        {"a block framed",
         {},
         [&] {
             markBlock(block);
             keys({KeyF6});
         },
         45,
         5},
        {"a block shifted",
         {},
         [&] {
             markBlock(block);
             keys({KeyIns});
         },
         45,
         5},
        {"a block blinking",
         {},
         [&] {
             markBlock(block);
             keys({KeyF4});
         },
         45,
         5},
        {"a block cut",
         {},
         [&] {
             markBlock(block);
             keys({KeyCtrlX});
         },
         45,
         5},
        {"a kept block pasted",
         [&] {
             markBlock(block);
             keys({KeyCtrlC});
             moveEditCursorTo(60, 10);
         },
         [&] { keys({KeyCtrlP}); }, 60, 10},
        {"a host's paste of two lines",
         {},
         [&] {
             host().paste("ab\ncd");
             host().run();
         },
         50,
         8},
        {"a painting stroke", [&] { choose('#'); }, [&] { stroke(55, 12, 3); }, 55, 12},
        {"F3 after a fill",
         [&] {
             markBlock(block);
             type("z");
         },
         [&] { keys({KeyF3}); }, 45, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPattern();
        moveEditCursorTo(50, 8);
        if (c.setup) c.setup();
        const Grid before = area();
        c.act();
        const Grid after = area();
        ASSERT_FALSE(areaIs(before)) << "the action changed nothing";
        host().clearTones();
        keys({KeyF9});
        EXPECT_TRUE(areaIs(before)) << "undone";
        expectCursorAt(c.column, c.row);
        expectModified();
        keys({KeyShiftF9});
        EXPECT_TRUE(areaIs(after)) << "redone";
        expectCursorAt(c.column, c.row);
        keys({KeyF9});
        EXPECT_TRUE(areaIs(before)) << "undone again";
        EXPECT_EQ(refusals(), 0);
    }
}

TEST_F(HistoryTest, UndoWalksBackStepByStepAndRedoForward) {
    startPattern();
    moveEditCursorTo(50, 8);
    std::vector<Grid> pages{area()};
    for (const char* action : {"a", "b", "c"}) {
        type(action);
        pages.push_back(area());
    }
    keys({KeyPgDn});
    pages.push_back(area());
    for (size_t i = pages.size() - 1; i > 0; --i) {
        keys({KeyF9});
        EXPECT_TRUE(areaIs(pages[i - 1])) << "undo to page " << i - 1;
    }
    host().clearTones();
    keys({KeyF9});
    EXPECT_EQ(refusals(), 1) << "nothing left to undo";
    EXPECT_TRUE(areaIs(pages[0]));
    for (size_t i = 1; i < pages.size(); ++i) {
        keys({KeyShiftF9});
        EXPECT_TRUE(areaIs(pages[i])) << "redo to page " << i;
    }
    keys({KeyShiftF9});
    EXPECT_EQ(refusals(), 2) << "nothing left to redo";
    EXPECT_TRUE(areaIs(pages.back()));
}

TEST_F(HistoryTest, ANewActionAfterAnUndoDropsTheStepsAhead) {
    startPattern();
    moveEditCursorTo(50, 8);
    type("ab");
    keys({KeyF9});
    type("x");  // typed where the cursor went: on the b's cell
    const Grid typed = area();
    EXPECT_EQ(cellGlyph(cell(51, 8)), 'x');
    host().clearTones();
    keys({KeyShiftF9});
    EXPECT_EQ(refusals(), 1);
    EXPECT_TRUE(areaIs(typed));
    keys({KeyF9, KeyF9});
    EXPECT_EQ(cellGlyph(cell(50, 8)), cellGlyph(original[8 - 3][50 - 43])) << "back to the page as loaded";
    EXPECT_TRUE(areaIs(original));
}

// Each paste is a step of its own, whatever takes its first keys: a line break that only moves
// the cursor, the help screen that the first key closes, F7's name prompt that the first line
// answers. F3, and one undo, take back what the paste typed on the page, and no more.
TEST_F(HistoryTest, EachPasteIsAStepOfItsOwnWhateverTakesItsFirstKeys) {
    Grid other;
    for (auto& row : other) row.fill(makeCell('o', 0x2F));
    struct Case {
        const char* name;
        std::function<void()> before;  // after the first paste
        const char* paste;
        bool loadsOther;  // the page before the paste's typing is other.nfo's
        int column, row;  // where the undo leaves the cursor
    };
    const Case cases[] = {
        {"a line break first", [&] { moveEditCursorTo(50, 12); }, "\ncd", false, 43, 13},
        {"the help's closing key first", [&] { keys({KeyF1}); }, "xcd", false, 52, 8},
        {"a name at F7's prompt first",
         [&] {
             keys({KeyF7});
             type("n");  // the save question: the first paste is not kept
         },
         "other\rcd", true, 52, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPattern();
        writeFile("other.nfo", block_support::pageOf(other));
        moveEditCursorTo(50, 8);
        host().paste("ab");
        host().run();
        const Grid afterFirst = area();
        c.before();
        host().paste(c.paste);
        host().run();
        const Grid& beforeSecond = c.loadsOther ? other : afterFirst;
        const Grid pasted = area();
        ASSERT_FALSE(areaIs(beforeSecond));
        keys({KeyF3});
        EXPECT_TRUE(areaIs(beforeSecond)) << "F3: only the second paste taken back";
        keys({KeyF9});
        ASSERT_TRUE(areaIs(pasted)) << "F3 undone";
        keys({KeyF9});
        EXPECT_TRUE(areaIs(beforeSecond)) << "only the second paste taken back";
        expectCursorAt(c.column, c.row);
    }
}

// F3 keeps its own one-level snapshot: an undo of the history after it leaves F3's page alone.
TEST_F(HistoryTest, F3AndTheHistoryKeepTheirOwnSteps) {
    startPattern();
    markBlock({45, 5, 48, 7});
    type("z");
    const Grid filled = area();
    moveEditCursorTo(60, 10);
    type("y");
    keys({KeyF9});  // the y taken back
    EXPECT_TRUE(areaIs(filled));
    keys({KeyF3});  // F3 still puts back the page from before the fill
    EXPECT_TRUE(areaIs(original));
    keys({KeyF9});  // and the history takes F3 back
    EXPECT_TRUE(areaIs(filled));
}

// An undo is a change: after a save it marks the page modified, and leaving asks again.
TEST_F(HistoryTest, AnUndoAfterASaveIsAChange) {
    startPattern();
    type("q");
    keys({KeyF8});
    type("y");
    EXPECT_EQ(state.modifiedCount, 0);
    keys({KeyF9});
    expectModified();
    keys({KeyEsc});
    EXPECT_EQ(row(24, 0, 20), "save changes? <Y/N>:");
}

// The count of changes is 16 bits: past its top it stays there, or the 65536th change since a
// save would read as none and leaving would throw the page away unasked.
TEST_F(HistoryTest, TheCountOfChangesNeverWrapsToNone) {
    startPattern();
    type("q");
    state.modifiedCount = 0xFFFF;
    type("r");
    expectModified();
    keys({KeyEsc});
    EXPECT_EQ(row(24, 0, 20), "save changes? <Y/N>:");
}

// A glyph typed over the same glyph in the same attribute changes nothing: no step to undo.
TEST_F(HistoryTest, AnActionThatChangesNothingIsNoStep) {
    startPattern();
    moveEditCursorTo(50, 8);
    type("q");
    const Grid typed = area();
    moveEditCursorTo(50, 8);
    type("q");
    EXPECT_TRUE(areaIs(typed));
    keys({KeyF9});
    EXPECT_TRUE(areaIs(original)) << "the one undo takes back the first q";
}

// The history belongs to the page: another one loaded has none.
TEST_F(HistoryTest, ALoadedPageStartsWithoutHistory) {
    startPattern();
    writeFile("other.nfo", testing_support::makePage('o', 0x2F));
    type("q");
    keys({KeyF7});
    type("n");
    type("other\r");
    host().clearTones();
    keys({KeyF9});
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(cell(43, 3), 0x2F6F);
}

// The ring keeps the last HistorySteps steps: the oldest goes when it is full. F4 toggles the
// blink at the cursor and steps right, so that every step changes a cell.
TEST_F(HistoryTest, TheOldestStepGoesWhenTheHistoryIsFull) {
    startPattern();
    keys({KeyF4, KeyF4});
    const Grid afterTwo = area();
    for (int i = 0; i < HistorySteps; ++i) host().key(KeyF4);
    host().run();
    const Grid last = area();
    for (int i = 0; i < HistorySteps; ++i) host().key(KeyF9);
    host().run();
    EXPECT_TRUE(areaIs(afterTwo));
    host().clearTones();
    keys({KeyF9});
    EXPECT_EQ(refusals(), 1) << "the first two steps are gone";
    for (int i = 0; i < HistorySteps; ++i) host().key(KeyShiftF9);
    host().run();
    EXPECT_TRUE(areaIs(last));
}

}  // namespace
