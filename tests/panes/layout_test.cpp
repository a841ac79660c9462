// The legend's clicks: a left press on a legend line becomes that line's function key.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "panes/panes.h"

namespace {

// Checks that legendKey turns a left press into F3 to F8 on rows 13 to 18, columns 22 to 37, and
// passes other events and positions through. The function takes the event as its argument but
// reads the pointer from the shared state, so mouseCol and mouseRow are set before the call.
TEST(LayoutLegendKey, ALeftPressOnALegendLineBecomesItsKey) {
    const KeyCode keysByRow[6] = {KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8};
    for (int16_t row = 13; row <= 18; ++row) {
        for (int16_t col : {22, 23, 30, 36, 37}) {
            state.mouseCol = col;
            state.mouseRow = row;
            EXPECT_EQ(legendKey(KeyLeftPress), keysByRow[row - 13]) << col << ", " << row;
        }
    }
}

TEST(LayoutLegendKey, EverythingElseIsReturnedUnchanged) {
    struct Point {
        int16_t col, row;
    };
    for (Point p : {Point{21, 15}, Point{38, 15}, Point{30, 12}, Point{30, 19}, Point{-1, -1}, Point{0, 0}}) {
        state.mouseCol = p.col;
        state.mouseRow = p.row;
        EXPECT_EQ(legendKey(KeyLeftPress), KeyLeftPress) << p.col << ", " << p.row;
    }
    // Inside the legend, on the line of F5: here the event alone decides.
    state.mouseCol = 30;
    state.mouseRow = 15;
    const KeyCode others[] = {KeyRightPress, KeyLeftRelease, KeyRightRelease, 0xFFF3,
                              KeyEnter,      KeyF5,          0x1E61};
    for (KeyCode other : others) {
        EXPECT_EQ(legendKey(other), other) << std::hex << other;
    }
}

}  // namespace
