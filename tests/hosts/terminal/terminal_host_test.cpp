// The terminal host with tpedit in a real terminal multiplexer: keys and mouse reports go into a
// tmux pane, the screen comes back with capture-pane, and the saved file's bytes are checked at
// the end. The steps are a table, so that a new feature is a new row. Then the terminal given
// back on every way out, and the Shift keys in kitty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/command_output.h"
#include "support/editor_fixture.h"
#include "text/cp437.h"

namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process and all its descendants, as /proc lists them.
std::vector<pid_t> processTree(pid_t root) {
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        std::ifstream children("/proc/" + std::to_string(tree[i]) + "/task/" + std::to_string(tree[i]) +
                               "/children");
        for (pid_t child; children >> child;) tree.push_back(child);
    }
    return tree;
}

// Waits up to five seconds for a process to end (a zombie has ended).
void waitUntilGone(pid_t pid) {
    for (int tries = 0; tries < 250; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.find(") Z") != std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One tmux server of our own, with one 80 x 25 pane running tpedit.
class Tmux {
public:
    Tmux() : socket_("tpedit-test-" + std::to_string(getpid())) {}
    // The pane's programs get SIGHUP and may still be writing into the test's folder (a
    // recovery file) after the server has gone: the test ends when they have.
    ~Tmux() {
        std::vector<pid_t> programs;
        std::istringstream panes(run("list-panes -a -F '#{pane_pid}'"));
        for (pid_t pane; panes >> pane;) {
            for (pid_t pid : processTree(pane)) programs.push_back(pid);
        }
        run("kill-server");
        for (pid_t pid : programs) waitUntilGone(pid);
    }

    std::string run(const std::string& arguments) const {
        return testing_support::runShell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").output;
    }

    // Runs `command` in the pane; its exit status goes to the file exit-status when `status`.
    void start(const fs::path& folder, const fs::path& config, const std::string& command, int rows = 25,
               bool status = true) {
        run("-f " + quote(config.string()) + " new-session -d -x 80 -y " + std::to_string(rows) + " -c " +
            quote(folder.string()) + " " +
            quote("TERM=screen " + command + (status ? "; echo $? >exit-status" : "")));
    }

    // The pane the calls below go to: "0", the first window's active one, unless told.
    void target(const std::string& pane) { target_ = pane; }

    void keys(const std::string& names) const { run("send-keys -t " + target_ + " " + names); }
    void text(const std::string& literal) const { run("send-keys -t " + target_ + " -l " + quote(literal)); }
    void bytes(const std::string& raw) const {
        std::string hex;
        char word[8];
        for (unsigned char c : raw) {
            snprintf(word, sizeof word, " %02x", c);
            hex += word;
        }
        run("send-keys -t " + target_ + " -H" + hex);
    }
    // A left click on a cell (0-based), as an SGR mouse report.
    // SGR mouse reports at a cell (0-based): button 0 left, 2 right; `motion` while held.
    void mouse(int button, int column, int row, char final, bool motion = false) const {
        std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
        bytes("\x1b[<" + std::to_string(button + (motion ? 32 : 0)) + ";" + at + final);
    }
    void click(int column, int row) const {
        mouse(0, column, row, 'M');
        mouse(0, column, row, 'm');
    }
    // Press at the first cell, move cell by cell along the row and then down the column to
    // the last, and let go there.
    void drag(int button, int fromColumn, int fromRow, int toColumn, int toRow) const {
        mouse(button, fromColumn, fromRow, 'M');
        for (int c = fromColumn + 1; c <= toColumn; ++c) mouse(button, c, fromRow, 'M', true);
        for (int r = fromRow + 1; r <= toRow; ++r) mouse(button, toColumn, r, 'M', true);
        mouse(button, toColumn, toRow, 'm');
    }

    // The screen: one string a row, one UTF-8 character a cell.
    std::vector<std::vector<std::string>> screen() const {
        std::vector<std::vector<std::string>> rows;
        std::string text = run("capture-pane -p -t " + target_);
        std::vector<std::string> row;
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '\n') {
                rows.push_back(row);
                row.clear();
                ++i;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(text[i]);
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            row.push_back(text.substr(i, length));
            i += length;
        }
        return rows;
    }
    std::string styledRow(int row) const {
        std::string r = std::to_string(row);
        return run("capture-pane -p -e -t " + target_ + " -S " + r + " -E " + r);
    }
    std::string format(const std::string& what) const {
        std::string out = run("display-message -p -t " + target_ + " " + quote(what));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string socket_;
    std::string target_ = "0";
};

std::string cells(const std::vector<std::vector<std::string>>& screen, int column, int row, int width) {
    std::string out;
    if (row >= static_cast<int>(screen.size())) return out;
    for (int c = column; c < column + width; ++c) {
        out += c < static_cast<int>(screen[row].size()) ? screen[row][c] : " ";
    }
    return out;
}

// The colours shown where `text` first appears in a styled row, as the SGR parameters of the
// foreground and then the background: reverse video, which swaps them, undone.
std::string styleOf(const std::string& styled, const std::string& text) {
    size_t at = styled.find(text);
    if (at == std::string::npos) return "(not found)";
    std::string fg, bg;
    bool reversed = false;
    for (size_t i = 0; i < at; ++i) {
        if (styled[i] != '\x1b' || i + 1 >= at || styled[i + 1] != '[') continue;
        size_t end = styled.find('m', i);
        if (end == std::string::npos || end > at) break;
        std::vector<std::string> codes;
        std::stringstream params(styled.substr(i + 2, end - i - 2));
        for (std::string code; std::getline(params, code, ';');) codes.push_back(code);
        if (codes.empty()) codes.push_back("0");
        for (size_t k = 0; k < codes.size(); ++k) {
            int code = codes[k].empty() ? 0 : std::stoi(codes[k]);
            if (code == 38 || code == 48) {  // 38;5;N or 38;2;R;G;B, and the same for 48
                size_t length = k + 1 < codes.size() && codes[k + 1] == "2" ? 5 : 3;
                std::string colour;
                for (size_t m = k; m < k + length && m < codes.size(); ++m)
                    colour += (m > k ? ";" : "") + codes[m];
                (code == 38 ? fg : bg) = colour;
                k += length - 1;
            } else if (code == 0) {
                fg = bg = "";
                reversed = false;
            } else if (code == 7 || code == 27) {
                reversed = code == 7;
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                fg = codes[k];
            } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
                bg = codes[k];
            }
        }
        i = end;
    }
    auto otherRole = [](const std::string& colour) {
        if (colour.empty()) return colour;
        if (colour.compare(0, 2, "38") == 0 || colour.compare(0, 2, "48") == 0)
            return std::string(colour[0] == '3' ? "48" : "38") + colour.substr(2);
        int code = std::stoi(colour);
        bool foreground = (code >= 30 && code <= 37) || (code >= 90 && code <= 97);
        return std::to_string(foreground ? code + 10 : code - 10);
    };
    return reversed ? otherRole(bg) + ";" + otherRole(fg) : fg + ";" + bg;
}

// What the user does and what the screen must then show, within a few seconds.
struct Step {
    const char* what;
    std::function<void(const Tmux&)> act;
    int column, row;       // where `expected` must show (a 0-based cell), row -1: no text check
    std::string expected;  // UTF-8
    int cursorColumn = -1, cursorRow = -1;  // the terminal cursor, -1: not checked
};

class TerminalHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        folder_ = fs::temp_directory_path() / ("tpedit-tmux-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        original_ = readBytes(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO");
        ASSERT_GT(original_.size(), 1224u);
        fs::copy_file(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", folder_ / "DEMO.NFO");
        // No prefix delay for Esc, and the pane kept after tpedit ends so that its end can be seen.
        std::ofstream(folder_ / "tmux.conf") << "set -s escape-time 0\nset -g remain-on-exit on\n"
                                             << "set -g status off\nset -g default-terminal screen\n";
    }
    void TearDown() override {
        if (HasFailure() && tmux_) {
            fprintf(stderr, "screen at the failure:\n%s\n", tmux_->run("capture-pane -p -t 0").c_str());
        }
        tmux_.reset();
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    // Plays the steps; a step's expectation is polled for, so slow machines only run slower.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            step.act(*tmux_);
            bool met = false;
            std::string seen, cursor;
            for (int tries = 0; tries < 250 && !met; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                auto screen = tmux_->screen();
                seen = step.row < 0
                           ? ""
                           : cells(screen, step.column, step.row, static_cast<int>(width(step.expected)));
                cursor = tmux_->format("#{cursor_x},#{cursor_y}");
                bool textMet = step.row < 0 || seen == step.expected;
                bool cursorMet = step.cursorColumn < 0 || cursor == std::to_string(step.cursorColumn) + "," +
                                                                        std::to_string(step.cursorRow);
                met = textMet && cursorMet;
            }
            ASSERT_TRUE(met) << step.what << ": wanted \"" << step.expected << "\" at " << step.column << ","
                             << step.row << ", saw \"" << seen << "\"; cursor at " << cursor;
        }
    }

    static size_t width(const std::string& utf8) {
        size_t n = 0;
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    }

    // tpedit's exit status, once the shell in the pane has written it ("" if it never does).
    std::string exitStatus() const {
        for (int tries = 0; tries < 250; ++tries) {
            std::ifstream in(folder_ / "exit-status");
            std::string status;
            if (std::getline(in, status)) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }

    // What the sample page shows at a screen cell and the `width` - 1 after it.
    std::string samplePage(int column, int row, int width) const {
        std::string out;
        for (int c = column; c < column + width; ++c) {
            text::appendUtf8(
                out, text::cp437ToUnicode(original_[static_cast<size_t>(((row - 3) * 34 + c - 43) * 2)]));
        }
        return out;
    }

    fs::path folder_;
    std::vector<uint8_t> original_;
    std::unique_ptr<Tmux> tmux_ = std::make_unique<Tmux>();
};

