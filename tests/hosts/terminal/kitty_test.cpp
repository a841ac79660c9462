// tpedit --keys in kitty under Xvfb, with real key presses and releases from xdotool: the flag
// byte tells right Shift (bit 0) from left Shift (bit 1). Skips when kitty, Xvfb or xdotool is
// missing; every wait is bounded and everything started is ended.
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
        kitty_ = spawn({"kitty", "--config", "NONE", "-o", "allow_remote_control=yes", "--listen-on", socket_,
                        "-o", "initial_window_width=900", "-o", "initial_window_height=500", "-o",
                        "remember_window_size=no", "-e", TPEDIT_BINARY, "--keys"});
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
    // A kitty that never answers its socket could not start here (no OpenGL, say): that says
    // nothing about tpedit.
    bool answers = false;
    for (int tries = 0; tries < 300 && !answers; ++tries) {
        answers = system(("kitty @ --to " + socket_ + " ls >/dev/null 2>&1").c_str()) == 0;
        if (!answers) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!answers) GTEST_SKIP() << "kitty did not start under Xvfb";
    ASSERT_TRUE(shows("Keyboard protocol: kitty keyboard protocol, flags 31"));
    std::string window = output("timeout 10 xdotool search --sync --class kitty 2>/dev/null | head -1");
    ASSERT_FALSE(window.empty());
    window.pop_back();
    ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window));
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

}  // namespace
