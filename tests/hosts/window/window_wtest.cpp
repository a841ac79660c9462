// The window host on SDL's dummy video driver: what it shows, read back from the renderer, and
// how it turns the mouse into the program's pointer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/expected_picture.h"
#include "hosts/window/window_host.h"
#include "window_support.h"

namespace {

using windowtest::mismatchedCells;

// Checks what the window shows and how it turns SDL events into input. The picture tests open a
// host, install an idle callback and run the demo; inside the callback they copy the frame,
// compare pixels with it, and throw ProgramEnded to get out of the run, so the assertions after it
// work on the saved copies. The event tests skip the run and pass hand-made SDL events to
// handle(), then look at what landed in an InputQueue of their own. SetUp names SDL's dummy
// drivers before a test body can open a host. The last test stands outside the fixture and starts
// the built program as a child process.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The window's picture as the font and palette say it must be, cell by cell.
    std::vector<std::string> mismatches(window::WindowHost& host, const pc::Frame& frame, int dots = 9) {
        int width, height;
        std::vector<uint32_t> pixels = host.readPixels(&width, &height);
        SDL_Rect rect = host.picture();
        // The division rounds down, so the width check that follows also proves the scale is
        // whole: 1440 / 720 gives 2, and 1450 would give 2 as well but fail against 1440.
        int scale = rect.w / pc::pixelWidth(dots);
        EXPECT_EQ(rect.w, pc::pixelWidth(dots) * scale);
        EXPECT_EQ(rect.h, pc::PixelHeight * scale);
        // Centred on black.
        EXPECT_EQ(rect.x, (width - rect.w) / 2);
        EXPECT_EQ(rect.y, (height - rect.h) / 2);
        if (rect.x > 0) {
            // This samples the left edge halfway down, which lies in the border when there is one.
            // The index works out as (height / 2) * width, the start of that row. Or-ing in the
            // alpha byte on both sides means only the colour is compared.
            EXPECT_EQ(pixels[height / 2 * width] | 0xFF000000, 0xFF000000u);
        }
        if (rect.y > 0) {
            // Index width / 2 is in row 0, so this is the middle of the top edge.
            EXPECT_EQ(pixels[width / 2] | 0xFF000000, 0xFF000000u);
        }
        // Blinking cells and the cursor look different in each phase, so the expected picture has
        // to be built for the phase the host last showed, not for one worked out here.
        pc::BlinkPhase phase = host.shownPhase();
        return mismatchedCells({pixels.data(), width, rect.x, rect.y, scale}, host.font(), frame, dots,
                               {phase.blinkOn, phase.cursorOn});
    }
    // Only builds the event; the caller pushes it or hands it to handle(). Position and relative
    // motion are independent fields, so a caller must give both consistently.
    SDL_Event motion(window::WindowHost& host, int x, int y, int xrel, int yrel) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(host.sdlWindow());
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = xrel;
        event.motion.yrel = yrel;
        return event;
    }
    windowtest::SampleFolder folder;
};

TEST_F(WindowTest, StartUpScreenShowsEachCellInFontAndPalette) {
    for (int dots : {9, 8}) {
        window::WindowHost host({dots, false});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        std::vector<std::string> wrong;
        pc::Frame frame{};
        // The callback captures locals by reference, so what it stores is still there once the
        // exception has ended the run.
        host.onIdle([&] {
            frame = pc::Machine::current().frame();
            wrong = mismatches(host, frame, dots);
            throw window::ProgramEnded{0};
        });
        windowtest::runOnDemo(host);
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(wrong.empty()) << dots << " dots, first wrong cell " << wrong.front() << " of "
                                   << wrong.size();
        // The sample page is on screen, and the program's own placing of the pointer at start-up
        // did not count as the user moving the mouse.
        std::vector<char> page(2);
        FILE* file = fopen(folder.path("DEMO.NFO").c_str(), "rb");
        ASSERT_EQ(fread(page.data(), 1, 2, file), 2u);
        fclose(file);
        // Row 3, column 43, counted from 0, is cell 283. Its high byte must match the second byte
        // of the file. The cast matters where char is signed: 0x9F would otherwise compare as -97.
        EXPECT_EQ(frame.cells[3 * 80 + 43] >> 8, static_cast<uint8_t>(page[1]));
        EXPECT_FALSE(frame.pointerVisible);
        EXPECT_GT(host.presents(), 0);
    }
}

TEST_F(WindowTest, MovingTheMouseShowsThePointerInvertedOverItsCell) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    int idles = 0;
    pc::Frame frame{};
    std::vector<std::string> wrong;
    host.onIdle([&] {
        // The first idle only queues the mouse motion and returns, so the program gets to run on
        // and take it; later idles look at the result.
        if (idles++ == 0) {
            SDL_Rect rect = host.picture();
            int scale = rect.w / 720;
            // This aims at the middle of cell 50, 10: 50 * 9 + 4 = 454 dots across and 10 * 16 + 8
            // = 168 down, times the scale, from the picture's corner.
            SDL_Event event =
                motion(host, rect.x + (50 * 9 + 4) * scale, rect.y + (10 * 16 + 8) * scale, 9, 16);
            // SDL copies the event into its queue, so the local may go out of scope.
            SDL_PushEvent(&event);
            return;
        }
        frame = pc::Machine::current().frame();
        // Waits for the pointer to appear, but the tenth idle goes on regardless, so a pointer
        // that never shows fails the checks below instead of hanging the test.
        if (!frame.pointerVisible && idles < 10) return;
        wrong = mismatches(host, frame);
        throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);
    EXPECT_TRUE(frame.pointerVisible);
    EXPECT_EQ(frame.pointerColumn, 50);
    EXPECT_EQ(frame.pointerRow, 10);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong cells, the first " << wrong.front();
}