void keys(const Tmux& t, const char* names) { t.keys(names); }

TEST_F(TerminalHostTest, EditsTheSamplePageAndSavesIt) {
    auto sample = [this](int column, int row, int width) { return samplePage(column, row, width); };
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    // The page's first cell is at (43, 3); the status line shows Row and Column from 1.
    const std::vector<Step> steps = {
        {"the editor starts on the sample", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor", 43, 3},
        {"the file name in the status line", [](const Tmux&) {}, 0, 24, "File:DEMO"},
        {"typing", [](const Tmux& t) { t.text("Hi"); }, 43, 3, "Hi", 45, 3},
        {"typed means modified", [](const Tmux&) {}, 50, 24, "modified"},
        {"arrows", [](const Tmux& t) { keys(t, "Down Down Right Left Left Up"); }, 0, 24,
         "File:DEMO     Row:2  Column:2", 44, 4},
        {"End", [](const Tmux& t) { keys(t, "End"); }, -1, -1, "", 76, 4},
        {"Home", [](const Tmux& t) { keys(t, "Home"); }, -1, -1, "", 43, 4},
        {"Ins opens a cell", [](const Tmux& t) { keys(t, "IC"); }, 43, 4, " ║  ", 43, 4},
        {"Del closes it", [](const Tmux& t) { keys(t, "DC"); }, 43, 4, "║   ", 43, 4},
        {"PgDn opens a row", [](const Tmux& t) { keys(t, "NPage"); }, 43, 4, std::string(34, ' ')},
        {"the row moved down", [](const Tmux&) {}, 43, 5, "║  "},
        {"PgUp closes it", [](const Tmux& t) { keys(t, "PPage"); }, 43, 4, "║  "},
        // Glyphs only: the glyph layer moves right and keeps its old glyph in the gap.
        {"left Shift+Ins shifts glyphs only", [](const Tmux& t) { keys(t, "S-IC"); }, 43, 4, "║║  "},
        {"left Shift+Del shifts them back", [](const Tmux& t) { keys(t, "S-DC"); }, 43, 4, "║   "},
        {"click a glyph in the character palette, then Shift+Enter puts it",
         [](const Tmux& t) {
             t.keys("Right");
             t.click(2, 7);  // 'A': palette row 4, column 1
             t.bytes("\x1b[27;2;13~");
         },
         44, 4, "A", 45, 4},
        {"click an attribute, type with it",
         [](const Tmux& t) {
             t.click(22 + 14, 3 + 1);  // attribute 1E: yellow on blue
             t.text("Z");
         },
         45, 4, "Z", 46, 4},
        {"click in the edit area moves the cursor", [](const Tmux& t) { t.click(50, 10); }, -1, -1, "", 50,
         10},
        // A drag marks a block, a step for each cell the pointer moves: two cells right and two
        // down give a block of 3 x 3.
        {"drag a block, type to fill it",
         [](const Tmux& t) {
             t.drag(0, 47, 6, 49, 8);
             t.text("x");
         },
         46, 6, sample(46, 6, 1) + "xxx" + sample(50, 6, 1), 47, 6},
        {"the fill's last row", [](const Tmux&) {}, 47, 8, "xxx"},
        {"Ctrl+B and arrows mark a block, F5 frames it",
         [](const Tmux& t) {
             t.keys("Right Right Right Right");
             t.keys("C-b Right Right Down Down F5");
         },
         51, 6, "┌─┐"},
        {"the frame's bottom", [](const Tmux&) {}, 51, 8, "└─┘"},
        {"F3 undoes it", [](const Tmux& t) { keys(t, "F3"); }, 51, 6, sample(51, 6, 3)},
        {"right-button paint with the selected glyph and attribute",
         [](const Tmux& t) { t.drag(2, 60, 12, 61, 12); }, 59, 12,
         sample(59, 12, 1) + "ZZ" + sample(62, 12, 1)},
        {"F8 asks", [](const Tmux& t) { keys(t, "F8"); }, 0, 24, "save changes? <Y/N>:"},
        {"Y saves", [](const Tmux& t) { t.text("Y"); }, 0, 24, "File:DEMO"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));

    // The colours as the terminal got them: the typed Z in yellow (bright, 93) on blue (44).
    std::string style = styleOf(tmux_->styledRow(4), "Z");
    EXPECT_NE(style.find("93"), std::string::npos) << style;
    EXPECT_NE(style.find("44"), std::string::npos) << style;

    ASSERT_NO_FATAL_FAILURE(play({{"Esc leaves", [](const Tmux& t) { keys(t, "Escape"); }, -1, -1, ""}}));
    EXPECT_EQ(exitStatus(), "0");
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0") << "the alternate screen was left";
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0") << "mouse reporting was turned off";

    std::vector<uint8_t> saved = readBytes(folder_ / "DEMO.NFO");
    ASSERT_EQ(saved.size(), original_.size());
    auto page = [&](int column, int row) {  // (glyph, attribute) of a screen cell
        size_t at = static_cast<size_t>(((row - 3) * 34 + (column - 43)) * 2);
        return std::make_pair(saved[at], saved[at + 1]);
    };
    EXPECT_EQ(page(43, 3).first, 'H');
    EXPECT_EQ(page(44, 3).first, 'i');
    EXPECT_EQ(page(44, 4).first, 'A');
    EXPECT_EQ(page(45, 4), std::make_pair(uint8_t('Z'), uint8_t(0x1E)));
    EXPECT_EQ(page(43, 4), std::make_pair(original_[68], original_[69]))
        << "Ins/Del and the row shifts undone";
    for (int row = 6; row <= 8; ++row) {
        for (int column = 47; column <= 49; ++column)
            EXPECT_EQ(page(column, row).first, 'x') << column << "," << row;
    }
    EXPECT_EQ(page(51, 6).first, original_[((6 - 3) * 34 + 51 - 43) * 2]) << "the frame was undone";
    EXPECT_EQ(page(60, 12), std::make_pair(uint8_t('Z'), uint8_t(0x1E)));
    EXPECT_EQ(page(61, 12), std::make_pair(uint8_t('Z'), uint8_t(0x1E)));
    EXPECT_TRUE(std::equal(saved.begin() + 1224, saved.end(), original_.begin() + 1224))
        << "past the page: untouched";
}

TEST_F(TerminalHostTest, TheKeyTestScreenShowsCodesAndFlags) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " --keys");
    const std::vector<Step> steps = {
        {"it starts", [](const Tmux&) {}, 0, 0, "tpedit key test"},
        {"tmux has no kitty protocol", [](const Tmux&) {}, 0, 2, "Keyboard protocol: legacy xterm keys"},
        {"Alt+Up: right Shift with the key", [](const Tmux& t) { keys(t, "M-Up"); }, 0, 4,
         "Last key:  4800  (scan code 48, character 00)  flag byte then 01"},
        {"Shift+a: left Shift", [](const Tmux& t) { t.text("A"); }, 0, 4,
         "Last key:  1E41  (scan code 1E, character 41)  flag byte then 02"},
        {"and the flag byte is clear again", [](const Tmux&) {}, 0, 8, "    now 00 "},
        {"a click", [](const Tmux& t) { t.bytes("\x1b[<0;11;6M"); }, 0, 11,
         "Mouse: buttons left   cell 10, 5"},
        {"Esc once stays", [](const Tmux& t) { keys(t, "Escape"); }, 0, 4, "Last key:  011B"},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    keys(*tmux_, "Escape");
    EXPECT_EQ(exitStatus(), "0") << "Esc twice leaves";
}

}  // namespace

