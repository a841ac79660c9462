// The window host on SDL's dummy video driver: what it shows, read back from the renderer, and
// how it turns the mouse into the program's pointer.
#include "hosts/window/window_host.h"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/state.h"
#include "support/expected_picture.h"
#include "support/window_support.h"

namespace {

using windowtest::mismatchedCells;

// The tests below share one pattern: SetUp picks the dummy drivers, the test opens a host, and,
// where the editor must run, an onIdle callback acts or samples while runOnDemo drives the
// program. Throwing ProgramEnded from the callback is how a test gets out of the run, so whatever
// it checks afterwards must be copied out first.
class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the host opens, as SDL reads these when it starts its video and audio; the
        // last argument, 1, overrides whatever the caller's environment holds.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The window's picture as the font and palette say it must be, cell by cell.
    std::vector<std::string> mismatches(window::WindowHost& host, const pc::Frame& frame, int dots = 9) {
        int width, height;
        // The pixels are read before the phase is asked further down, so that the phase is the one
        // this picture was drawn in.
        std::vector<uint32_t> pixels = host.readPixels(&width, &height);
        SDL_Rect rect = host.picture();
        // The division drops any remainder, so the two expectations after it fail when the picture
        // is not a whole multiple of the screen, for example 1450 wide instead of 1440 for a scale
        // of 2.
        int scale = rect.w / pc::pixelWidth(dots);
        EXPECT_EQ(rect.w, pc::pixelWidth(dots) * scale);
        EXPECT_EQ(rect.h, pc::PixelHeight * scale);
        // Centred on black.
        EXPECT_EQ(rect.x, (width - rect.w) / 2);
        EXPECT_EQ(rect.y, (height - rect.h) / 2);
        // A margin exists only when the window is wider than the picture. The pixel checked is the
        // leftmost one of the middle row; setting the alpha bits on it leaves only the colour to
        // compare.
        if (rect.x > 0) {
            EXPECT_EQ(pixels[height / 2 * width] | 0xFF000000, 0xFF000000u);
        }
        // The same for the margin above, at the middle of the top row.
        if (rect.y > 0) {
            EXPECT_EQ(pixels[width / 2] | 0xFF000000, 0xFF000000u);
        }
        // Blinking cells and the cursor look different in each phase, so the expected picture has
        // to be made for the phase the host showed and not for the present moment.
        pc::BlinkPhase phase = host.shownPhase();
        return mismatchedCells({pixels.data(), width, rect.x, rect.y, scale}, host.font(), frame, dots,
                               {phase.blinkOn, phase.cursorOn});
    }
    // Only builds the event: the caller either pushes it on SDL's queue, for the running host to
    // fetch, or gives it straight to handle. The position and the relative motion are independent
    // arguments, so a test can make them disagree.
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
    // GoogleTest makes a new fixture object for each test, so no test sees files that another one
    // left behind.
    windowtest::SampleFolder folder;
};

TEST_F(WindowHostTest, StartUpScreenShowsEachCellInFontAndPalette) {
    for (int dots : {9, 8}) {
        window::WindowHost host({dots, false});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        std::vector<std::string> wrong;
        pc::Frame frame{};
        // The first idle is enough here: the start-up page is drawn by then, and the callback
        // copies the frame and the list of wrong cells before it ends the run.
        host.onIdle([&] {
            frame = pc::Machine::current().frame();
            wrong = mismatches(host, frame, dots);
            throw window::ProgramEnded{0};
        });
        windowtest::runOnDemo(host);
        // The message is built only when the expectation fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(wrong.empty()) << dots << " dots, first wrong cell " << wrong.front() << " of "
                                   << wrong.size();
        // The sample page is on screen, and the program's own placing of the pointer at start-up
        // did not count as the user moving the mouse.
        std::vector<char> page(2);
        FILE* file = fopen(folder.path("DEMO.NFO").c_str(), "rb");
        ASSERT_EQ(fread(page.data(), 1, 2, file), 2u);
        fclose(file);
        // Cell 3 * 80 + 43 is row 3, column 43, where the page's first cell stands. A screen cell
        // has its attribute in the high byte, while the file stores glyph and then attribute,
        // hence page[1].
        EXPECT_EQ(frame.cells[3 * 80 + 43] >> 8, static_cast<uint8_t>(page[1]));
        EXPECT_FALSE(frame.pointerVisible);
        EXPECT_GT(host.presents(), 0);
    }
}

