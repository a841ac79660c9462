/*
 * Starts the editor on a filled page, checks drawn cells and the cursor, then ends it with Esc.
 */
#include "support/editor_fixture.h"

namespace {

using testing_support::EditorTest;
using testing_support::makePage;

TEST_F(EditorTest, LoadsThePageAndEndsOnEsc) {
    auto page = makePage('x', 0x1E, 100);
    auto& h = startOn(page);
    EXPECT_EQ(h.rowText(0, 0, 31), "■ Pelko Title Page Editor  v2.0");
    // Attribute 0x1E in the high byte, glyph 'x' (0x78) in the low.
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
    EXPECT_EQ(h.cell(76, 20), 0x1E78);
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_FALSE(h.ended());
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(h.cell(43, 3), 0x0720);
}

}  // namespace