namespace {

TEST_F(TerminalHostTest, FollowsResizesWithANoticeWhenTooSmall) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    const std::vector<Step> steps = {
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"},
        {"too small: a notice", [](const Tmux& t) { t.run("resize-window -t 0 -x 60 -y 20"); }, 0, 0,
         "tpedit needs a terminal of 80 x 24; this one is 60 x 20."},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    EXPECT_EQ(tmux_->format("#{window_bell_flag}"), "0");
    ASSERT_NO_FATAL_FAILURE(
        play({{"a key meanwhile", [](const Tmux& t) { t.text("Q"); }, 0, 0, "tpedit needs"},
              {"a click meanwhile", [](const Tmux& t) { t.click(50, 10); }, 0, 0, "tpedit needs"}}));
    for (int tries = 0; tries < 100 && tmux_->format("#{window_bell_flag}") != "1"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(tmux_->format("#{window_bell_flag}"), "1") << "the key got the bell";
    ASSERT_NO_FATAL_FAILURE(play({
        {"larger: centred, as it was", [](const Tmux& t) { t.run("resize-window -t 0 -x 100 -y 29"); }, 12, 2,
         "Pelko Title Page Editor"},
        {"the key typed meanwhile reached nothing", [](const Tmux&) {}, 53, 5, samplePage(43, 3, 1), 53, 5},
        {"nor did the click", [](const Tmux&) {}, 10, 26, "File:DEMO     Row:1  Column:1"},
    }));
    ASSERT_NO_FATAL_FAILURE(play({{"a click lands on its cell in the centred screen",
                                   [](const Tmux& t) { t.click(10 + 50, 2 + 10); }, -1, -1, "", 60, 12}}));
}

// A signal that ends tpedit, a crash included, first puts the terminal back.
class TerminalHostSignalTest : public TerminalHostTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalHostSignalTest, EndsWithTheTerminalBack) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "1");
    // The pane runs a shell that runs tpedit.
    std::string shell = tmux_->format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    ASSERT_TRUE(children >> pid);
    ASSERT_EQ(kill(pid, GetParam()), 0);
    EXPECT_EQ(exitStatus(), std::to_string(128 + GetParam()));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalHostSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string("SIG") + sigabbrev_np(info.param);
                         });

TEST(TerminalHostWithoutATerminal, WithoutATerminalItSaysSoAndEnds) {
    auto [status, out] =
        testing_support::runShell(std::string(TPEDIT_BINARY) + " DEMO </dev/null 2>&1 >/dev/null");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.rfind("tpedit: ", 0), 0u) << out;
}

}  // namespace

namespace {

TEST_F(TerminalHostTest, CtrlCAtTheNamePromptEndsWithTheTerminalBack) {
    tmux_->start(folder_, folder_ / "tmux.conf", TPEDIT_BINARY);
    ASSERT_NO_FATAL_FAILURE(play({
        {"it asks for a name", [](const Tmux&) {}, 0, 24, "Enter Corvanet name:", 20, 24},
        {"the name echoes", [](const Tmux& t) { t.text("de"); }, 20, 24, "de", 22, 24},
    }));
    keys(*tmux_, "C-c");
    EXPECT_EQ(exitStatus(), "130");
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0");
}

}  // namespace

