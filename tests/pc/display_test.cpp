// The picture of a frame: glyph dots, the 9th-dot rule, blink, the cursor and the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/display.h"
#include "support/expected_picture.h"
#include "text/vgafont.h"

namespace {

using pc::BlinkPhase;

// Renders a hand-built frame of character cells and checks its dots, then the functions that tell
// when and where a picture changes. The frame starts as blanks in attribute 7 with the cursor in
// the last cell; tests put cells into it, mismatches() compares the whole rendered picture with
// the expected one, and dot() pins single dots to known colours. Both helpers render into a new
// buffer on each call, so a change to the frame shows in the next check.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(9), &font, &error)) << error;
        for (uint16_t& cell : frame.cells) cell = 0x0720;
        frame.cursorColumn = 79;
        frame.cursorRow = 24;
    }
    void put(int column, int row, uint8_t glyph, uint8_t attribute) {
        frame.cells[row * pc::ScreenColumns + column] = static_cast<uint16_t>(attribute << 8 | glyph);
    }
    std::vector<std::string> mismatches(int dots, BlinkPhase phase) {
        int width = pc::pixelWidth(dots);
        // The filler is no colour the frame uses, so a dot that renderFrame never wrote shows up
        // as a mismatch.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * pc::PixelHeight, 0x12345678);
        pc::renderFrame(frame, font, dots, phase, pixels.data(), width);
        return windowtest::mismatchedCells({pixels.data(), width, 0, 0, 1}, font, frame, dots,
                                           {phase.blinkOn, phase.cursorOn});
    }
    // x and y are dots of the whole picture: cell (column, row) begins at column * dots, row * 16.
    // Colours come back as 0xAARRGGBB, so 0xFF0000AA is blue and 0xFFFFFF55 yellow.
    uint32_t dot(int dots, BlinkPhase phase, int x, int y) {
        int width = pc::pixelWidth(dots);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * pc::PixelHeight);
        pc::renderFrame(frame, font, dots, phase, pixels.data(), width);
        return pixels[y * width + x];
    }
    pc::VgaFont font;
    pc::Frame frame{};
};

TEST_F(DisplayTest, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
    put(0, 0, 0xC4, 0x1E);  // ─ joins its neighbours
    put(1, 0, 0xDB, 0x1E);  // █ fills all nine
    put(2, 0, 0xB0, 0x1E);  // ░ is outside C0h-DFh: background in the 9th
    put(3, 0, 'A', 0x1E);
    EXPECT_TRUE(mismatches(9, {}).empty());
    int middle = 0;
    while (middle < 15 && font.rows[0xC4][middle] == 0) ++middle;
    EXPECT_EQ(font.rows[0xC4][middle], 0xFF);
    EXPECT_EQ(dot(9, {}, 8, middle), 0xFFFFFF55u);  // ─ at its line, 9th dot
    EXPECT_EQ(dot(9, {}, 9 + 8, 0), 0xFFFFFF55u);   // █, 9th dot, top line
    // The 8th dot of ░ must be lit on some line; if it never were, a blue 9th dot would not show
    // that the 8th is left unrepeated.
    bool anyLit = false;
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(dot(9, {}, 18 + 8, line), 0xFF0000AAu) << line;  // ░, 9th dot: blue background
        anyLit |= dot(9, {}, 18 + 7, line) == 0xFFFFFF55u;
    }
    EXPECT_TRUE(anyLit);
    EXPECT_TRUE(mismatches(8, {}).empty());
}

TEST_F(DisplayTest, BlinkingCellShowsItsBackgroundInTheOffPhase) {
    // 0x9E splits into the blink bit 0x80, background 1 and foreground 0xE. The blink bit does not
    // brighten the background, which stays blue.
    put(10, 5, 0xDB, 0x9E);  // blinking yellow on blue
    EXPECT_TRUE(mismatches(9, {true, true}).empty());
    EXPECT_TRUE(mismatches(9, {false, true}).empty());
    EXPECT_EQ(dot(9, {true, true}, 10 * 9 + 3, 5 * 16 + 3), 0xFFFFFF55u);
    EXPECT_EQ(dot(9, {false, true}, 10 * 9 + 3, 5 * 16 + 3), 0xFF0000AAu);
}