TEST_F(WindowHostTest, MovingTheMouseShowsThePointerInvertedOverItsCell) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    int idles = 0;
    pc::Frame frame{};
    std::vector<std::string> wrong;
    host.onIdle([&] {
        // The first idle only queues the motion and returns, since the host must go round its
        // event loop before the program can see it. Later idles look at the outcome.
        if (idles++ == 0) {
            SDL_Rect rect = host.picture();
            int scale = rect.w / 720;
            // Aims at the middle of cell (50, 10): 50 * 9 + 4 = 454 dots across and 10 * 16 + 8 =
            // 168 down, times the scale. Away from the cell's edges, rounding cannot move the
            // pointer into a neighbour.
            SDL_Event event =
                motion(host, rect.x + (50 * 9 + 4) * scale, rect.y + (10 * 16 + 8) * scale, 9, 16);
            SDL_PushEvent(&event);
            return;
        }
        frame = pc::Machine::current().frame();
        // Waits for the pointer up to the tenth idle, then goes on without it, so that a pointer
        // that never shows fails the expectations instead of hanging the test.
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

TEST_F(WindowHostTest, ResizedWindowKeepsAWholeScaleCentredAndMapsTheMouseOntoIt) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::Frame frame{};
    std::vector<std::string> wrong;
    SDL_Rect rect{};
    pc::InputQueue input;
    host.onIdle([&] {
        // 1500 x 900 holds the 720 x 400 screen twice in both directions, giving 1440 x 800. What
        // is left over, 60 and 100, is split evenly into margins of 30 and 50.
        SDL_SetWindowSize(host.sdlWindow(), 1500, 900);
        // The resize is announced through SDL's queue, so the queue is emptied into the host
        // before the picture's place is read.
        SDL_Event event;
        while (SDL_PollEvent(&event)) host.handle(event, input);
        rect = host.picture();
        frame = pc::Machine::current().frame();
        wrong = mismatches(host, frame);
        // Drops whatever the drained events produced; the test counts on exactly three entries
        // from the motions that follow.
        input.clear();
        // To cell (10, 5) from the middle, where the mouse driver starts; then one and a half
        // cells right (18 pixels at scale 2 is one cell), and half a cell back.
        host.handle(motion(host, rect.x + (10 * 9) * 2, rect.y + (5 * 16) * 2, 0, 0), input);
        host.handle(motion(host, rect.x + (10 * 9) * 2 + 27, rect.y + (5 * 16) * 2, 27, 0), input);
        host.handle(motion(host, rect.x + (10 * 9) * 2 + 18, rect.y + (5 * 16) * 2, -9, 0), input);
        throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);
    EXPECT_EQ(rect.w, 1440);
    EXPECT_EQ(rect.h, 800);
    EXPECT_EQ(rect.x, 30);
    EXPECT_EQ(rect.y, 50);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong cells, the first " << wrong.front();
    // Stops the test here if an entry is missing, because the lines below index all three.
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[0].kind, pc::InputEvent::Pointer);
    // The pointer counts 8 units to a cell: column 10 is 80 and row 5 is 40. The next motion adds
    // 27 pixels, one and a half cells, giving 92, and the last goes back half a cell to 88.
    EXPECT_EQ(input[0].x, 80);
    EXPECT_EQ(input[0].y, 40);
    // A cell's worth of mickeys for each cell boundary crossed (10 across, 5 down), none inside.
    EXPECT_EQ(input[0].dx, -300);
    // From row 12 to row 5 is 7 boundaries at 5 each, as from column 40 to column 10 is 30 at 10
    // each. The first event carries no relative motion at all, so these counts must come from the
    // change of cell and not from xrel and yrel.
    EXPECT_EQ(input[0].dy, -35);
    EXPECT_EQ(input[1].x, 92);
    EXPECT_EQ(input[1].dx, 10);
    EXPECT_EQ(input[2].x, 88);
    // Going from 92 back to 88 stays inside column 11 (88 to 95), so no boundary is crossed.
    EXPECT_EQ(input[2].dx, 0);
}

TEST_F(WindowHostTest, AspectStretchesTheScreenToFourByThree) {
    for (int dots : {9, 8}) {
        window::WindowHost host({dots, true});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        SDL_Rect rect = host.picture();
        // Multiplied crosswise to stay in whole numbers: 720 x 540 gives 2160 on both sides, and
        // so does 1920 on both for 640 x 480.
        EXPECT_EQ(rect.w * 3, rect.h * 4) << dots;
        // The width stays a whole multiple of the dots, so the stretch falls on the height alone.
        EXPECT_EQ(rect.w % pc::pixelWidth(dots), 0) << dots;
    }
}

TEST_F(WindowHostTest, ACopiedBlockGoesToTheClipboardAsText) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    // The bytes run row by row. Control codes count as their CP437 pictures, so 03h becomes the
    // heart U+2665, DBh becomes the full block U+2588 and 00h a space; the rows are joined by a
    // line feed with none after the last.
    const uint8_t glyphs[] = {0x03, 'a', 0xDB, 0x00};  // 2 x 2
    host.copyGlyphs(glyphs, 2, 2);
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "\u2665a\n\u2588 ");
    // SDL allocates the returned text, and the caller has to release it with SDL_free.
    SDL_free(text);
}

