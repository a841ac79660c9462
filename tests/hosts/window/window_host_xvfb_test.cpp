// The window host in a real X server: keys typed as X keycodes through XTEST reach the editor
// with left and right Shift told apart, and the screen the X server holds shows the editor.
// Then tpedit --window as a user runs it, on an X server of its own that can be taken away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/window_host.h"
#include "support/expected_picture.h"
#include "support/window_support.h"
#include "xsession.h"

namespace {

using Clock = std::chrono::steady_clock;
using windowtest::XKey;

struct Step {
    const char* name;
    XKey shift, arrow;
    int attrRowChange, charRowChange;
};

const Step steps[] = {
    {"right Shift + Down", XKey::RightShift, XKey::Down, +1, 0},
    {"right Shift + Up", XKey::RightShift, XKey::Up, -1, 0},
    {"left Shift + Down", XKey::LeftShift, XKey::Down, 0, +1},
    {"left Shift + Up", XKey::LeftShift, XKey::Up, 0, -1},
};

// The editor on the sample page in a window on the X server, and a connection of the test's own
// to the server that types and moves the pointer as a user would.
class WindowHostOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        unsetenv("SDL_VIDEODRIVER");
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        ASSERT_TRUE(x.open());
        xWindow = windowtest::XSession::windowOf(host.sdlWindow());
        ASSERT_NE(xWindow, 0u);
    }
    // Asks for the keyboard focus until the window has it; true once it has.
    bool focused() {
        if (SDL_GetKeyboardFocus() == host.sdlWindow()) return true;
        x.focus(xWindow);
        return false;
    }

    windowtest::SampleFolder folder;
    window::WindowHost host;
    windowtest::XSession x;
    unsigned long xWindow = 0;
};

TEST_F(WindowHostOnX, ShiftKeysAreToldApartAndTheScreenShowsTheTitleRow) {
    struct Seen {
        int attrRow, charRow;
    };
    std::vector<Seen> seen;
    size_t step = 0;
    bool sent = false, focused = false;
    Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    std::vector<std::string> wrongTitle;
    uint8_t flagsAtEnd = 0xFF;
    Clock::time_point warped{};
    int warpX = -1, warpY = -1;
    bool pointerShownAfterWarp = true;

    host.onIdle([&] {
        if (Clock::now() > giveUp) throw window::ProgramEnded{1};
        if (!focused) {
            focused = this->focused();
            if (!focused) return;
            seen.push_back({state.attrRow, state.charRow});
        }
        if (step < std::size(steps)) {
            if (!sent) {
                x.key(steps[step].shift, true);
                x.key(steps[step].arrow, true);
                x.key(steps[step].arrow, false);
                x.key(steps[step].shift, false);
                x.flush();
                sent = true;
                giveUp = Clock::now() + std::chrono::seconds(3);
                return;
            }
            // Done when the Shift key's release has reached the flag byte.
            if (pc::Machine::current().flagByte() & (FlagLeftShift | FlagRightShift)) return;
            if (state.attrRow == seen.back().attrRow && state.charRow == seen.back().charRow) return;
            seen.push_back({state.attrRow, state.charRow});
            ++step;
            sent = false;
            return;
        }
        // The program moves the pointer (INT 33h function 4): the system pointer follows, and the
        // motion that the warp makes in X is not taken for the user's.
        if (warped == Clock::time_point{}) {
            pc::Machine::current().mouseSetPosition(60 * 8, 10 * 8);
            warped = Clock::now();
            return;
        }
        if (Clock::now() - warped < std::chrono::milliseconds(300)) return;
        SDL_GetMouseState(&warpX, &warpY);
        pointerShownAfterWarp = pc::Machine::current().frame().pointerVisible;
        flagsAtEnd = pc::Machine::current().flagByte();
        int width, height;
        SDL_GetWindowSize(host.sdlWindow(), &width, &height);
        std::vector<uint32_t> shot = x.screenshot(xWindow, width, height);
        ASSERT_FALSE(shot.empty());
        SDL_Rect rect = host.picture();
        pc::BlinkPhase phase = host.shownPhase();
        wrongTitle = windowtest::mismatchedCells({shot.data(), width, rect.x, rect.y, rect.w / 720},
                                                 host.font(), pc::Machine::current().frame(), 9,
                                                 {phase.blinkOn, phase.cursorOn}, 0, 0);
        throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);

    ASSERT_TRUE(focused) << "the window never got the keyboard focus";
    ASSERT_EQ(seen.size(), std::size(steps) + 1) << "no change after " << steps[seen.size() - 1].name;
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(seen[i + 1].attrRow - seen[i].attrRow, steps[i].attrRowChange) << steps[i].name;
        EXPECT_EQ(seen[i + 1].charRow - seen[i].charRow, steps[i].charRowChange) << steps[i].name;
    }
    EXPECT_EQ(flagsAtEnd & 0x0F, 0);
    SDL_Rect rect = host.picture();
    EXPECT_EQ(warpX, rect.x + 60 * 9 * rect.w / 720);
    EXPECT_EQ(warpY, rect.y + 10 * 16 * rect.h / 400);
    EXPECT_FALSE(pointerShownAfterWarp);
    EXPECT_TRUE(wrongTitle.empty()) << wrongTitle.size() << " wrong cells in the title row, the first "
                                    << wrongTitle.front();
}