TEST_F(DisplayTest, CursorIsAnUnderlineOnTheLastTwoLinesWhenOn) {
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

TEST_F(DisplayTest, PointerInvertsTheColoursOfItsCell) {
    put(20, 10, 0xDB, 0x1E);
    frame.pointerVisible = true;
    frame.pointerColumn = 20;
    frame.pointerRow = 10;
    EXPECT_TRUE(mismatches(9, {}).empty());
    // The three low bits of each colour are inverted and the bright bit is kept: 0xE becomes 0x9
    // here, and 0x1 becomes 0x6 below.
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFF5555FFu);  // yellow becomes light blue
    put(20, 10, ' ', 0x1E);
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFFAA5500u);  // blue becomes brown
    frame.pointerVisible = false;
    EXPECT_EQ(dot(9, {}, 20 * 9 + 2, 10 * 16 + 2), 0xFF0000AAu);
}

TEST(DisplayBlinkPhase, FollowsTheVgaFrameCounter) {
    // 70 frames a second: the cursor turns every 8 frames, blink every 16.
    EXPECT_TRUE(pc::blinkPhaseAt(0).blinkOn);
    EXPECT_TRUE(pc::blinkPhaseAt(0).cursorOn);
    // Times are in microseconds. 120000 falls in frame 8, past the first turn of the cursor but
    // not of blink; 230000 falls in frame 16, where blink goes off, and 460000 in frame 32, where
    // it comes on again.
    EXPECT_FALSE(pc::blinkPhaseAt(120000).cursorOn);
    EXPECT_TRUE(pc::blinkPhaseAt(120000).blinkOn);
    EXPECT_FALSE(pc::blinkPhaseAt(230000).blinkOn);
    EXPECT_TRUE(pc::blinkPhaseAt(460000).blinkOn);
}

TEST_F(DisplayTest, PictureChangesByItselfOnlyWhereSomethingBlinks) {
    // With the cursor off the screen (row 25), a plain page never changes by itself.
    frame.cursorRow = 25;
    EXPECT_EQ(pc::nextPictureChange(frame, 0, true), UINT64_MAX);
    put(10, 5, 'A', 0x9E);
    // 16 frames at 70 a second last 228571.4 microseconds. The result is rounded up, because at
    // 228571 the phase would still be the old one.
    EXPECT_EQ(pc::nextPictureChange(frame, 0, true), 228572u);  // blink turns every 16 frames
    EXPECT_EQ(pc::nextPictureChange(frame, 228572, true), 457143u);
    frame.cursorColumn = 43;
    frame.cursorRow = 3;
    EXPECT_EQ(pc::nextPictureChange(frame, 0, true), 114286u);  // the cursor every 8
    EXPECT_EQ(pc::nextPictureChange(frame, 114286, true), 228572u);
    // A host whose terminal blinks the cursor itself wakes for blinking cells only.
    EXPECT_EQ(pc::nextPictureChange(frame, 0, false), 228572u);
    put(10, 5, 'A', 0x1E);
    EXPECT_EQ(pc::nextPictureChange(frame, 0, false), UINT64_MAX);
}

TEST_F(DisplayTest, BrightBackgroundTakesTheBlinkBitForTheBackground) {
    put(10, 5, 0xDB, 0x9E);
    put(11, 5, 0xB0, 0x9E);
    // Both looks are taken in the off phase. With blinking the glyph is hidden over background 1;
    // with the bright background the same bit gives 8 + 1 = 9 and the glyph stays.
    pc::CellLook blinks = pc::cellLook(frame, 5 * pc::ScreenColumns + 10, false);
    EXPECT_EQ(blinks.background, 0x1);
    EXPECT_FALSE(blinks.glyphShown);
    pc::CellLook ice = pc::cellLook(frame, 5 * pc::ScreenColumns + 10, false, pc::BlinkBit::BrightBackground);
    EXPECT_EQ(ice.foreground, 0xE);
    EXPECT_EQ(ice.background, 0x9);
    EXPECT_TRUE(ice.glyphShown);
    int width = pc::pixelWidth(9);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * pc::PixelHeight);
    pc::renderFrame(frame, font, 9, {false, false}, pixels.data(), width, pc::BlinkBit::BrightBackground);
    EXPECT_EQ(pixels[(5 * 16 + 3) * width + 10 * 9 + 3], 0xFFFFFF55u);  // the glyph, not hidden
    EXPECT_EQ(pixels[(5 * 16 + 3) * width + 11 * 9 + 8], 0xFF5555FFu);  // ░'s 9th dot: light blue
}

}  // namespace