TEST_F(WindowHostTest, ButtonsAreReportedAsTheDriverBits) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::InputQueue input;
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    host.handle(event, input);
    event.button.button = SDL_BUTTON_RIGHT;
    host.handle(event, input);
    // The one event is reused, so the button must be set again too: it still holds the right one
    // from the press before.
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    host.handle(event, input);
    ASSERT_EQ(input.size(), 3u);
    // Each entry carries the set of buttons held after the event, not the button that changed:
    // left, then both, then right alone once left is let go.
    EXPECT_EQ(input[0].value, pc::ButtonLeft);
    EXPECT_EQ(input[1].value, pc::ButtonLeft | pc::ButtonRight);
    EXPECT_EQ(input[2].value, pc::ButtonRight);
}

TEST_F(WindowHostTest, ClosingTheWindowAsksTheEditorToEndFirst) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    pc::InputQueue input;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    host.handle(event, input);
    ASSERT_EQ(input.size(), 1u);
    // A BIOS key code, with scan code 01h in the high byte and character 1Bh in the low byte.
    EXPECT_EQ(input[0].code, 0x011B);  // Esc: the editor offers to save what changed
    // The same close event a second time no longer waits for the editor's answer but ends the
    // program.
    EXPECT_THROW(host.handle(event, input), window::ProgramEnded);
}

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

// F11 is the window's: it toggles full screen, where the picture keeps a whole scale, centred,
// and the editor never sees the key.
TEST_F(WindowHostTest, F11TogglesFullScreenAndTheEditorNeverSeesIt) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    std::vector<bool> fullScreen;
    std::vector<std::string> wrong;
    pc::InputQueue reachedEditor;
    int idles = 0;
    host.onIdle([&] {
        // Recorded before the key is sent, so the list holds the state at the start, after the
        // first F11 and after the second.
        fullScreen.push_back(SDL_GetWindowFlags(host.sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The counter goes up here, so the next line sees 2 on the second idle, the one spent in
        // full screen, and compares the picture there. The third idle only records the flag and
        // ends the run.
        if (idles++ == 2) throw window::ProgramEnded{0};
        if (idles == 2) wrong = mismatches(host, pc::Machine::current().frame());
        // Both press and release are offered, since a release let through alone would reach the
        // editor as well. Anything the host passes on lands in this separate queue, which must
        // stay empty.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
            host.handle(keyEvent(type, SDL_SCANCODE_F11), reachedEditor);
    });
    windowtest::runOnDemo(host);
    EXPECT_EQ(fullScreen, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(reachedEditor.empty());
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong cells in full screen, the first " << wrong.front();
}

TEST_F(WindowHostTest, TheTitleNamesTheFileAndSaysModifiedWhileChangesAreUnsaved) {
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    std::vector<std::string> titles;
    int idles = 0;
    host.onIdle([&] {
        // The title is read before the step's own keys are pushed, so each entry shows the effect
        // of the step before it.
        titles.push_back(SDL_GetWindowTitle(host.sdlWindow()));
        switch (idles++) {
            case 0: windowtest::pushKey(SDL_SCANCODE_Z, "z"); break;  // type a glyph
            case 1:                                                   // F8, and Y to the save question
                windowtest::pushKey(SDL_SCANCODE_F8);
                windowtest::pushKey(SDL_SCANCODE_Y, "y");
                break;
            default: throw window::ProgramEnded{0};
        }
    });
    windowtest::runOnDemo(host);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"DEMO - tpedit", "DEMO (modified) - tpedit", "DEMO - tpedit"}));
}