TEST_F(WindowTest, ResizedWindowKeepsAWholeScaleCentredAndMapsTheMouseOntoIt) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::Frame frame{};
    std::vector<std::string> wrong;
    SDL_Rect rect{};
    pc::InputQueue input;
    host.onIdle([&] {
        // The host learns of the new size from the events this causes, so they are all handled
        // before picture() is read.
        SDL_SetWindowSize(host.sdlWindow(), 1500, 900);
        SDL_Event event;
        while (SDL_PollEvent(&event)) host.handle(event, input);
        rect = host.picture();
        frame = pc::Machine::current().frame();
        wrong = mismatches(host, frame);
        // Drops whatever the window events queued, so that input[0] is the first motion below.
        input.clear();
        // Two cells right (18 pixels at scale 2 is one cell) and one down.
        host.handle(motion(host, rect.x + (10 * 9) * 2, rect.y + (5 * 16) * 2, 36, 32), input);
        // At scale 2 a cell is 18 pixels wide, so 9 pixels are half a cell, or 4 of its 8 mickeys;
        // the next event takes the same way back.
        host.handle(motion(host, rect.x + (10 * 9) * 2 + 9, rect.y + (5 * 16) * 2, 9, 0), input);
        host.handle(motion(host, rect.x + (10 * 9) * 2, rect.y + (5 * 16) * 2, -9, 0), input);
        throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);
    // 1500 / 720 and 900 / 400 both round down to 2, giving 1440 x 800. The 60 and 100 pixels left
    // over are split into margins of 30 and 50.
    EXPECT_EQ(rect.w, 1440);
    EXPECT_EQ(rect.h, 800);
    EXPECT_EQ(rect.x, 30);
    EXPECT_EQ(rect.y, 50);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong cells, the first " << wrong.front();
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0].kind, pc::InputEvent::Pointer);
    // Pointer coordinates count 8 to a cell in both directions: column 10 gives 80 and row 5 gives
    // 40.
    EXPECT_EQ(input[0].x, 80);
    EXPECT_EQ(input[0].y, 40);
    EXPECT_EQ(input[0].dx, 16);  // 8 mickeys a cell across
    EXPECT_EQ(input[0].dy, 16);  // 16 a cell down
    // Half a cell's motion is kept until it adds up, so nothing is lost and nothing is made up.
    EXPECT_EQ(input[1].dx, 4);
    EXPECT_EQ(input[2].dx, -4);
}

TEST_F(WindowTest, AspectStretchesTheScreenToFourByThree) {
    for (int dots : {9, 8}) {
        window::WindowHost host({dots, true});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        SDL_Rect rect = host.picture();
        // Multiplying crosswise keeps the ratio test in whole numbers: 720 x 540 gives 2160 on
        // both sides.
        EXPECT_EQ(rect.w * 3, rect.h * 4) << dots;
        // The width must remain a whole multiple of the dots, so only the height can be stretched
        // by a fraction.
        EXPECT_EQ(rect.w % pc::pixelWidth(dots), 0) << dots;
    }
}

TEST_F(WindowTest, ACopiedBlockGoesToTheClipboardAsText) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    const uint8_t glyphs[] = {0x03, 'a', 0xDB, 0x00};  // 2 x 2
    host.copyGlyphs(glyphs, 2, 2);
    // SDL allocates this string for the caller, who must release it with SDL_free. The glyphs are
    // read row by row; rows are joined by a newline with none after the last, and glyph 0 becomes
    // a space.
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "\u2665a\n\u2588 ");
    SDL_free(text);
}

TEST_F(WindowTest, ButtonsAreReportedAsTheDriverBits) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::InputQueue input;
    // One event is reused, so the type set for the first press also holds for the second. An event
    // names just the button that changed, while each queued value is expected to hold all buttons
    // down at that moment.
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    host.handle(event, input);
    event.button.button = SDL_BUTTON_RIGHT;
    host.handle(event, input);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    host.handle(event, input);
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0].value, pc::ButtonLeft);
    EXPECT_EQ(input[1].value, pc::ButtonLeft | pc::ButtonRight);
    EXPECT_EQ(input[2].value, pc::ButtonRight);
}

TEST_F(WindowTest, ClosingTheWindowAsksTheEditorToEndFirst) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::InputQueue input;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    // The same close event is handled twice: the first time it becomes a key, the second time it
    // throws.
    host.handle(event, input);
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0].code, 0x011B);  // Esc: the editor offers to save what changed
    EXPECT_THROW(host.handle(event, input), window::ProgramEnded);
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithStatusTwo) {
    // The fixture's setenv calls last for the whole process and a child inherits them, so the
    // dummy video driver is unset here along with the displays. popen reads only standard output,
    // hence 2>&1, and the echo puts the exit status into the same text.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                          TPEDIT_BINARY_DIR + "/tpedit --window 2>&1; echo status $?";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    EXPECT_EQ(output, "tpedit: no display to open a window on (DISPLAY is not set)\nstatus 2\n");
}

}  // namespace