// However many cells a fast move crosses, X gives it as one motion; the block's moving corner
// and the brush still end on the pointer's cell and stay there while the button is held.
TEST_F(WindowHostOnX, AFastMoveTakesTheCornerAndTheBrushToThePointersCell) {
    struct Gesture {
        const char* name;
        int button;  // X's: 1 left, 3 right
        int fromColumn, fromRow, toColumn, toRow;
    };
    // The stroke first: a block stays marked after its drag, waiting for a command.
    const Gesture gestures[] = {{"a right stroke", 3, 63, 3, 75, 9}, {"a left drag", 1, 45, 10, 57, 16}};
    struct Seen {
        int cursorColumn = -1, cursorRow = -1;
        uint16_t cellThere = 0, brush = 0;
    };
    Seen seen[std::size(gestures)];
    size_t gesture = 0;
    int phase = 0;
    bool focused = false;
    Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    auto moveTo = [&](int column, int row) {
        SDL_Rect rect = host.picture();
        x.pointerTo(xWindow, rect.x + (column * 9 + 4) * rect.w / 720,
                    rect.y + (row * 16 + 8) * rect.h / 400);
        x.flush();
    };
    auto pointerOn = [](int column, int row) {
        pc::Machine& m = pc::Machine::current();
        return m.pointerX() / pc::UnitsPerCell == column && m.pointerY() / pc::UnitsPerCell == row;
    };

    host.onIdle([&] {
        if (Clock::now() > giveUp) throw window::ProgramEnded{1};
        if (!focused) {
            focused = this->focused();
            return;
        }
        if (gesture == std::size(gestures)) throw window::ProgramEnded{0};
        const Gesture& g = gestures[gesture];
        pc::Machine& m = pc::Machine::current();
        switch (phase) {
            case 0: moveTo(g.fromColumn, g.fromRow); break;
            case 1:
                if (!pointerOn(g.fromColumn, g.fromRow)) return;
                x.button(g.button, true);
                x.flush();
                break;
            case 2:
                if (m.buttons() == 0) return;
                moveTo(g.toColumn, g.toRow);
                break;
            case 3:
                // Held still there: what the editor shows once it has taken the whole move.
                if (!pointerOn(g.toColumn, g.toRow)) return;
                seen[gesture] = {m.cursorColumn(), m.cursorRow(), m.cell(g.toColumn, g.toRow),
                                 static_cast<uint16_t>((state.selectedCell & 0xFF) | state.currentAttr << 8)};
                x.button(g.button, false);
                x.flush();
                break;
            default:
                if (m.buttons() != 0) return;
                ++gesture;
                phase = 0;
                giveUp = Clock::now() + std::chrono::seconds(5);
                return;
        }
        ++phase;
    });
    windowtest::runOnDemo(host);

    ASSERT_TRUE(focused) << "the window never got the keyboard focus";
    ASSERT_EQ(gesture, std::size(gestures))
        << "stuck at " << gestures[std::min(gesture, std::size(gestures) - 1)].name << ", step " << phase;
    for (size_t i = 0; i < std::size(gestures); ++i) {
        SCOPED_TRACE(gestures[i].name);
        EXPECT_EQ(seen[i].cursorColumn, gestures[i].toColumn);
        EXPECT_EQ(seen[i].cursorRow, gestures[i].toRow);
    }
    EXPECT_EQ(seen[0].cellThere, seen[0].brush) << "the brush painted the pointer's cell";
}

namespace fs = std::filesystem;