// Ctrl+Shift+V types the clipboard's text into the page as one paste: a row for each line end,
// what CP437 lacks left out, and F3 takes all of it back. Ctrl+V alone types glyph 16h.
TEST_F(WindowHostTest, CtrlShiftVPastesTheClipboardAsOneAction) {
    using windowtest::pushKeyEvent;
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    // Takes the glyphs of the page's top left corner, 3 rows of 4, into a flat list: the cell at
    // column c and row r has index (r - 3) * 4 + (c - 43).
    auto glyphs = [] {
        std::vector<int> out;
        for (int row = 3; row <= 5; ++row) {
            for (int column = 43; column <= 46; ++column)
                out.push_back(pc::Machine::current().cell(column, row) & 0xFF);
        }
        return out;
    };
    std::vector<int> before, pasted, undone;
    int cursorColumn = -1, cursorRow = -1, typedByCtrlV = -1;
    int idles = 0;
    host.onIdle([&] {
        pc::Machine& machine = pc::Machine::current();
        switch (idles++) {
            case 0:
                before = glyphs();
                // In UTF-8, C3 A9 is é, which CP437 has as 82h, and E2 82 AC is €, which it lacks.
                // The text mixes a bare line feed with a CR LF pair, and the pair must count as
                // one line end, or d would land a row too low.
                SDL_SetClipboardText("ab\nc\xc3\xa9\xe2\x82\xac\r\nd");  // "ab", "cé€", "d"
                pushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
                pushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT);
                pushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT, SDLK_v);
                pushKeyEvent(SDL_KEYUP, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT, SDLK_v);
                // Both modifiers are let go within this step, so that the F3 of the next one
                // arrives as a plain key.
                pushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_LCTRL);
                pushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL);
                break;
            case 1:
                pasted = glyphs();
                windowtest::pushKey(SDL_SCANCODE_F3);
                break;
            case 2:
                undone = glyphs();
                // The cursor's cell is noted before Ctrl+V is sent, because that is where the last
                // step looks for the glyph.
                cursorColumn = machine.cursorColumn();
                cursorRow = machine.cursorRow();
                pushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
                pushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_V, KMOD_LCTRL, SDLK_v);
                pushKeyEvent(SDL_KEYUP, SDL_SCANCODE_V, KMOD_LCTRL, SDLK_v);
                pushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL);
                break;
            default:
                typedByCtrlV = machine.cell(cursorColumn, cursorRow) & 0xFF;
                throw window::ProgramEnded{0};
        }
    });
    windowtest::runOnDemo(host);
    ASSERT_EQ(pasted.size(), 12u);
    // Starting from the old glyphs also proves that the paste leaves the other cells alone. The
    // second line begins at index 4, so c is 4 and é is 5, while index 6 keeps its old glyph
    // because € takes no cell; d is first in the third row, index 8.
    std::vector<int> expected = before;
    const std::pair<int, int> typed[] = {{0, 'a'}, {1, 'b'}, {4, 'c'}, {5, 0x82}, {8, 'd'}};
    for (auto [index, glyph] : typed) expected[index] = glyph;
    EXPECT_EQ(pasted, expected);
    EXPECT_EQ(undone, before) << "F3 takes the whole paste back";
    EXPECT_EQ(typedByCtrlV, 0x16);
}

// A file that cannot be opened gives an empty list, so a missing file fails a comparison with a
// real page instead of stopping the test.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        // An int, so that a byte of FFh is not taken for the end of the file.
        int c;
        while ((c = fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        fclose(file);
    }
    return bytes;
}

