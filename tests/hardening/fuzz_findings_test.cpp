// Faults the fuzz targets found, each pinned by the shortest user action that showed it.
#include "support/editor_fixture.h"

namespace {

using testing_support::EditorTest;
using testing_support::makePage;

// Everything above the bottom row: the layout and the page being edited.
std::vector<Cell> screenAboveRow24(const scripted::ScriptedHost& h) {
    std::vector<Cell> cells;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) cells.push_back(h.cell(column, row));
    }
    return cells;
}

// The name prompt echoes what is typed on the bottom row; a line feed there (Ctrl+J, or
// Ctrl+Enter) used to scroll the whole screen up, page included.
TEST_F(EditorTest, ALineFeedAtTheNamePromptMovesNothing) {
    for (KeyCode lineFeed : {KeyCode{0x240A}, KeyCode{0x1C0A}}) {
        SCOPED_TRACE(lineFeed);
        auto& h = startOn(makePage('o', 0x1E, 10));
        std::vector<Cell> before = screenAboveRow24(h);
        keys({KeyF7, lineFeed, lineFeed});
        EXPECT_EQ(screenAboveRow24(h), before);
        EXPECT_EQ(h.cursorRow(), 24);
        keys({KeyEsc});
        EXPECT_EQ(screenAboveRow24(h), before);
        EXPECT_EQ(row(24, 0, 10), "File:title");
    }
}

// A save question answered with anything but Y leaves the hardware cursor on the bottom row.
// Block mode used to take that cell as its anchor, writing past the kept block's cells, and a
// paste went there instead of to the edit cursor.
TEST_F(EditorTest, BlockModeAfterTheSaveQuestionAnchorsAtTheEditCursor) {
    auto& h = startOn(makePage('o', 0x1E, 10));
    keys({KeyRight, KeyF8});
    type("n");
    ASSERT_EQ(h.cursorRow(), 24);
    keys({KeyCtrlB, KeyRight});
    type("x");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(cell(44, 3), 0x1E78);
    EXPECT_EQ(cell(45, 3), 0x1E78);
    EXPECT_EQ(cell(46, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 30), "File:title     Row:1  Column:2");
}

TEST_F(EditorTest, APasteAfterTheSaveQuestionGoesToTheEditCursor) {
    auto page = makePage('o', 0x1E, 10);
    testing_support::setPageCell(page, 43, 3, 'A', 0x4F);
    auto& h = startOn(page);
    keys({KeyCtrlB, KeyCtrlC, KeyDown, KeyRight, KeyF8});
    type("n");
    ASSERT_EQ(h.cursorRow(), 24);
    keys({KeyCtrlP});
    EXPECT_EQ(cell(44, 4), 0x4F41);
    EXPECT_EQ(cell(45, 4), 0x1E6F);
}

}  // namespace