namespace {

// A long path opens its file: the editor runs in the file's folder with the file's own name, and
// a name typed after F7 is taken from that folder.
TEST_F(TerminalHostTest, ALongPathOpensItsFileAndF7NamesAreTakenFromItsFolder) {
    fs::path deep = folder_ / "archive" / "databases" / "of-the-club";
    fs::create_directories(deep);
    fs::copy_file(folder_ / "DEMO.NFO", deep / "MAPS.NFO");
    std::vector<uint8_t> other = original_;
    other[0] = 'O';
    std::ofstream(deep / "OTHER.NFO", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    std::string path = (deep / "MAPS.NFO").string();
    ASSERT_GT(path.size(), 39u);
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " " + quote(path));
    ASSERT_NO_FATAL_FAILURE(play({
        {"the file's own name in the status line", [](const Tmux&) {}, 0, 24, "File:MAPS.NFO     Row:1"},
        {"F7 asks", [](const Tmux& t) { keys(t, "F7"); }, 0, 24, "Enter Corvanet name:"},
        {"a name from the file's folder", [](const Tmux& t) { t.text("other\r"); }, 0, 24, "File:other "},
        {"its page", [](const Tmux&) {}, 43, 3, "O"},
    }));
}

}  // namespace

namespace {

// A paste from the terminal is one action: F3 takes all of it back, and only it; typing key by
// key takes no snapshot.
TEST_F(TerminalHostTest, F3TakesBackAWholeTerminalPaste) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    const std::string row3 = samplePage(44, 3, 6), row4 = samplePage(43, 4, 4);
    ASSERT_NO_FATAL_FAILURE(play({
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"},
        {"a typed key", [](const Tmux& t) { t.text("x"); }, 43, 3, "x", 44, 3},
        {"a paste over two rows",
         [](const Tmux& t) {
             t.run("set-buffer " + quote("PASTED\nMORE"));
             t.run("paste-buffer -p -t 0");
         },
         43, 4, "MORE", 47, 4},
        {"its first row", [](const Tmux&) {}, 43, 3, "xPASTED"},
        {"F3: the paste is gone, the typed key stays", [](const Tmux& t) { keys(t, "F3"); }, 43, 3,
         "x" + row3},
        {"from both rows", [](const Tmux&) {}, 43, 4, row4},
    }));
}

// The history over a terminal: a typed glyph, a row opened with PgDn and a painting stroke, each
// taken back with F9 and given again with Shift+F9 (CSI 20;2~ from tmux), the whole page and
// the cursor checked after each key.
TEST_F(TerminalHostTest, F9UndoesAndShiftF9RedoesStepByStep) {
    using Page = std::vector<std::string>;  // the edit area's rows, UTF-8
    auto pageOnScreen = [this] {
        auto screen = tmux_->screen();
        Page page;
        for (int row = 3; row <= 20; ++row) page.push_back(cells(screen, 43, row, 34));
        return page;
    };
    Page sample;
    for (int row = 3; row <= 20; ++row) sample.push_back(samplePage(43, row, 34));
    Page typed = sample;
    typed[0] = "x" + samplePage(44, 3, 33);
    Page opened = typed;  // PgDn on the cursor's row: the rows below move down, the last is gone
    opened.insert(opened.begin(), std::string(34, ' '));
    opened.pop_back();
    // The selected glyph, x since it was typed, from column 60 to 62 of row 12, which shows the
    // sample's row 11 after PgDn.
    Page painted = opened;
    painted[12 - 3] = samplePage(43, 11, 17) + "xxx" + samplePage(63, 11, 14);
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    struct Key {
        const char* what;
        std::function<void(const Tmux&)> act;
        const Page& page;
        int cursorColumn, cursorRow;
    };
    const Key steps[] = {
        {"the sample", [](const Tmux&) {}, sample, 43, 3},
        {"a glyph typed", [](const Tmux& t) { t.text("x"); }, typed, 44, 3},
        {"PgDn", [](const Tmux& t) { t.keys("NPage"); }, opened, 44, 3},
        {"a stroke", [](const Tmux& t) { t.drag(2, 60, 12, 62, 12); }, painted, 44, 3},
        {"F9: the stroke undone", [](const Tmux& t) { t.keys("F9"); }, opened, 60, 12},
        {"F9: PgDn undone", [](const Tmux& t) { t.keys("F9"); }, typed, 43, 3},
        {"F9: the glyph undone", [](const Tmux& t) { t.keys("F9"); }, sample, 43, 3},
        {"Shift+F9: the glyph again", [](const Tmux& t) { t.keys("S-F9"); }, typed, 43, 3},
        {"Shift+F9: PgDn again", [](const Tmux& t) { t.keys("S-F9"); }, opened, 43, 3},
    };
    for (const Key& step : steps) {
        step.act(*tmux_);
        Page seen;
        std::string cursor, wanted = std::to_string(step.cursorColumn) + "," + std::to_string(step.cursorRow);
        for (int tries = 0; tries < 250; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = pageOnScreen();
            cursor = tmux_->format("#{cursor_x},#{cursor_y}");
            if (seen == step.page && cursor == wanted) break;
        }
        ASSERT_EQ(seen, step.page) << step.what;
        ASSERT_EQ(cursor, wanted) << step.what;
    }
}

TEST_F(TerminalHostTest, F1ShowsTheHelpAndAKeyOrAClickGivesTheScreenBack) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    ASSERT_NO_FATAL_FAILURE(play({
        {"it starts", [](const Tmux&) {}, 0, 24, "File:DEMO"},
        {"typed", [](const Tmux& t) { t.text("Hi"); }, 43, 3, "Hi", 45, 3},
    }));
    const auto before = tmux_->screen();
    const std::string help = "Pelko Title Page Editor  v2.0: keys and mouse";
    const std::string page = cells(before, 0, 0, 31);
    for (auto leave : std::vector<std::function<void(const Tmux&)>>{[](const Tmux& t) { t.text("z"); },
                                                                    [](const Tmux& t) { t.click(60, 12); }}) {
        ASSERT_NO_FATAL_FAILURE(play({
            {"F1", [](const Tmux& t) { keys(t, "F1"); }, 0, 0, help},
            {"back", leave, 0, 0, page, 45, 3},
        }));
        EXPECT_EQ(tmux_->screen(), before) << "the screen as it was, and the key or click did nothing else";
    }
}

TEST_F(TerminalHostTest, NewOpensTheEditorOnABlankPageItMade) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " new fresh");
    ASSERT_NO_FATAL_FAILURE(play({
        {"the editor starts on the new page", [](const Tmux&) {}, 0, 24, "File:fresh     Row:1  Column:1", 43,
         3},
        {"typed", [](const Tmux& t) { t.text("Z"); }, 43, 3, "Z" + std::string(33, ' '), 44, 3},
        {"F8 asks", [](const Tmux& t) { keys(t, "F8"); }, 0, 24, "save changes? <Y/N>:"},
        {"Y saves", [](const Tmux& t) { t.text("Y"); }, 0, 24, "File:fresh"},
        {"Esc leaves", [](const Tmux& t) { keys(t, "Escape"); }, -1, -1, ""},
    }));
    EXPECT_EQ(exitStatus(), "0");
    std::vector<uint8_t> saved = readBytes(folder_ / "fresh.NFO");
    ASSERT_EQ(saved.size(), 1224u);
    EXPECT_EQ(saved[0], 'Z');
    for (size_t i = 2; i < saved.size(); i += 2) {
        ASSERT_EQ(saved[i], 0x20) << i;
        ASSERT_EQ(saved[i + 1], 0x07) << i;
    }
}

