// Shared by the block tests: a page whose cells all differ from their neighbours in glyph and
// attribute, so that a cell moved, copied or left out by one shows, and the edit area as a grid.
#pragma once
#include <array>
#include <string>

#include "support/editor_fixture.h"

namespace block_support {

using Grid = std::array<std::array<Cell, PageColumns>, PageRows>;

// Never attribute 0x74 (the highlight) and never blinking, never glyph 0.
inline Cell patternCell(int column, int row) {
    int i = (row - EditArea.top) * PageColumns + (column - EditArea.left);
    uint8_t glyph = static_cast<uint8_t>(0x21 + i % 0xDE);
    uint8_t attribute = static_cast<uint8_t>(1 + ((row - EditArea.top) * 5 + (column - EditArea.left) * 3) % 0x6F);
    return makeCell(glyph, attribute);
}

inline Grid patternGrid() {
    Grid grid{};
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) grid[r - EditArea.top][c - EditArea.left] = patternCell(c, r);
    }
    return grid;
}

inline Cell& at(Grid& grid, int column, int row) { return grid[row - EditArea.top][column - EditArea.left]; }
inline Cell at(const Grid& grid, int column, int row) { return grid[row - EditArea.top][column - EditArea.left]; }

inline testing_support::Bytes pageOf(const Grid& grid) {
    testing_support::Bytes page = testing_support::makePage();
    for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
        for (int c = EditArea.left; c <= EditArea.right; ++c) {
            Cell cell = at(grid, c, r);
            testing_support::setPageCell(page, c, r, cellGlyph(cell), cellAttribute(cell));
        }
    }
    return page;
}

struct Rect {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class BlockTest : public testing_support::EditorTest {
protected:
    const Grid original = patternGrid();

    scripted::ScriptedHost& startPattern() { return startOn(pageOf(original)); }

    Grid area() const {
        Grid grid{};
        for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
            for (int c = EditArea.left; c <= EditArea.right; ++c) at(grid, c, r) = cell(c, r);
        }
        return grid;
    }

    // The first cell where the edit area differs from `expected`, for a readable failure.
    ::testing::AssertionResult areaIs(const Grid& expected) const {
        Grid now = area();
        for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
            for (int c = EditArea.left; c <= EditArea.right; ++c) {
                if (at(now, c, r) != at(expected, c, r)) {
                    char text[96];
                    snprintf(text, sizeof text, "cell (%d, %d) is %04X, expected %04X", c, r, at(now, c, r),
                             at(expected, c, r));
                    return ::testing::AssertionFailure() << text;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The refusal tone: beep(300, 2).
    int refusals() {
        int count = 0;
        for (const auto& tone : host().tones()) {
            if (tone.hertz == 1193182 / 300 && tone.ticks() == 2) ++count;
        }
        return count;
    }

    // Moves the edit cursor there with a plain click, as a user would.
    void moveEditCursorTo(int column, int row) { click(column, row); }

    // Leaves block mode running with `rect` marked, grown by keys from its top-left corner.
    void markBlock(const Rect& rect) {
        moveEditCursorTo(rect.left, rect.top);
        host().key(KeyCtrlB);
        for (int i = rect.left; i < rect.right; ++i) host().key(KeyRight);
        for (int i = rect.top; i < rect.bottom; ++i) host().key(KeyDown);
        host().run();
    }

    void withShift(scripted::Side side, uint16_t code) {
        host().shiftDown(side);
        host().key(code);
        host().shiftUp(side);
        host().run();
    }

    void withBothShifts(uint16_t code) {
        host().shiftDown(scripted::Side::Left);
        host().shiftDown(scripted::Side::Right);
        host().key(code);
        host().shiftUp(scripted::Side::Right);
        host().shiftUp(scripted::Side::Left);
        host().run();
    }

    void expectKeptBlock(const Rect& rect) const {
        EXPECT_EQ(state.blockLeft, rect.left);
        EXPECT_EQ(state.blockTop, rect.top);
        EXPECT_EQ(state.blockRight, rect.right);
        EXPECT_EQ(state.blockBottom, rect.bottom);
    }

    void expectCursorAt(int column, int row) {
        EXPECT_EQ(host().cursorColumn(), column);
        EXPECT_EQ(host().cursorRow(), row);
        EXPECT_EQ(state.editCol, column);
        EXPECT_EQ(state.editRow, row);
    }
};

}  // namespace block_support