// Waits up to ten seconds for `done`.
bool eventually(const std::function<bool()>& done) {
    for (auto giveUp = Clock::now() + std::chrono::seconds(10); Clock::now() < giveUp;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// An X server of our own on a display it picks, and tpedit --window DEMO in a fresh folder on it.
class WindowOnItsOwnServer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tpedit-xend-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::copy_file(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", folder_ / "DEMO.NFO");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"},
                        pipeFds[1]);
        close(pipeFds[1]);
        // The display's number and a line end, once the server takes connections.
        std::string number;
        for (char c; number.find('\n') == std::string::npos && read(pipeFds[0], &c, 1) == 1;) number += c;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty() || number.back() != '\n') << "Xvfb did not start";
        number.pop_back();
        display_ = ":" + number;
    }
    void TearDown() override {
        for (pid_t* pid : {&tpedit_, &server_}) {
            if (*pid <= 0) continue;
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // The program with its own process group, in the folder; the child keeps `keep` open.
    pid_t spawn(const std::vector<std::string>& argv, int keep = -1) {
        pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            int err = open((folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(err, STDERR_FILENO);
            for (int fd = 3; fd < 256; ++fd) {
                if (fd != keep) close(fd);
            }
            if (chdir(folder_.c_str()) != 0) _exit(126);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    // Starts tpedit on DEMO and types z into the page's first cell, waiting until the window's
    // title says the page is modified.
    void startAndType() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string display = "DISPLAY=" + display_;
        tpedit_ = spawn({"env", "-u", "SDL_VIDEODRIVER", display, std::string(TPEDIT_BINARY_DIR) + "/tpedit",
                         "--window", "DEMO"});
        std::unique_ptr<windowtest::XSession> session;
        ASSERT_TRUE(eventually([&] {
            session = std::make_unique<windowtest::XSession>(display_.c_str());
            return session->open();
        })) << "cannot reach the X server at " << display_;
        windowtest::XSession& x = *session;
        unsigned long window = 0;
        ASSERT_TRUE(eventually([&] {
            return (window = x.namedWindow()) != 0 && x.nameOf(window) == "DEMO - tpedit";
        })) << "no tpedit window; it said: "
            << said();
        bool typed = eventually([&] {
            x.focus(window);
            x.typeKeysym('z');  // the X keysym of z is its character
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return x.nameOf(window) == "DEMO (modified) - tpedit";
        });
        ASSERT_TRUE(typed) << "the key did not reach the page";
    }

    // tpedit's end as a shell reports it: the exit status, or 128 + the signal; -1 if it runs on.
    int ended() {
        int status = 0;
        bool gone = eventually([&] { return waitpid(tpedit_, &status, WNOHANG) == tpedit_; });
        if (!gone) return -1;
        tpedit_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string said() const {
        std::ifstream in(folder_ / "stderr");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> bytes(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
    std::string display_;
    pid_t server_ = 0, tpedit_ = 0;
};

// The X server goes away, or a signal ends tpedit: the unsaved page goes beside the title file,
// which stays as it was, and tpedit says where.
TEST_F(WindowOnItsOwnServer, UnsavedChangesGoBesideTheFileWhateverEndsIt) {
    struct Case {
        const char* what;
        int signal;  // to tpedit; 0: the X server is killed
        int status;
    };
    const Case cases[] = {
        {"SIGQUIT", SIGQUIT, 128 + SIGQUIT}, {"SIGINT", SIGINT, 128 + SIGINT},
        {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"the X server killed", 0, 129},  // last: the server is gone
    };
    std::vector<uint8_t> original = bytes("DEMO.NFO");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder_ / "DEMO.NFO.save");
        fs::remove(folder_ / "stderr");
        ASSERT_NO_FATAL_FAILURE(startAndType());
        if (c.signal != 0) {
            ASSERT_EQ(kill(tpedit_, c.signal), 0);
        } else {
            ASSERT_EQ(kill(server_, SIGTERM), 0);
            waitpid(server_, nullptr, 0);
            server_ = 0;
        }
        EXPECT_EQ(ended(), c.status) << said();
        std::vector<uint8_t> saved = bytes("DEMO.NFO.save");
        ASSERT_EQ(saved.size(), 1224u) << said();
        EXPECT_EQ(saved[0], 'z');
        EXPECT_TRUE(std::equal(saved.begin() + 2, saved.end(), original.begin() + 2));
        EXPECT_EQ(bytes("DEMO.NFO"), original);
        EXPECT_NE(said().find("tpedit: the unsaved changes are in " + (folder_ / "DEMO.NFO.save").string()),
                  std::string::npos)
            << said();
    }
}

// F11 with no window manager to place the window: full screen shows the whole picture at the
// largest whole scale, centred, and a second F11 gives the window back at its size, the whole
// picture in it.
TEST_F(WindowHostOnX, F11TogglesFullScreenWithoutAWindowManager) {
    int windowedWidth, windowedHeight;
    SDL_GetWindowSize(host.sdlWindow(), &windowedWidth, &windowedHeight);
    struct Shown {
        int width = 0, height = 0;  // the X window's
        std::vector<std::string> wrong;
    };
    Shown shown[2];
    int toggles = 0;
    bool focused = false;
    Clock::time_point settled{}, giveUp = Clock::now() + std::chrono::seconds(10);
    host.onIdle([&] {
        if (Clock::now() > giveUp) throw window::ProgramEnded{1};
        if (!focused) {
            focused = this->focused();
            return;
        }
        if (settled == Clock::time_point{}) {
            x.key(XKey::F11, true);
            x.key(XKey::F11, false);
            x.flush();
            settled = Clock::now() + std::chrono::milliseconds(500);
            return;
        }
        if (Clock::now() < settled) return;
        Shown& s = shown[toggles];
        x.windowSize(xWindow, &s.width, &s.height);
        std::vector<uint32_t> shot = x.screenshot(xWindow, s.width, s.height);
        ASSERT_FALSE(shot.empty());
        int scale = std::min(s.width / 720, s.height / 400);
        pc::BlinkPhase phase = host.shownPhase();
        s.wrong = windowtest::mismatchedCells(
            {shot.data(), s.width, (s.width - 720 * scale) / 2, (s.height - 400 * scale) / 2, scale},
            host.font(), pc::Machine::current().frame(), 9, {phase.blinkOn, phase.cursorOn});
        settled = Clock::time_point{};
        if (++toggles == 2) throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);
    ASSERT_EQ(toggles, 2) << "stuck after " << toggles << " F11";
    EXPECT_EQ(shown[0].width, 1024);
    EXPECT_EQ(shown[0].height, 768);
    EXPECT_TRUE(shown[0].wrong.empty())
        << shown[0].wrong.size() << " wrong cells in full screen, the first " << shown[0].wrong.front();
    EXPECT_EQ(shown[1].width, windowedWidth);
    EXPECT_EQ(shown[1].height, windowedHeight);
    EXPECT_TRUE(shown[1].wrong.empty())
        << shown[1].wrong.size() << " wrong cells back in the window, the first " << shown[1].wrong.front();
}

// The characters come from the X layout, here a German one: its z (where a US keyboard has y),
// its ö and its £ (AltGr and Shift with 3) are typed as their CP437 glyphs; its € has none, and
// rings the bell.
TEST_F(WindowHostOnX, TheLayoutsCharactersAreTyped) {
    // X keysyms: z, ö, £, €.
    const unsigned long keysyms[] = {0x007A, 0x00F6, 0x00A3, 0x20AC};
    if (!x.layoutHas(keysyms[1]))
        GTEST_SKIP() << "the X server's layout is not German (tests/hosts/window/german.sh)";
    bool focused = false, sent = false;
    std::vector<int> typed;
    int bellsAtEnd = -1, underEuro = -1;
    Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    host.onIdle([&] {
        if (Clock::now() > giveUp) throw window::ProgramEnded{1};
        if (!focused) {
            focused = this->focused();
            return;
        }
        if (!sent) {
            underEuro = pc::Machine::current().cell(46, 3) & 0xFF;
            for (unsigned long keysym : keysyms) ASSERT_TRUE(x.typeKeysym(keysym)) << std::hex << keysym;
            sent = true;
            return;
        }
        if (host.bells() == 0) return;  // the last key's bell: all of them are in
        pc::Machine& m = pc::Machine::current();
        for (int column = 43; column <= 46; ++column) typed.push_back(m.cell(column, 3) & 0xFF);
        bellsAtEnd = host.bells();
        throw window::ProgramEnded{0};
    });
    windowtest::runOnDemo(host);
    ASSERT_TRUE(focused) << "the window never got the keyboard focus";
    ASSERT_EQ(typed.size(), 4u) << "the keys never all came";
    EXPECT_EQ(typed[0], 'z');
    EXPECT_EQ(typed[1], 0x94);
    EXPECT_EQ(typed[2], 0x9C);
    EXPECT_EQ(typed[3], underEuro) << "nothing typed for €";
    EXPECT_EQ(bellsAtEnd, 1);
}

}  // namespace