TEST_F(TerminalHostTest, CtrlCInBlockModeCopiesTheBlockToTheClipboard) {
    std::ofstream(folder_ / "tmux.conf", std::ios::app) << "set -s set-clipboard on\n";
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    // A block of three cells by two from the edit cursor, kept with Ctrl+C: OSC 52 sets tmux's
    // buffer to its glyphs.
    tmux_->keys("C-b Right Right Down C-c");
    const std::string expected = samplePage(43, 3, 3) + "\n" + samplePage(43, 4, 3);
    std::string buffer;
    for (int tries = 0; tries < 250 && buffer != expected; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        buffer = tmux_->run("show-buffer");
    }
    EXPECT_EQ(buffer, expected);
}

}  // namespace

namespace {

// Made unwritable for its owner too: root writes through mode bits, but not into an immutable
// folder. False when neither works here.
bool makeFolderUnwritable(const fs::path& folder) {
    if (geteuid() == 0) {
        if (system(("chattr +i " + quote(folder.string()) + " 2>/dev/null").c_str()) != 0) return false;
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    return access(folder.c_str(), W_OK) != 0 || geteuid() == 0;
}

void makeFolderWritable(const fs::path& folder) {
    if (geteuid() == 0) system(("chattr -i " + quote(folder.string()) + " 2>/dev/null").c_str());
    fs::permissions(folder, fs::perms::owner_all);
}

// Ended from outside with unsaved changes, tpedit leaves the page on screen beside the file as
// NAME.NFO.save, never over a file, and the original as it was.
class TerminalHostRecoveryTest : public TerminalHostTest, public ::testing::WithParamInterface<int> {
protected:
    // Starts tpedit on `name` in the fixture's folder and types `typed` at the top-left cell.
    void startAndType(const std::string& name, const std::string& typed) {
        tmux_ = std::make_unique<Tmux>();
        fs::remove(folder_ / "exit-status");
        tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " " + name);
        ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
        if (!typed.empty()) {
            ASSERT_NO_FATAL_FAILURE(play({{"typed", [&](const Tmux& t) { t.text(typed); }, 43, 3, typed}}));
        }
    }
    void endBySignal() {
        std::string shell = tmux_->format("#{pane_pid}");
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        int pid = 0;
        ASSERT_TRUE(children >> pid);
        ASSERT_EQ(kill(pid, GetParam()), 0);
    }
    // The edit area as the terminal shows it, one UTF-8 string a row.
    std::vector<std::string> pageOnScreen() const {
        auto screen = tmux_->screen();
        std::vector<std::string> rows;
        for (int r = 3; r <= 20; ++r) rows.push_back(cells(screen, 43, r, 34));
        return rows;
    }
    static std::vector<std::string> glyphRows(const std::vector<uint8_t>& page) {
        std::vector<std::string> rows(18);
        for (size_t cell = 0; cell < 18 * 34 && cell * 2 < page.size(); ++cell) {
            text::appendUtf8(rows[cell / 34], text::cp437ToUnicode(page[cell * 2]));
        }
        return rows;
    }
    // Wrapped lines joined.
    std::string paneText() const { return tmux_->run("capture-pane -p -J -S - -t 0"); }
};

TEST_P(TerminalHostRecoveryTest, UnsavedChangesGoBesideTheFileAndTheOriginalStays) {
    ASSERT_NO_FATAL_FAILURE(startAndType("DEMO", "AB"));
    std::vector<std::string> shown = pageOnScreen();
    ASSERT_NO_FATAL_FAILURE(endBySignal());
    EXPECT_EQ(exitStatus(), std::to_string(128 + GetParam()));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0");

    std::vector<uint8_t> saved = readBytes(folder_ / "DEMO.NFO.save");
    ASSERT_EQ(saved.size(), 1224u);
    EXPECT_EQ(glyphRows(saved), shown) << "the glyphs are the page on screen";
    for (size_t cell = 0; cell < 18 * 34; ++cell) {
        if (cell < 2) continue;  // typed: the current attribute
        ASSERT_EQ(saved[cell * 2 + 1], original_[cell * 2 + 1]) << "attribute of cell " << cell;
    }
    EXPECT_EQ(saved[1], saved[3]) << "both typed cells in the same attribute";
    EXPECT_EQ(readBytes(folder_ / "DEMO.NFO"), original_);
    std::string pane = paneText();
    EXPECT_NE(pane.find((folder_ / "DEMO.NFO.save").string()), std::string::npos) << pane;
    const std::string told = "to put them back: ";
    size_t at = pane.find(told);
    ASSERT_NE(at, std::string::npos) << pane;
    std::string restore = pane.substr(at + told.size(), pane.find('\n', at) - at - told.size());

    // Opened like any title file, and a second run goes to the next free name.
    ASSERT_NO_FATAL_FAILURE(startAndType("DEMO.NFO.save", ""));
    ASSERT_NO_FATAL_FAILURE(play({{"the saved page", [](const Tmux&) {}, 43, 3, "AB"}}));
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), "0");
    // Opened again, the file comes with a notice of what was kept and how to put it back.
    ASSERT_NO_FATAL_FAILURE(startAndType("DEMO", ""));
    ASSERT_NO_FATAL_FAILURE(play(
        {{"the notice", [](const Tmux&) {}, 1, 8, "A page from an earlier session is kept beside this file."},
         {"the command", [](const Tmux&) {}, 1, 10, restore.substr(0, 78)}}));
    ASSERT_NO_FATAL_FAILURE(play(
        {{"a key goes on to the page", [](const Tmux& t) { t.keys("Enter"); }, 43, 8, samplePage(43, 8, 34)},
         {"typed", [](const Tmux& t) { t.text("C"); }, 43, 3, "C"}}));
    ASSERT_NO_FATAL_FAILURE(endBySignal());
    EXPECT_EQ(exitStatus(), std::to_string(128 + GetParam()));
    EXPECT_EQ(readBytes(folder_ / "DEMO.NFO.save"), saved) << "never over another file";
    std::vector<uint8_t> second = readBytes(folder_ / "DEMO.NFO.save.1");
    ASSERT_EQ(second.size(), 1224u);
    EXPECT_EQ(second[0], 'C');
    EXPECT_EQ(readBytes(folder_ / "DEMO.NFO"), original_);

    // What it said puts the first page back over the start of the file, and keeps the rest.
    std::string binaries = fs::path(TPEDIT_BINARY).parent_path().string();
    ASSERT_EQ(system(("PATH=" + quote(binaries) + ":\"$PATH\" " + restore + " >/dev/null").c_str()), 0)
        << restore;
    std::vector<uint8_t> restored = readBytes(folder_ / "DEMO.NFO");
    ASSERT_EQ(restored.size(), original_.size());
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), restored.begin()));
    EXPECT_TRUE(std::equal(original_.begin() + 1224, original_.end(), restored.begin() + 1224));
}

TEST_P(TerminalHostRecoveryTest, WithoutChangesNothingIsWritten) {
    ASSERT_NO_FATAL_FAILURE(startAndType("DEMO", ""));
    ASSERT_NO_FATAL_FAILURE(endBySignal());
    EXPECT_EQ(exitStatus(), std::to_string(128 + GetParam()));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"DEMO.NFO", "exit-status", "tmux.conf"}));
}

