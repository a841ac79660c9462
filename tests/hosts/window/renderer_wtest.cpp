// The picture of a frame: glyph dots, the 9th-dot rule, blink, the cursor and the pointer.
#include <gtest/gtest.h>

#include <vector>

#include "expected_picture.h"
#include "hosts/window/renderer.h"

namespace {

using window::BlinkPhase;

// Each test changes a few cells of a blank frame and draws it into memory, with no window. Whole
// pictures are compared with separately built expected ones, and single dots with literal colours.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(window::loadVgaFont(window::vgaFontPath(9), &font, &error)) << error;
        // 0x0720 is a space in light grey on black. The cursor is parked in the bottom right cell,
        // away from the cells the tests look at.
        for (uint16_t& cell : frame.cells) cell = 0x0720;
        frame.cursorColumn = 79;
        frame.cursorRow = 24;
    }
    // Packs a cell as the attribute over the glyph: glyph C4h with attribute 1Eh becomes 0x1EC4.
    // Column and row are not checked, so they must lie on the screen.
    void put(int column, int row, uint8_t glyph, uint8_t attribute) {
        frame.cells[row * pc::ScreenColumns + column] = static_cast<uint16_t>(attribute << 8 | glyph);
    }
    std::vector<std::string> mismatches(int dots, BlinkPhase phase) {
        int width = window::screenWidth(dots);
        // The filler is no colour of the palette, so a pixel the renderer fails to write shows up
        // as a mismatch.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * window::ScreenHeight, 0x12345678);
        window::renderFrame(frame, font, dots, phase, pixels.data(), width);
        return windowtest::mismatchedCells({pixels.data(), width, 0, 0, 1}, font, frame, dots,
                                           {phase.blinkOn, phase.cursorOn});
    }
    // Draws the frame anew on each call, so a change to a cell or the pointer shows in the next
    // one. x and y count dots from the screen's top left corner.
    uint32_t dot(int dots, BlinkPhase phase, int x, int y) {
        int width = window::screenWidth(dots);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * window::ScreenHeight);
        window::renderFrame(frame, font, dots, phase, pixels.data(), width);
        return pixels[y * width + x];
    }
    window::VgaFont font;
    pc::Frame frame{};
};

TEST_F(RendererTest, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
    put(0, 0, 0xC4, 0x1E);  // ─ joins its neighbours
    put(1, 0, 0xDB, 0x1E);  // █ fills all nine
    put(2, 0, 0xB0, 0x1E);  // ░ is outside C0h-DFh: background in the 9th
    put(3, 0, 'A', 0x1E);
    EXPECT_TRUE(mismatches(9, {}).empty());
    // Finds the line's row in the font instead of assuming it; stopping at 15 keeps the index
    // inside the 16 rows.
    int middle = 0;
    while (middle < 15 && font.rows[0xC4][middle] == 0) ++middle;
    EXPECT_EQ(font.rows[0xC4][middle], 0xFF);
    EXPECT_EQ(dot(9, {}, 8, middle), 0xFFFFFF55u);  // ─ at its line, 9th dot
    EXPECT_EQ(dot(9, {}, 9 + 8, 0), 0xFFFFFF55u);   // █, 9th dot, top line
    // Some eighth dot of ░ must be lit, or a blue ninth dot would prove nothing about the rule.
    bool anyLit = false;
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(dot(9, {}, 18 + 8, line), 0xFF0000AAu) << line;  // ░, 9th dot: blue background
        anyLit |= dot(9, {}, 18 + 7, line) == 0xFFFFFF55u;
    }
    EXPECT_TRUE(anyLit);
    EXPECT_TRUE(mismatches(8, {}).empty());
}

TEST_F(RendererTest, BlinkingCellShowsItsBackgroundInTheOffPhase) {
    // 9Eh is the blink bit 80h over 1Eh, so the background stays blue (1) and not bright.
    put(10, 5, 0xDB, 0x9E);  // blinking yellow on blue
    EXPECT_TRUE(mismatches(9, {true, true}).empty());
    EXPECT_TRUE(mismatches(9, {false, true}).empty());
    EXPECT_EQ(dot(9, {true, true}, 10 * 9 + 3, 5 * 16 + 3), 0xFFFFFF55u);
    EXPECT_EQ(dot(9, {false, true}, 10 * 9 + 3, 5 * 16 + 3), 0xFF0000AAu);
}

TEST_F(RendererTest, CursorIsAnUnderlineOnTheLastTwoLinesWhenOn) {
    // A space has no lit dots, so yellow in this cell can come from the cursor alone.
    put(43, 3, ' ', 0x1E);
    frame.cursorColumn = 43;
    frame.cursorRow = 3;
    for (bool on : {true, false}) {
        EXPECT_TRUE(mismatches(9, {true, on}).empty()) << on;
        for (int dotX = 0; dotX < 9; ++dotX) {
            EXPECT_EQ(dot(9, {true, on}, 43 * 9 + dotX, 3 * 16 + 15), on ? 0xFFFFFF55u : 0xFF0000AAu) << dotX;
            EXPECT_EQ(dot(9, {true, on}, 43 * 9 + dotX, 3 * 16 + 14), on ? 0xFFFFFF55u : 0xFF0000AAu) << dotX;
        }
        EXPECT_EQ(dot(9, {true, on}, 43 * 9 + 4, 3 * 16 + 13), 0xFF0000AAu);
    }
}

// The colours match an exclusive or with 7 on each half of the attribute, which keeps the bright
// bit: yellow 14 becomes 9, blue 1 becomes 6.
TEST_F(RendererTest, PointerInvertsTheColoursOfItsCell) {
    put(20, 10, 0xDB, 0x1E);
    frame.pointerVisible = true;
    frame.pointerColumn = 20;
    frame.pointerRow = 10;
    EXPECT_TRUE(mismatches(9, {}).empty());
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFF5555FFu);  // yellow becomes light blue
    put(20, 10, ' ', 0x1E);
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFFAA5500u);  // blue becomes brown
    frame.pointerVisible = false;
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFF0000AAu);
}

TEST(BlinkPhase, FollowsTheVgaFrameCounter) {
    // 70 frames a second: the cursor turns every 8 frames, blink every 16.
    EXPECT_TRUE(window::blinkPhaseAt(0).blinkOn);
    EXPECT_TRUE(window::blinkPhaseAt(0).cursorOn);
    // Times are in microseconds: 120000 is frame 8.4, past the cursor's turn at 8 but before the
    // blink's at 16. 230000 is frame 16.1 and 460000 is frame 32.2.
    EXPECT_FALSE(window::blinkPhaseAt(120000).cursorOn);
    EXPECT_TRUE(window::blinkPhaseAt(120000).blinkOn);
    EXPECT_FALSE(window::blinkPhaseAt(230000).blinkOn);
    EXPECT_TRUE(window::blinkPhaseAt(460000).blinkOn);
    // Eight frames last 114285.7, rounded up so that the new phase has begun by then. Asked at
    // that very moment, the answer is the following change, at 16 frames.
    EXPECT_EQ(window::nextBlinkChange(0), 114286u);
    EXPECT_EQ(window::nextBlinkChange(114286), 228572u);
}

}  // namespace