// Ended from outside, the window leaves unsaved changes beside the title file as DEMO.NFO.save,
// exactly the page on screen, and the title file as it was.
TEST_F(WindowHostTest, EndedFromOutsideItLeavesUnsavedChangesBesideTheFile) {
    struct Case {
        const char* name;
        bool typed;
        std::function<void()> end;  // run once the page shows
        // What runOnDemo must return: 128 plus the signal's number for an end by signal, as a
        // shell reports it, and 0 for a closed window. The callback's own -1 and -2 match no case,
        // so they show up as failures.
        int status;
    };
    // Two closes queued together: the first makes the editor ask about saving, the second ends the
    // program while that question is still open.
    auto pushWindowClose = [] {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&event);
        SDL_PushEvent(&event);
    };
    const Case cases[] = {
        {"closed while the save question shows", true, pushWindowClose, 0},
        {"the session asks every program to end (SDL_QUIT)", true,
         [] {
             SDL_Event event{};
             event.type = SDL_QUIT;
             SDL_PushEvent(&event);
         },
         128 + SIGTERM},
        {"SIGHUP", true, [] { raise(SIGHUP); }, 128 + SIGHUP},
        {"SIGTERM", true, [] { raise(SIGTERM); }, 128 + SIGTERM},
        {"SIGINT", true, [] { raise(SIGINT); }, 128 + SIGINT},
        {"SIGQUIT", true, [] { raise(SIGQUIT); }, 128 + SIGQUIT},
        {"closed twice without changes", false, pushWindowClose, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that a DEMO.NFO.save from an earlier one cannot pass for this
        // one's, nor spoil the last case, which expects none.
        windowtest::SampleFolder here;
        std::vector<uint8_t> original = fileBytes(here.path("DEMO.NFO"));
        window::WindowHost host;
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        std::vector<uint8_t> page;
        int idles = 0;
        host.onIdle([&] {
            pc::Machine& machine = pc::Machine::current();
            // A case with typing spends its first idle on the key alone; the page is taken on the
            // next, once the z shows in its first cell. A case without typing takes it at once.
            if (idles++ == 0 && c.typed) {
                windowtest::pushKey(SDL_SCANCODE_Z, "z");
                return;
            }
            // The page is filled just before the end is set off, so finding it filled means the
            // program came back to idle after it should have ended.
            if (!page.empty()) throw window::ProgramEnded{-1};  // the end did not end it
            if (c.typed && (machine.cell(43, 3) & 0xFF) != 'z') throw window::ProgramEnded{-2};
            // The page on screen is 18 rows of 34 cells, each written as glyph and then attribute
            // as in the title file, 1224 bytes in all.
            for (int r = 3; r <= 20; ++r) {
                for (int col = 43; col <= 76; ++col) {
                    page.push_back(static_cast<uint8_t>(machine.cell(col, r)));
                    page.push_back(static_cast<uint8_t>(machine.cell(col, r) >> 8));
                }
            }
            c.end();
        });
        EXPECT_EQ(windowtest::runOnDemo(host), c.status);
        if (c.typed) {
            EXPECT_EQ(fileBytes(here.path("DEMO.NFO.save")), page);
        } else {
            EXPECT_FALSE(std::filesystem::exists(here.path("DEMO.NFO.save")));
        }
        // Checked in every case: the changes may go only to the file beside it.
        EXPECT_EQ(fileBytes(here.path("DEMO.NFO")), original);
    }
}

// Runs the real program in a process of its own, without the fixture. The dummy driver that other
// tests put in the environment would be inherited, which is why the command takes SDL_VIDEODRIVER
// out again.
TEST(WindowHostWithoutDisplay, SaysSoInOneLineAndEndsWithStatusTwo) {
    struct Case {
        const char* environment;  // beside no DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER
        const char* said;
    };
    const Case cases[] = {
        {"", "tpedit: no display to open a window on (DISPLAY is not set)\n"},
        // No X server listens there, and SDL would go on without one.
        {"DISPLAY=:31999", "tpedit: no display to open a window on (cannot reach DISPLAY :31999)\n"},
    };
    for (const Case& c : cases) {
        // What SDL's video drivers keep through D-Bus once they are up cannot be named; our own
        // leaks are checked by the tests on the dummy driver.
        std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                              "XDG_RUNTIME_DIR=/nonexistent ASAN_OPTIONS=detect_leaks=0 " + c.environment +
                              " timeout 20 " + TPEDIT_BINARY_DIR +
                              "/tpedit --window 2>&1 | grep -v XDG_RUNTIME_DIR; echo status ${PIPESTATUS[0]}";
        // PIPESTATUS belongs to bash, while popen runs sh, so bash is called by name; entry 0 is
        // the program's status rather than that of grep. The command stands in single quotes and
        // so must contain none. Should a window open after all, timeout ends it after 20 seconds
        // and the status differs from 2.
        FILE* pipe = popen(("bash -c '" + command + "'").c_str(), "r");
        std::string output;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        EXPECT_EQ(output, std::string(c.said) + "status 2\n") << c.environment;
    }
}

}  // namespace

