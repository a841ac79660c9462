// The layout's rectangles.
#include "core/state.h"

#include <gtest/gtest.h>

namespace {

TEST(StateTest, RectsAreInclusiveOnAllFourSides) {
    struct Case {
        int16_t col, row;
        int16_t expected;
    };
    const Rect editArea{43, 3, 76, 20};
    // All four corners belong to the rectangle and one step past any side does not: column 76 is
    // in and 77 out, row 20 is in and 21 out.
    const Case cases[] = {{43, 3, 1}, {76, 20, 1}, {76, 3, 1},  {43, 20, 1}, {60, 10, 1}, {42, 3, 0},
                          {43, 2, 0}, {77, 20, 0}, {76, 21, 0}, {43, 21, 0}, {-1, -1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(editArea.contains(c.col, c.row), c.expected != 0) << c.col << ", " << c.row;
    }
    // Inclusive bounds make these 16 by 16 and 16 by 8 cells.
    const Rect charGrid{1, 3, 16, 18}, attrGrid{22, 3, 37, 10};
    EXPECT_TRUE(charGrid.contains(1, 3));
    EXPECT_TRUE(charGrid.contains(16, 18));
    EXPECT_FALSE(charGrid.contains(17, 18));
    EXPECT_TRUE(attrGrid.contains(22, 10));
    EXPECT_FALSE(attrGrid.contains(37, 11));
}

}  // namespace
