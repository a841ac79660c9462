// Glyphs typed from Unicode or pasted must never be taken for mouse or shift-state codes.
#include "support/editor_fixture.h"

namespace {

using testing_support::EditorTest;
using testing_support::makePage;

TEST_F(EditorTest, GlyphsThatShareALowByteWithButtonCodesAreTyped) {
    auto& h = startOn(makePage());
    type("\xF1\xF2\xF3\xF7");  // ± ≥ ≤ ≈: low bytes of a left release, a right release, two buttons
    EXPECT_EQ(row(3, 43, 4), "±≥≤≈");
    EXPECT_EQ(h.cursorColumn(), 47);
    EXPECT_EQ(state.modifiedCount, 4);
    type("x");  // the keyboard is still read: no painting was started
    EXPECT_EQ(row(3, 43, 5), "±≥≤≈x");
}

}  // namespace