TEST_P(TerminalHostRecoveryTest, AReadOnlyFolderIsToldAndEndsWithStatusOne) {
    fs::path shelf = folder_ / "shelf";
    fs::create_directories(shelf);
    fs::copy_file(folder_ / "DEMO.NFO", shelf / "DEMO.NFO");
    bool unwritable = makeFolderUnwritable(shelf);
    std::unique_ptr<const fs::path, void (*)(const fs::path*)> undo(new fs::path(shelf),
                                                                    [](const fs::path* p) {
                                                                        makeFolderWritable(*p);
                                                                        delete p;
                                                                    });
    if (!unwritable) GTEST_SKIP() << "cannot make a folder read-only here";
    ASSERT_NO_FATAL_FAILURE(startAndType("shelf/DEMO", "AB"));
    ASSERT_NO_FATAL_FAILURE(endBySignal());
    EXPECT_EQ(exitStatus(), "1");
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    std::string pane = paneText();
    EXPECT_NE(pane.find("the unsaved changes are lost: cannot write " + (shelf / "DEMO.NFO.save").string()),
              std::string::npos)
        << pane;
    EXPECT_EQ(readBytes(shelf / "DEMO.NFO"), original_);
    EXPECT_FALSE(fs::exists(shelf / "DEMO.NFO.save"));
}