namespace {

// A window that redraws only the cells cellLooksAlike calls different must miss no change:
// wherever it says alike, the pixels are the same; and it reports the cells that did change.
TEST_F(DisplayTest, CellsCalledAlikeHaveTheSamePixels) {
    // One step from a first picture to a second: change edits a copy of the frame, and before and
    // after are the phases the two are drawn in.
    struct Change {
        const char* what;
        void (*change)(pc::Frame&);
        BlinkPhase before, after;
        // A cell missing from this list may still be called different; that costs a redraw but
        // shows nothing wrong.
        std::vector<int> changed;  // cells that must be called different
    };
    auto at = [](int column, int row) { return row * pc::ScreenColumns + column; };
    const Change changes[] = {
        {"nothing", [](pc::Frame&) {}, {true, true}, {true, true}, {}},
        {"the cursor's phase", [](pc::Frame&) {}, {true, true}, {true, false}, {at(43, 3)}},
        {"the blink phase", [](pc::Frame&) {}, {true, true}, {false, true}, {at(10, 5)}},
        {"the cursor moves",
         [](pc::Frame& f) { f.cursorColumn = 44; }, {true, true}, {true, true}, {at(43, 3), at(44, 3)}},
        {"the pointer moves onto the page",
         [](pc::Frame& f) {
             f.pointerVisible = true;
             f.pointerColumn = 12;
             f.pointerRow = 5;
         },
         {true, true}, {true, true}, {at(12, 5)}},
        {"a glyph", [](pc::Frame& f) { f.cells[5 * 80 + 11] = 0x1E42; }, {true, true}, {true, true}, {at(11, 5)}},
        {"a background", [](pc::Frame& f) { f.cells[5 * 80 + 11] = 0x4E41; }, {true, true}, {true, true},
         {at(11, 5)}},
    };
    // The page holds one blinking cell, one steady one and the cursor, so the changes have cells
    // to act on and others to leave alone.
    put(10, 5, 'A', 0x9E);  // blinks
    put(11, 5, 'A', 0x1E);
    frame.cursorColumn = 43;
    frame.cursorRow = 3;
    int width = pc::pixelWidth(9);
    auto picture = [&](const pc::Frame& f, BlinkPhase phase) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * pc::PixelHeight);
        pc::renderFrame(f, font, 9, phase, pixels.data(), width);
        return pixels;
    };
    auto cellPixels = [&](const std::vector<uint32_t>& pixels, int cell) {
        std::vector<uint32_t> out;
        int column = cell % pc::ScreenColumns, row = cell / pc::ScreenColumns;
        for (int line = 0; line < pc::GlyphRows; ++line) {
            for (int dot = 0; dot < 9; ++dot) out.push_back(pixels[(row * 16 + line) * width + column * 9 + dot]);
        }
        return out;
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        pc::Frame after = frame;
        c.change(after);
        std::vector<uint32_t> shown = picture(frame, c.before), next = picture(after, c.after);
        for (int cell = 0; cell < pc::ScreenRows * pc::ScreenColumns; ++cell) {
            bool alike = pc::cellLooksAlike(frame, c.before, after, c.after, cell);
            if (std::find(c.changed.begin(), c.changed.end(), cell) != c.changed.end()) {
                EXPECT_FALSE(alike) << "cell " << cell;
            }
            // The check runs one way: alike has to mean equal pixels, and ASSERT ends the test at
            // the first cell that breaks this.
            if (alike) {
                ASSERT_EQ(cellPixels(shown, cell), cellPixels(next, cell)) << "cell " << cell;
            }
        }
    }
}

}  // namespace