// The exported PNG is the window's picture of the same page, pixel for pixel: tpedit export
// beside the window host showing the page in its edit area, on SDL's dummy video driver.
namespace png_export {

namespace {

// The PNG's pixels as 0xAARRGGBB; empty when it cannot be read.
std::vector<uint32_t> readPng(const std::string& path, int* width, int* height) {
    png_image image{};
    // libpng refuses the image unless its version is filled in before the first call.
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    // Chosen between the two calls, as the first one fills in the file's own format. Bytes in the
    // order blue, green, red, alpha read as 0xAARRGGBB in a little-endian word.
    image.format = PNG_FORMAT_BGRA;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 stands for rows packed without gaps, which is how the buffer was sized. A
    // failure halfway leaves the width and height set but the list empty.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    return pixels;
}

TEST(WindowHostPngExport, EqualsTheWindowPictureOfThePage) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int dots : {9, 8}) {
        SCOPED_TRACE(std::to_string(dots) + " dots");
        windowtest::SampleFolder folder;
        std::string command =
            std::string(TPEDIT_BINARY_DIR) + "/tpedit export DEMO page.png --dots " + std::to_string(dots);
        // The command names its files without a folder and the result is read from the sample
        // folder, so this needs that folder to be the working directory.
        ASSERT_EQ(system(command.c_str()), 0);
        int pngWidth = 0, pngHeight = 0;
        std::vector<uint32_t> png = readPng(folder.path("page.png"), &pngWidth, &pngHeight);
        ASSERT_EQ(pngWidth, 34 * dots);
        ASSERT_EQ(pngHeight, 18 * 16);
        // Catches a PNG whose header was read but whose pixels were not, before the loops index
        // into it.
        ASSERT_EQ(png.size(), static_cast<size_t>(pngWidth * pngHeight));

        window::WindowHost host({dots, false});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        host.onIdle([&] {
            pc::Frame frame = pc::Machine::current().frame();
            // One row past the last, so the cursor falls outside the picture. Only this copy of
            // the frame changes, and presenting it puts it on the window.
            frame.cursorRow = pc::ScreenRows;  // the cursor stands on the page's first cell
            host.present(frame);
            // The export shows blinking cells in their visible phase.
            do {
                // Read first and then asked for its phase, so the loop ends only on a picture that
                // was itself drawn with blinking cells visible. The comma expression pauses 10 ms
                // and yields true to go round again.
                shown = host.readPixels(&width, &height);
            } while (!host.shownPhase().blinkOn && (SDL_Delay(10), true));
            throw window::ProgramEnded{0};
        });
        windowtest::runOnDemo(host);
        SDL_Rect rect = host.picture();
        int scale = rect.w / pc::pixelWidth(dots);
        ASSERT_GE(scale, 1);
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < pngHeight; ++y) {
            for (int x = 0; x < pngWidth; ++x) {
                // Maps a PNG pixel to the top left pixel of its enlarged square in the window.
                // With the page's first cell at column 43, row 3, PNG pixel (0, 0) at 9 dots lies
                // 387 dots right of the picture's corner and 48 below it, times the scale.
                int wx = rect.x + (EditArea.left * dots + x) * scale,
                    wy = rect.y + (EditArea.top * pc::GlyphRows + y) * scale;
                // The alpha bits are forced on the window's side only, so the PNG itself has to be
                // opaque to match.
                if ((shown[static_cast<size_t>(wy * width + wx)] | 0xFF000000) !=
                    png[static_cast<size_t>(y * pngWidth + x)]) {
                    // Counts every wrong pixel but keeps the place of the first alone, so a
                    // shifted picture gives one message and not up to 306 * 288 of them.
                    if (wrong++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    }
}

}  // namespace

}  // namespace png_export