// Two editors on one file, in two panes: the second is told of the first when it opens the file,
// and the page the first saved meanwhile is not overwritten by the second's save, which goes
// beside the file instead.
TEST_F(TerminalHostTest, TwoEditorsOnOneFileNeitherLosesItsPage) {
    std::string tpedit = "TERM=screen " + std::string(TPEDIT_BINARY) + " DEMO";
    // One window of two 80 x 25 panes, one above the other.
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO", 51, false);
    Tmux& t = *tmux_;
    t.target("%0");
    ASSERT_NO_FATAL_FAILURE(play({{"the first has loaded the page", [](const Tmux&) {}, 0, 13 + 24, "File:DEMO"}}));
    tmux_->run("split-window -v -l 25 -t %0 -c " + quote(folder_.string()) + " " + quote(tpedit));
    ASSERT_NO_FATAL_FAILURE(play({{"the first, in its half", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    t.target("%1");
    ASSERT_NO_FATAL_FAILURE(play({{"the second is told", [](const Tmux&) {}, 0, 24,
                                   "Note: DEMO is open in another tpedit too"},
                                  {"and then edits", [](const Tmux&) {}, 0, 24, "File:DEMO"}}));
    t.target("%0");
    ASSERT_NO_FATAL_FAILURE(play({{"the first types", [](const Tmux& t) { t.text("A"); }, 43, 3, "A"},
                                  {"and saves", [](const Tmux& t) { t.keys("F8 y"); }, 50, 24, "        "}}));
    t.target("%1");
    ASSERT_NO_FATAL_FAILURE(
        play({{"the second types", [](const Tmux& t) { t.text("B"); }, 43, 3, "B"},
              {"and is refused", [](const Tmux& t) { t.keys("F8 y"); }, 0, 24,
               "Error: DEMO changed on disk; page kept in DEMO.NFO.save"},
              {"still modified", [](const Tmux&) {}, 50, 24, "modified"}}));
    std::vector<uint8_t> file = readBytes(folder_ / "DEMO.NFO"), kept = readBytes(folder_ / "DEMO.NFO.save");
    ASSERT_EQ(file.size(), original_.size());
    ASSERT_EQ(kept.size(), 1224u);
    EXPECT_EQ(file[0], 'A') << "the first editor's page stays";
    EXPECT_EQ(kept[0], 'B') << "the second editor's page is beside it";
    EXPECT_TRUE(std::equal(original_.begin() + 2, original_.end(), file.begin() + 2));
    EXPECT_TRUE(std::equal(original_.begin() + 2, original_.begin() + 1224, kept.begin() + 2));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalHostRecoveryTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string("SIG") + sigabbrev_np(info.param);
                         });

}  // namespace

namespace {

// Each cell the pointer moves is one step of a drag, across, down, back, up and on diagonals; a
// paint stroke paints every cell it crosses.
TEST_F(TerminalHostTest, DragsFollowThePointerCellForCell) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    auto sample = [this](int column, int row, int width) { return samplePage(column, row, width); };
    // Left button down at the first cell, held through the others, let go at the last.
    auto path = [](std::vector<std::pair<int, int>> cells) {
        return [cells](const Tmux& t) {
            t.mouse(0, cells.front().first, cells.front().second, 'M');
            for (size_t i = 1; i < cells.size(); ++i) t.mouse(0, cells[i].first, cells[i].second, 'M', true);
            t.mouse(0, cells.back().first, cells.back().second, 'm');
        };
    };
    const std::vector<Step> steps = {
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"},
        {"6 cells right and 4 rows down: a block of 7 x 5",
         [](const Tmux& t) {
             t.drag(0, 45, 5, 51, 9);
             t.text("b");
         },
         44, 5, sample(44, 5, 1) + "bbbbbbb" + sample(52, 5, 1)},
        {"its last row", [](const Tmux&) {}, 44, 9, sample(44, 9, 1) + "bbbbbbb" + sample(52, 9, 1)},
        {"and no more", [](const Tmux&) {}, 45, 10, sample(45, 10, 7)},
        {"2 cells on the diagonal: 3 x 3",
         [path](const Tmux& t) {
             path({{60, 5}, {61, 6}, {62, 7}})(t);
             t.text("d");
         },
         59, 5, sample(59, 5, 1) + "ddd" + sample(63, 5, 1)},
        {"its last row", [](const Tmux&) {}, 59, 7, sample(59, 7, 1) + "ddd" + sample(63, 7, 1)},
        {"and no more", [](const Tmux&) {}, 60, 8, sample(60, 8, 3)},
        {"4 right, 3 down, then 2 back and 1 up: 3 x 3",
         [path](const Tmux& t) {
             path({{63, 13},
                   {64, 13},
                   {65, 13},
                   {66, 13},
                   {67, 13},
                   {67, 14},
                   {67, 15},
                   {67, 16},
                   {66, 16},
                   {65, 16},
                   {65, 15}})(t);
             t.text("u");
         },
         62, 13, sample(62, 13, 1) + "uuu" + sample(66, 13, 1)},
        {"its last row", [](const Tmux&) {}, 62, 15, sample(62, 15, 1) + "uuu" + sample(66, 15, 1)},
        {"and no more", [](const Tmux&) {}, 63, 16, sample(63, 16, 3)},
        {"a glyph typed is the brush",
         [](const Tmux& t) {
             t.click(43, 20);
             t.text("p");
         },
         43, 20, "p", 44, 20},
        {"a paint stroke across 5 cells paints 5", [](const Tmux& t) { t.drag(2, 50, 18, 54, 18); }, 49, 18,
         sample(49, 18, 1) + "ppppp" + sample(55, 18, 1)},
        // One report for a fast move: the brush and the corner still end on the pointer's cell.
        {"12 right and 6 down in one report, held there: the brush is on the pointer's cell",
         [](const Tmux& t) {
             t.mouse(2, 63, 3, 'M');
             t.mouse(2, 75, 9, 'M', true);
         },
         67, 9, sample(67, 9, 1) + "pppppppp" + sample(76, 9, 1), 75, 9},
        {"and has painted its way there", [](const Tmux& t) { t.mouse(2, 75, 9, 'm'); }, 63, 3, "p"},
        {"the same with the left button: the block's corner is on the pointer's cell",
         [](const Tmux& t) {
             t.mouse(0, 45, 10, 'M');
             t.mouse(0, 57, 16, 'M', true);
         },
         -1, 0, "", 57, 16},
        {"a block of 13 x 7",
         [](const Tmux& t) {
             t.mouse(0, 57, 16, 'm');
             t.text("k");
         },
         44, 10, sample(44, 10, 1) + std::string(13, 'k') + sample(58, 10, 1)},
        {"its last row", [](const Tmux&) {}, 44, 16,
         sample(44, 16, 1) + std::string(13, 'k') + sample(58, 16, 1)},
        {"and no more", [](const Tmux&) {}, 45, 17, sample(45, 17, 13)},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
}

}  // namespace

namespace {

// 80 x 24, the size most terminals start at: row 22, which only ever holds blanks, is left out,
// and everything below it, the cursor and the mouse included, is one terminal row up.
TEST_F(TerminalHostTest, EightyByTwentyFourLeavesOutTheBlankRow) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO", 24);
    ASSERT_EQ(tmux_->format("#{pane_height}"), "24");
    ASSERT_NO_FATAL_FAILURE(play({
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor", 43, 3},
        {"the edit area's frame in place", [](const Tmux&) {}, 42, 21, "└──"},
        {"the bottom rule one row up", [](const Tmux&) {}, 0, 22, "────────"},
        {"the status line on the last row", [](const Tmux&) {}, 0, 23, "File:DEMO     Row:1  Column:1"},
        {"a click above the row left out", [](const Tmux& t) { t.click(50, 20); }, 0, 23,
         "File:DEMO     Row:18  Column:8", 50, 20},
        {"the name prompt and its cursor on the last row", [](const Tmux& t) { keys(t, "F7"); }, 0, 23,
         "Enter Corvanet name:", 20, 23},
        {"its echo", [](const Tmux& t) { t.text("de"); }, 20, 23, "de", 22, 23},
        {"Esc: back", [](const Tmux& t) { keys(t, "Escape"); }, 0, 23, "File:DEMO     Row:18  Column:8", 50,
         20},
        {"F8: the question on the last row", [](const Tmux& t) { keys(t, "F8"); }, 0, 23,
         "save changes? <Y/N>:", 20, 23},
        {"Esc", [](const Tmux& t) { keys(t, "Escape"); }, 0, 23, "File:DEMO "},
        {"23 rows: the notice", [](const Tmux& t) { t.run("resize-window -t 0 -x 80 -y 23"); }, 0, 0,
         "tpedit needs a terminal of 80 x 24; this one is 80 x 23."},
        {"24 rows again: the editor", [](const Tmux& t) { t.run("resize-window -t 0 -x 80 -y 24"); }, 0, 23,
         "File:DEMO     Row:18  Column:8", 50, 20},
    }));
}

}  // namespace

namespace {

// Stopped from outside (SIGTSTP) while its page blinks, and brought back with the shell's fg, a
// few times: the shell's screen comes back while it is stopped, the editor is drawn again and
// takes keys when continued, and nothing it draws ever lands on the shell's screen.
TEST_F(TerminalHostTest, StoppedAndContinuedFromAShellNothingLeaksOntoItsScreen) {
    // An interactive shell with job control, so that tpedit runs as a job of its own.
    tmux_->start(folder_, folder_ / "tmux.conf", "PS1='$ ' bash --norc --noprofile -i", 25, false);
    tmux_->text(std::string(TPEDIT_BINARY) + " DEMO");
    tmux_->keys("Enter");
    ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    std::string shell = tmux_->format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    ASSERT_TRUE(children >> pid);
    auto processState = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t at = text.rfind(')');
        return at == std::string::npos || at + 2 >= text.size() ? '?' : text[at + 2];
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(kill(pid, SIGTSTP), 0);
        for (int tries = 0; tries < 250 && (processState() != 'T' || tmux_->format("#{alternate_on}") != "0");
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(processState(), 'T') << "stopped";
        ASSERT_EQ(tmux_->format("#{alternate_on}"), "0") << "stopped: the shell's screen is back";
        // Longer than a blink phase, so that one is due when it goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tmux_->text("fg");
        tmux_->keys("Enter");
        ASSERT_NO_FATAL_FAILURE(
            play({{"continued: drawn again", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor", 43, 3}}));
        EXPECT_EQ(tmux_->format("#{alternate_on}"), "1");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_NO_FATAL_FAILURE(play({
        {"and it takes keys", [](const Tmux& t) { t.text("k"); }, 43, 3, "k", 44, 3},
        {"Esc asks", [](const Tmux& t) { keys(t, "Escape"); }, 0, 24, "save changes? <Y/N>:"},
    }));
    tmux_->text("n");
    for (int tries = 0; tries < 250 && tmux_->format("#{alternate_on}") != "0"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(tmux_->format("#{alternate_on}"), "0") << "it ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string shown = tmux_->run("capture-pane -p -S - -t 0");  // with what scrolled away
    for (const char* text : {"Press any key", "Pelko", "Catalogue"}) {
        EXPECT_EQ(shown.find(text), std::string::npos) << text << " on the shell's screen:\n" << shown;
    }
}

}  // namespace

// The terminal is given back in its normal mode on every way out of the editor:
// a normal end, Ctrl+C at the name prompt, SIGTERM, SIGHUP and SIGSEGV. Each
// case runs tpedit in a tmux pane of its own and then reads the pane's line
// discipline, tmux's view of its modes, and every byte tpedit wrote.
namespace ways_out {

namespace {

namespace fs = std::filesystem;

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to five seconds for `done`.
template <typename Done>
bool eventually(Done done) {
    for (int tries = 0; tries < 250; ++tries) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct WayOut {
    const char* name;
    bool withFile;       // started on a title file, else at the name prompt
    const char* keys;    // tmux key names sent once the editor shows, or null
    int signal;          // sent to tpedit once it shows, or 0
    const char* status;  // the shell's $? afterwards, or null where it means nothing
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

// The modes a program may switch on, as the escape sequences that switch them:
// each must be off again by the end of what tpedit wrote.
struct ModeState {
    std::map<int, bool> privateModes;  // CSI ? n h / l
    int kittyPushes = 0;               // CSI > flags u pushes, CSI < n u pops
};

ModeState modesAtEnd(const std::string& out) {
    ModeState state;
    for (size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] != '\x1b' || out[i + 1] != '[') continue;
        size_t end = i + 2;
        while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
        if (end >= out.size()) break;
        std::string body = out.substr(i + 2, end - i - 2);
        char final = out[end];
        if (!body.empty() && body[0] == '?' && (final == 'h' || final == 'l')) {
            std::stringstream fields(body.substr(1));
            std::string field;
            while (std::getline(fields, field, ';')) state.privateModes[atoi(field.c_str())] = final == 'h';
        } else if (final == 'u' && !body.empty() && body[0] == '>') {
            ++state.kittyPushes;
        } else if (final == 'u' && !body.empty() && body[0] == '<') {
            state.kittyPushes -= body.size() > 1 ? atoi(body.c_str() + 1) : 1;
        }
        i = end;
    }
    return state;
}

class TerminalHostRestoreTest : public ::testing::TestWithParam<WayOut> {
protected:
    void SetUp() override {
        ASSERT_EQ(system("command -v tmux >/dev/null"), 0) << "tmux is needed (scripts/packages)";
        std::string pattern = (fs::temp_directory_path() / "tpedit-restore-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        socket_ = "tpedit-restore-" + std::to_string(getpid());
        auto page = testing_support::makePage('o', 0x1E, 100);
        std::ofstream(folder_ / "TITLE.NFO", std::ios::binary)
            .write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
        std::ofstream(folder_ / "tmux.conf") << "set -s escape-time 0\nset -g status off\n"
                                             << "set -g default-terminal screen\n";
    }
    void TearDown() override {
        if (HasFailure()) fprintf(stderr, "pane at the failure:\n%s\n", tmux("capture-pane -p -t 0").c_str());
        tmux("kill-server");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string tmux(const std::string& arguments) const {
        return testing_support::runShell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null").output;
    }
    std::string format(const std::string& names) const {
        std::string out = tmux("display-message -p -t 0 " + shellQuote(names));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    bool showing(const std::string& text) const {
        return tmux("capture-pane -p -t 0").find(text) != std::string::npos;
    }

    // The pane's shell records the line discipline before and after tpedit and
    // its exit status, then keeps the pane alive so that tmux still reports its
    // modes; it waits for "go" so that every byte tpedit writes is piped to a
    // file.
    void start(const WayOut& way) {
        std::string script =
            "ulimit -c 0; stty -g >before; while [ ! -e go ]; do "
            "sleep 0.02; done; " +
            shellQuote(TPEDIT_BINARY) + (way.withFile ? " title" : "") +
            "; echo $? >status; stty -g >after; stty -a >modes; "
            "touch ended; exec sleep 600";
        tmux("-f " + shellQuote((folder_ / "tmux.conf").string()) + " new-session -d -x 80 -y 25 -c " +
             shellQuote(folder_.string()) + " " + shellQuote("sh -c " + shellQuote(script)));
        ASSERT_TRUE(eventually([&] { return fs::exists(folder_ / "before"); }))
            << "the pane's shell did not start";
        tmux("pipe-pane -o -t 0 " + shellQuote("cat >>" + shellQuote((folder_ / "written").string())));
        std::ofstream(folder_ / "go");
    }

    fs::path folder_;
    std::string socket_;
};

TEST_P(TerminalHostRestoreTest, LeavesTheTerminalAsItFoundIt) {
    const WayOut& way = GetParam();
    start(way);
    const char* ready = way.withFile ? "Pelko Title Page Editor" : "Enter Corvanet name:";
    ASSERT_TRUE(eventually([&] { return showing(ready); })) << "tpedit did not show " << ready;
    ASSERT_EQ(format("#{alternate_on}"), "1") << "the editor runs on the alternate screen";
    if (way.keys) tmux(std::string("send-keys -t 0 ") + way.keys);
    if (way.signal) {
        std::string shell = format("#{pane_pid}");
        int pid = atoi(slurp("/proc/" + shell + "/task/" + shell + "/children").c_str());
        ASSERT_GT(pid, 0) << "no tpedit under the pane's shell " << shell;
        ASSERT_EQ(kill(pid, way.signal), 0);
    }
    ASSERT_TRUE(eventually([&] { return fs::exists(folder_ / "ended"); })) << "tpedit did not end";

    if (way.status) {
        EXPECT_EQ(slurp(folder_ / "status"), std::string(way.status) + "\n");
    }
    EXPECT_EQ(slurp(folder_ / "after"), slurp(folder_ / "before")) << "the line discipline was not restored";
    std::set<std::string> modes;
    std::stringstream words(slurp(folder_ / "modes"));
    for (std::string word; words >> word;) modes.insert(word);
    for (const char* mode : {"echo", "icanon", "isig", "icrnl", "opost"}) {
        EXPECT_TRUE(modes.count(mode)) << "stty -a does not show " << mode << " on";
    }
    EXPECT_EQ(format("#{alternate_on} "
                     "#{mouse_any_flag}#{mouse_all_flag}#{mouse_button_flag}"
                     "#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} "
                     "#{cursor_flag}"),
              "0 000000 1")
        << "alternate screen, mouse reporting and the cursor as tmux sees them";

    std::string written = slurp(folder_ / "written");
    ASSERT_FALSE(written.empty()) << "nothing tpedit wrote reached the pipe";
    ModeState end = modesAtEnd(written);
    for (int mode : {1049, 1047, 47, 1000, 1002, 1003, 1005, 1006, 1015, 1016, 2004, 1004}) {
        EXPECT_FALSE(end.privateModes[mode]) << "mode ?" << mode << " left on";
    }
    EXPECT_LE(end.kittyPushes, 0) << "kitty keyboard flags left pushed";
    EXPECT_TRUE(end.privateModes.count(25) == 0 || end.privateModes[25]) << "the cursor left hidden";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, TerminalHostRestoreTest,
                         ::testing::Values(WayOut{"NormalEnd", true, "Escape", 0, "0"},
                                           WayOut{"CtrlCAtTheNamePrompt", false, "C-c", 0, nullptr},
                                           WayOut{"Sigterm", true, nullptr, SIGTERM, "143"},
                                           WayOut{"Sighup", true, nullptr, SIGHUP, "129"},
                                           WayOut{"Sigsegv", true, nullptr, SIGSEGV, "139"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace ways_out

// tpedit in kitty under Xvfb, with real key presses and releases from xdotool: in --keys the flag
// byte tells right Shift (bit 0) from left Shift (bit 1), and in the editor each Shift key steers
// its own palette. Skips when kitty, Xvfb or xdotool is missing; every wait is bounded and
// everything started is ended.
namespace in_kitty {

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

std::string output(const std::string& command) { return testing_support::runShell(command).output; }

class TerminalHostInKittyTest : public ::testing::Test {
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
        std::vector<std::string> argv{"kitty",
                                      "--config",
                                      "NONE",
                                      "-o",
                                      "allow_remote_control=yes",
                                      "--listen-on",
                                      socket_,
                                      "-o",
                                      "initial_window_width=900",
                                      "-o",
                                      "initial_window_height=500",
                                      "-o",
                                      "remember_window_size=no",
                                      "-e",
                                      TPEDIT_BINARY};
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

TEST_F(TerminalHostInKittyTest, TheFlagByteTellsLeftShiftFromRightShift) {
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

TEST_F(TerminalHostInKittyTest, EachShiftKeySteersItsOwnPaletteFromTheEditArea) {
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

}  // namespace in_kitty
