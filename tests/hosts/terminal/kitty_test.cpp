// tpedit in kitty under Xvfb, with real key presses and releases from xdotool: in --keys the flag
// byte tells right Shift (bit 0) from left Shift (bit 1), and in the editor each Shift key steers
// its own palette. Skips when kitty, Xvfb or xdotool is missing; every wait is bounded and
// everything started is ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool have(const char* program) {
    return system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        if (stdoutFd < 0) dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Ends a process group we started and reaps its leader, waiting no more than a few seconds.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[8192];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class KittyTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"kitty", "Xvfb", "xdotool"}) {
            if (!have(program)) GTEST_SKIP() << program << " is not installed";
        }
        folder_ = fs::temp_directory_path() / ("tpedit-kitty-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                       "-nolisten", "tcp"});
        close(fds[1]);
        struct pollfd p = {fds[0], POLLIN, 0};
        char number[16] = {};
        if (poll(&p, 1, 10000) == 1) {
            [[maybe_unused]] ssize_t n = read(fds[0], number, sizeof number - 1);
        }
        close(fds[0]);
        ASSERT_NE(number[0], 0) << "Xvfb did not start";
        display_ = std::string(":") + std::string(number).substr(0, std::string(number).find('\n'));
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        socket_ = "unix:" + (folder_ / "kitty.sock").string();
    }

    // Starts kitty on tpedit with these arguments; false when kitty cannot start here (no
    // OpenGL, say), which says nothing about tpedit.
    bool startKitty(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"kitty", "--config", "NONE", "-o", "allow_remote_control=yes",
                                      "--listen-on", socket_, "-o", "initial_window_width=900", "-o",
                                      "initial_window_height=500", "-o", "remember_window_size=no",
                                      "-e", TPEDIT_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        kitty_ = spawn(argv);
        for (int tries = 0; tries < 300; ++tries) {
            if (system(("kitty @ --to " + socket_ + " ls >/dev/null 2>&1").c_str()) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void focusKitty() {
        std::string window = output("timeout 10 xdotool search --sync --class kitty 2>/dev/null | head -1");
        ASSERT_FALSE(window.empty());
        window.pop_back();
        ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window));
    }

    // Holds an X key down around a key press.
    static void withKeyHeld(int heldKeycode, int keycode) {
        ASSERT_NO_FATAL_FAILURE(xdotool("keydown " + std::to_string(heldKeycode)));
        ASSERT_NO_FATAL_FAILURE(xdotool("key " + std::to_string(keycode)));
        ASSERT_NO_FATAL_FAILURE(xdotool("keyup " + std::to_string(heldKeycode)));
    }

    // The editor's cell at (column, row), as kitty shows it: found from where the title row is.
    std::u32string cellsOf(const std::string& text, int column, int row, int width) const {
        std::vector<std::u32string> lines;
        std::u32string line;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t code = length == 1 ? c : c & (0x7F >> length);
            for (int k = 1; k < length && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
            i += static_cast<size_t>(length);
            if (code == U'\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += code;
            }
        }
        lines.push_back(line);
        for (size_t top = 0; top < lines.size(); ++top) {
            size_t origin = lines[top].find(U"\u25A0 Pelko Title Page Editor");
            if (origin == std::u32string::npos || top + static_cast<size_t>(row) >= lines.size()) continue;
            return lines[top + static_cast<size_t>(row)].substr(origin + static_cast<size_t>(column),
                                                                 static_cast<size_t>(width));
        }
        return U"";
    }

    // Waits up to ten seconds for the cells from (column, row) to show `expected`.
    bool cellsShow(int column, int row, const std::u32string& expected) const {
        for (int tries = 0; tries < 200; ++tries) {
            if (cellsOf(screen(), column, row, static_cast<int>(expected.size())) == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void TearDown() override {
        if (HasFailure() && kitty_ > 0) fprintf(stderr, "kitty shows:\n%s\n", screen().c_str());
        stop(kitty_);
        stop(xvfb_);
        unsetenv("DISPLAY");
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    std::string screen() const { return output("kitty @ --to " + socket_ + " get-text 2>/dev/null"); }

    // Waits up to ten seconds for the screen to show `text`.
    bool shows(const std::string& text) const {
        for (int tries = 0; tries < 200; ++tries) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static void xdotool(const std::string& arguments) {
        ASSERT_EQ(system(("timeout 10 xdotool " + arguments + " >/dev/null 2>&1").c_str()), 0) << arguments;
    }

    fs::path folder_;
    std::string display_, socket_;
    pid_t xvfb_ = -1, kitty_ = -1;
};

TEST_F(KittyTest, TheFlagByteTellsLeftShiftFromRightShift) {
    if (!startKitty({"--keys"})) GTEST_SKIP() << "kitty did not start under Xvfb";
    ASSERT_TRUE(shows("Keyboard protocol: kitty keyboard protocol, flags 31"));
    ASSERT_NO_FATAL_FAILURE(focusKitty());
    // X keycodes, not keysyms: 62 is Shift_R and 50 Shift_L on Xvfb's keymap.
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown 62"));
    EXPECT_TRUE(shows("now 01   0    0    0    0    0    0    0    1")) << "right Shift held: bit 0";
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup 62"));
    EXPECT_TRUE(shows("now 00   0    0    0    0    0    0    0    0")) << "released";
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown 50"));
    EXPECT_TRUE(shows("now 02   0    0    0    0    0    0    1    0")) << "left Shift held: bit 1";
    ASSERT_NO_FATAL_FAILURE(xdotool("key 38"));  // a, with left Shift held
    EXPECT_TRUE(shows("Last key:  1E41  (scan code 1E, character 41)  flag byte then 02"));
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup 50"));
    EXPECT_TRUE(shows("now 00   0    0    0    0    0    0    0    0")) << "released";
    ASSERT_NO_FATAL_FAILURE(xdotool("key 82"));  // keypad minus
    EXPECT_TRUE(shows("Last key:  4A2D"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Escape Escape"));
    // Esc twice ends the key test, and kitty closes with it.
    bool ended = false;
    for (int tries = 0; tries < 200 && !ended; ++tries) {
        int status;
        ended = waitpid(kitty_, &status, WNOHANG) == kitty_;
        if (ended) {
            kitty_ = -1;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended) << "Esc twice leaves";
}

// X keycodes on Xvfb's keymap.
constexpr int ShiftRight = 62, ShiftLeft = 50, Up = 111, Down = 116, Return = 36;

TEST_F(KittyTest, EachShiftKeySteersItsOwnPaletteFromTheEditArea) {
    fs::copy_file(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", folder_ / "DEMO.NFO");
    if (!startKitty({(folder_ / "DEMO").string()})) GTEST_SKIP() << "kitty did not start under Xvfb";
    ASSERT_TRUE(shows("File:")) << "the page is loaded";
    ASSERT_NO_FATAL_FAILURE(focusKitty());
    // The attribute marker (glyph 8) starts on (24, 3), the top row, so it goes down first.
    ASSERT_TRUE(cellsShow(22, 3, U"\u2022\u2022\u25D8\u2022"));
    ASSERT_NO_FATAL_FAILURE(withKeyHeld(ShiftRight, Down));
    EXPECT_TRUE(cellsShow(22, 4, U"\u2022\u2022\u25D8\u2022")) << "right Shift + Down moves the marker";
    EXPECT_TRUE(cellsShow(22, 3, U"\u2022\u2022\u2022\u2022"));
    ASSERT_NO_FATAL_FAILURE(withKeyHeld(ShiftRight, Up));
    EXPECT_TRUE(cellsShow(22, 3, U"\u2022\u2022\u25D8\u2022")) << "right Shift + Up moves it back";
    // Left Shift + Up moves the character highlight from the blank (1, 5) to glyph 10h at (1, 4);
    // left Shift + Enter types the selected glyph at the edit cursor, which none of the Shift
    // moves has moved from (43, 3).
    ASSERT_NO_FATAL_FAILURE(withKeyHeld(ShiftLeft, Up));
    ASSERT_NO_FATAL_FAILURE(withKeyHeld(ShiftLeft, Return));
    EXPECT_TRUE(cellsShow(42, 3, U"\u2502\u25BA\u2550")) << "glyph 10h typed at (43, 3)";
}

}  // namespace
