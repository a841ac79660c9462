// tpedit in a real terminal multiplexer: keys and mouse reports go into a tmux pane, the screen
// comes back with capture-pane, and the saved file's bytes are checked at the end. The steps are
// a table, so that a new feature is a new row.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hosts/cp437.h"

namespace {

namespace fs = std::filesystem;

// Wraps text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. An empty string becomes '', which still
// counts as one argument.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that cannot be opened gives an empty vector, not an error, so callers compare sizes
// before they index the result.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One tmux server of our own, with one 80 x 25 pane running tpedit.
class Tmux {
public:
    // The process id in the socket name keeps test processes running side by side on separate
    // servers. Tests within one process share the name, so a server has to be gone before the next
    // test starts its own.
    Tmux() : socket_("tpedit-test-" + std::to_string(getpid())) {}
    // If no server was started, as in a skipped test, tmux's complaint goes to /dev/null and
    // nothing else happens.
    ~Tmux() { run("kill-server"); }

    // Hands the arguments to a shell as they are, so callers must quote whatever the shell could
    // interpret. The result is tmux's standard output. Errors are discarded and the exit status is
    // not looked at, so a failed command shows up as empty output.
    std::string run(const std::string& arguments) const {
        std::string command = "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            // Waits for the tmux client to end, which keeps successive commands in order.
            pclose(pipe);
        }
        return out;
    }

    // The command goes through two shells: the one popen starts and the one in the pane. The outer
    // quote() keeps $? and the redirection for the pane's shell, so exit-status holds tpedit's
    // status and lands in `folder`, the pane's working directory. tmux reads the -f file when its
    // server starts, so this must be the first command a test sends.
    void start(const fs::path& folder, const fs::path& config, const std::string& command, int rows = 25) {
        run("-f " + quote(config.string()) + " new-session -d -x 80 -y " + std::to_string(rows) + " -c " +
            quote(folder.string()) +
            " " + quote("TERM=screen " + command + "; echo $? >exit-status"));
    }

    // Takes tmux key names separated by spaces, such as "Down Down Right". They are not quoted, so
    // that the shell splits them into separate arguments.
    void keys(const std::string& names) const { run("send-keys -t 0 " + names); }
    // With -l tmux sends the characters themselves, so a text that happens to spell a key name is
    // still typed letter by letter.
    void text(const std::string& literal) const { run("send-keys -t 0 -l " + quote(literal)); }
    void bytes(const std::string& raw) const {
        std::string hex;
        char word[8];
        // The unsigned type matters: a negative char would be widened and print as ffffffxx
        // instead of two digits. The two bytes ESC [ become " 1b 5b", and these leading spaces
        // also separate the first byte from -H.
        for (unsigned char c : raw) {
            snprintf(word, sizeof word, " %02x", c);
            hex += word;
        }
        run("send-keys -t 0 -H" + hex);
    }
    // A left click on a cell (0-based), as an SGR mouse report.
    // SGR mouse reports at a cell (0-based): button 0 left, 2 right; `motion` while held.
    void mouse(int button, int column, int row, char final, bool motion = false) const {
        // Reports count cells from 1, so cell (43, 3) is sent as "44;4".
        std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
        // Motion adds 32 to the button: a move with the right button held is sent as 34. The final
        // letter tells a press or a move ('M') from a release ('m'). A left press at (43, 3) is
        // ESC [<0;44;4M.
        bytes("\x1b[<" + std::to_string(button + (motion ? 32 : 0)) + ";" + at + final);
    }
    void click(int column, int row) const {
        mouse(0, column, row, 'M');
        mouse(0, column, row, 'm');
    }
    // Press at the first cell, move cell by cell along the row and then down the column to
    // the last, and let go there.
    void drag(int button, int fromColumn, int fromRow, int toColumn, int toRow) const {
        // From (47, 6) to (49, 8) this sends a press at 47,6, moves to 48,6, 49,6, 49,7 and 49,8,
        // and a release at 49,8. The loops count upwards, so a target to the left or above gets no
        // moves in that direction.
        mouse(button, fromColumn, fromRow, 'M');
        for (int c = fromColumn + 1; c <= toColumn; ++c) mouse(button, c, fromRow, 'M', true);
        for (int r = fromRow + 1; r <= toRow; ++r) mouse(button, toColumn, r, 'M', true);
        mouse(button, toColumn, toRow, 'm');
    }

    // The screen: one string a row, one UTF-8 character a cell.
    std::vector<std::vector<std::string>> screen() const {
        std::vector<std::vector<std::string>> rows;
        std::string text = run("capture-pane -p -t 0");
        std::vector<std::string> row;
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '\n') {
                // A row is stored when its newline arrives. Rows can be shorter than the pane
                // because tmux drops trailing blanks, which cells() makes up for.
                rows.push_back(row);
                row.clear();
                ++i;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte gives the length of the UTF-8 character: 'A' takes 1 byte, while '║'
            // (E2 95 91) takes 3. One entry per character equals one per cell as long as no
            // character is double-width or combining.
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            row.push_back(text.substr(i, length));
            i += length;
        }
        return rows;
    }
    // The -e option keeps the escape sequences for styleOf(), and equal -S and -E limits cut the
    // capture down to this one row.
    std::string styledRow(int row) const {
        std::string r = std::to_string(row);
        return run("capture-pane -p -e -t 0 -S " + r + " -E " + r);
    }
    // Asks tmux for the value of a format such as #{cursor_x}. The quotes keep the shell from
    // reading # as the start of a comment, and the trailing newline is removed so that results
    // compare directly.
    std::string format(const std::string& what) const {
        std::string out = run("display-message -p -t 0 " + quote(what));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string socket_;
};

// Reads `width` cells from one row. Cells past the row's end count as blanks, and a row below the
// capture gives an empty string. Column and row must not be negative, which is why play() skips
// this call for row -1.
std::string cells(const std::vector<std::vector<std::string>>& screen, int column, int row, int width) {
    std::string out;
    if (row >= static_cast<int>(screen.size())) return out;
    for (int c = column; c < column + width; ++c) {
        out += c < static_cast<int>(screen[row].size()) ? screen[row][c] : " ";
    }
    return out;
}

// The SGR parameters in effect where `text` first appears in a styled row.
std::string styleOf(const std::string& styled, const std::string& text) {
    size_t at = styled.find(text);
    if (at == std::string::npos) return "(not found)";
    std::string style;
    // Replays the SGR sequences in front of the match. A lone 0 or an empty parameter clears the
    // style and others are appended, so 1, 0, 93, 44 leaves "93;44". Later colours do not replace
    // earlier ones in the string, so callers look for a parameter inside it.
    for (size_t i = 0; i < at; ++i) {
        if (styled[i] != '\x1b' || i + 1 >= at || styled[i + 1] != '[') continue;
        size_t end = styled.find('m', i);
        // A sequence that is not finished before the text cannot affect it, so the scan ends here.
        if (end == std::string::npos || end > at) break;
        std::string params = styled.substr(i + 2, end - i - 2);
        style = params == "0" || params.empty() ? "" : (style.empty() ? "" : style + ";") + params;
        i = end;
    }
    return style;
}

// What the user does and what the screen must then show, within a few seconds.
struct Step {
    // Names the step in the failure message.
    const char* what;
    // Run once, before the polling starts. An empty function makes the step a further check on the
    // state the step before it left.
    std::function<void(const Tmux&)> act;
    int column, row;       // where `expected` must show (a 0-based cell), row -1: no text check
    std::string expected;  // UTF-8
    // The defaults let a row of the table leave the cursor out. The column alone decides whether
    // the cursor is checked.
    int cursorColumn = -1, cursorRow = -1;  // the terminal cursor, -1: not checked
};

// Gives each test a fresh folder with a copy of the sample and a tmux configuration. A test calls
// start(), then play() with its steps, and reads exitStatus() before it looks at what tpedit left
// behind. The Tmux object exists from construction, but its server runs only after start().
class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and leaves folder_ empty, which TearDown relies on.
        if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        folder_ = fs::temp_directory_path() / ("tpedit-tmux-" + std::to_string(getpid()));
        // The name depends on the process id alone, so an earlier test or a dead process may have
        // used it. copy_file would throw if the sample were already there.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        original_ = readBytes(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO");
        // The page takes 34 columns x 18 rows x 2 bytes = 1224 bytes. The file has to be longer,
        // so that there is something left to compare behind the page after saving.
        ASSERT_GT(original_.size(), 1224u);
        fs::copy_file(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", folder_ / "DEMO.NFO");
        // No prefix delay for Esc, and the pane kept after tpedit ends so that its end can be seen.
        std::ofstream(folder_ / "tmux.conf") << "set -s escape-time 0\nset -g remain-on-exit on\n"
                                             << "set -g status off\nset -g default-terminal screen\n";
    }
    void TearDown() override {
        // The screen has to be printed before the server is killed, as it is lost with it.
        if (HasFailure() && tmux_) {
            fprintf(stderr, "screen at the failure:\n%s\n", tmux_->run("capture-pane -p -t 0").c_str());
        }
        // Ends the server, and the pane with it, before the folder they work in is deleted.
        tmux_.reset();
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    // Plays the steps; a step's expectation is polled for, so slow machines only run slower.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            // The action is not repeated while polling: a key sent twice would change the state
            // that the later steps build on.
            step.act(*tmux_);
            bool met = false;
            std::string seen, cursor;
            // Up to 250 tries with 20 ms between them wait at least 5 seconds before giving up.
            // Text and cursor have to match in the same try. An expectation that held before the
            // action passes at the first try, so such a step does not show that the action has
            // been handled.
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
            // The assertion returns from play() alone. Callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE so that the test stops too.
            ASSERT_TRUE(met) << step.what << ": wanted \"" << step.expected << "\" at " << step.column << ","
                             << step.row << ", saw \"" << seen << "\"; cursor at " << cursor;
        }
    }

    static size_t width(const std::string& utf8) {
        size_t n = 0;
        // Counts the bytes that start a character and skips continuation bytes (10xxxxxx): "┌─┐"
        // is 9 bytes but 3 cells.
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    }

    // tpedit's exit status, once the shell in the pane has written it ("" if it never does).
    std::string exitStatus() const {
        for (int tries = 0; tries < 250; ++tries) {
            std::ifstream in(folder_ / "exit-status");
            std::string status;
            // The shell creates the file before echo writes to it, so a read can find it missing
            // or still empty. Both make getline fail and lead to another try.
            if (std::getline(in, status)) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }

    // What the sample page shows at a screen cell and the `width` - 1 after it.
    std::string samplePage(int column, int row, int width) const {
        std::string out;
        // The page starts at cell (43, 3) with 34 cells a row, each a glyph byte followed by an
        // attribute byte. Cell (44, 4) is at (34 + 1) * 2 = 70. Columns must stay within 43 to 76
        // and rows within 3 to 20, since column 77 would already read from the next row.
        for (int c = column; c < column + width; ++c) {
            hosts::appendUtf8(
                out, hosts::cp437ToUnicode(original_[static_cast<size_t>(((row - 3) * 34 + c - 43) * 2)]));
        }
        return out;
    }

    fs::path folder_;
    // The sample as it was before tpedit ran, used both for the expected screens and for the saved
    // bytes.
    std::vector<uint8_t> original_;
    std::unique_ptr<Tmux> tmux_ = std::make_unique<Tmux>();
};

void keys(const Tmux& t, const char* names) { t.keys(names); }

TEST_F(TmuxTest, EditsTheSamplePageAndSavesIt) {
    auto sample = [this](int column, int row, int width) { return samplePage(column, row, width); };
    // The steps below share one session, so each starts from the cursor, page and selection the
    // earlier ones left. Moving or removing a row of the table can break the rows after it.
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
             // Moves to (44, 4) before the click, because the click in the palette leaves the
             // cursor where it is. The raw bytes after it are xterm's form for a modified key: 2
             // stands for Shift and 13 for Enter.
             t.keys("Right");
             t.click(2, 7);  // 'A': palette row 4, column 1
             t.bytes("\x1b[27;2;13~");
         },
         44, 4, "A", 45, 4},
        {"click an attribute, type with it",
         [](const Tmux& t) {
             // The palette's first cell is (22, 3), the column gives the low hex digit and the row
             // the high one: 14 and 1 make 1E.
             t.click(22 + 14, 3 + 1);  // attribute 1E: yellow on blue
             // Typing Z also selects it as the glyph to paint with. The paint step further down
             // expects "ZZ" although an x fills a block in between.
             t.text("Z");
         },
         45, 4, "Z", 46, 4},
        {"click in the edit area moves the cursor", [](const Tmux& t) { t.click(50, 10); }, -1, -1, "", 50,
         10},
        // A drag marks a block, a step for each cell the pointer moves: two cells right and two
        // down give a block of 3 x 3.
        {"drag a block, type to fill it",
         [](const Tmux& t) {
             // The expected text includes the sample's cells on both sides, 46 and 50, so a fill
             // that is one column too wide fails.
             t.drag(0, 47, 6, 49, 8);
             t.text("x");
         },
         46, 6, sample(46, 6, 1) + "xxx" + sample(50, 6, 1), 47, 6},
        {"the fill's last row", [](const Tmux&) {}, 47, 8, "xxx"},
        {"Ctrl+B and arrows mark a block, F5 frames it",
         [](const Tmux& t) {
             // The fill left the cursor at (47, 6), so four steps right reach (51, 6), clear of
             // the x block. Two more each way make a block of 3 x 3.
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

    // This step checks neither text nor cursor and so passes at once. The wait for the end is in
    // exitStatus(), which must come before the terminal flags and the saved file are examined.
    ASSERT_NO_FATAL_FAILURE(play({{"Esc leaves", [](const Tmux& t) { keys(t, "Escape"); }, -1, -1, ""}}));
    EXPECT_EQ(exitStatus(), "0");
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0") << "the alternate screen was left";
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0") << "mouse reporting was turned off";

    std::vector<uint8_t> saved = readBytes(folder_ / "DEMO.NFO");
    // Fatal on a mismatch, because the indexing and the std::equal below rely on equal sizes.
    ASSERT_EQ(saved.size(), original_.size());
    auto page = [&](int column, int row) {  // (glyph, attribute) of a screen cell
        size_t at = static_cast<size_t>(((row - 3) * 34 + (column - 43)) * 2);
        return std::make_pair(saved[at], saved[at + 1]);
    };
    EXPECT_EQ(page(43, 3).first, 'H');
    EXPECT_EQ(page(44, 3).first, 'i');
    EXPECT_EQ(page(44, 4).first, 'A');
    EXPECT_EQ(page(45, 4), std::make_pair(uint8_t('Z'), uint8_t(0x1E)));
    // Bytes 68 and 69 are the first cell of the page's second row: 1 * 34 * 2 = 68.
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

TEST_F(TmuxTest, TheKeyTestScreenShowsCodesAndFlags) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " --keys");
    // The click is sent as a press without a release, so the button still shows as held. Its 11;6
    // counts from 1 and must come out as cell 10, 5.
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
    // The table has already waited for the first Esc to show as 011B, so this one arrives as a
    // second, separate key.
    keys(*tmux_, "Escape");
    EXPECT_EQ(exitStatus(), "0") << "Esc twice leaves";
}

}  // namespace

namespace {

TEST_F(TmuxTest, FollowsResizesWithANoticeWhenTooSmall) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    const std::vector<Step> steps = {
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"},
        {"too small: a notice", [](const Tmux& t) { t.run("resize-window -t 0 -x 60 -y 20"); }, 0, 0,
         "tpedit needs a terminal of 80 x 24; this one is 60 x 20."},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
    // The flag must be clear beforehand, or the check for 1 further down would prove nothing.
    EXPECT_EQ(tmux_->format("#{window_bell_flag}"), "0");
    // The notice is on the screen already, so both steps pass at once. The loop after them is what
    // waits for the bell, for 100 tries of 20 ms.
    ASSERT_NO_FATAL_FAILURE(
        play({{"a key meanwhile", [](const Tmux& t) { t.text("Q"); }, 0, 0, "tpedit needs"},
              {"a click meanwhile", [](const Tmux& t) { t.click(50, 10); }, 0, 0, "tpedit needs"}}));
    for (int tries = 0; tries < 100 && tmux_->format("#{window_bell_flag}") != "1"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(tmux_->format("#{window_bell_flag}"), "1") << "the key got the bell";
    // In a window of 100 x 29 the 80 x 25 screen moves by (100 - 80) / 2 = 10 columns and (29 -
    // 25) / 2 = 2 rows. The title goes from (2, 0) to (12, 2) and the page's first cell from (43,
    // 3) to (53, 5).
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
class TmuxSignalTest : public TmuxTest, public ::testing::WithParamInterface<int> {};

TEST_P(TmuxSignalTest, EndsWithTheTerminalBack) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    // Shows that the alternate screen was on, so that the 0 after the signal means it was left.
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "1");
    // The pane runs a shell that runs tpedit.
    std::string shell = tmux_->format("#{pane_pid}");
    // Linux lists a process's children here. The step above has seen the editor's screen, so
    // tpedit is already running as the shell's child.
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    ASSERT_TRUE(children >> pid);
    // The signal goes to tpedit and not to the shell, which has to live on to write the exit
    // status.
    ASSERT_EQ(kill(pid, GetParam()), 0);
    // A shell reports a program ended by a signal as 128 plus its number, so SIGTERM (15) gives
    // 143.
    EXPECT_EQ(exitStatus(), std::to_string(128 + GetParam()));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, TmuxSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // sigabbrev_np is a glibc function that returns the name without its
                             // prefix, "TERM" for SIGTERM.
                             return std::string("SIG") + sigabbrev_np(info.param);
                         });

TEST(TerminalHost, WithoutATerminalItSaysSoAndEnds) {
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output at /dev/null. The pipe therefore carries the error text alone.
    std::string command = std::string(TPEDIT_BINARY) + " DEMO </dev/null 2>&1 >/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(out.rfind("tpedit: ", 0), 0u) << out;
}

}  // namespace

namespace {

TEST_F(TmuxTest, CtrlCAtTheNamePromptEndsWithTheTerminalBack) {
    // Started without a file name, so tpedit prompts for one. The prompt is 20 characters long,
    // which puts the cursor at column 20.
    tmux_->start(folder_, folder_ / "tmux.conf", TPEDIT_BINARY);
    ASSERT_NO_FATAL_FAILURE(play({
        {"it asks for a name", [](const Tmux&) {}, 0, 24, "Enter Corvanet name:", 20, 24},
        {"the name echoes", [](const Tmux& t) { t.text("de"); }, 20, 24, "de", 22, 24},
    }));
    keys(*tmux_, "C-c");
    // 130 is 128 + 2, the status a shell gives for a program ended by SIGINT.
    EXPECT_EQ(exitStatus(), "130");
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{mouse_any_flag}"), "0");
}

TEST_F(TmuxTest, StoppedAndContinuedItGivesTheTerminalBackAndRedraws) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    ASSERT_NO_FATAL_FAILURE(play({{"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"}}));
    std::string shell = tmux_->format("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    ASSERT_TRUE(children >> pid);
    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    // Waits for tpedit to hand back the screen before SIGCONT goes out. Continuing earlier could
    // hide whether it did so at all.
    for (int tries = 0; tries < 250 && tmux_->format("#{alternate_on}") != "0"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0") << "stopped: the shell's screen is back";
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(play({
        {"continued: drawn again", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor", 43, 3},
        {"and it takes keys", [](const Tmux& t) { t.text("k"); }, 43, 3, "k", 44, 3},
    }));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "1");
}

}  // namespace

namespace {

// A long path opens its file: the editor runs in the file's folder with the file's own name, and
// a name typed after F7 is taken from that folder.
TEST_F(TmuxTest, ALongPathOpensItsFileAndF7NamesAreTakenFromItsFolder) {
    fs::path deep = folder_ / "archive" / "databases" / "of-the-club";
    fs::create_directories(deep);
    fs::copy_file(folder_ / "DEMO.NFO", deep / "MAPS.NFO");
    std::vector<uint8_t> other = original_;
    // Changes the glyph of the page's first cell, so the last step can tell this file from
    // MAPS.NFO by the O at (43, 3).
    other[0] = 'O';
    std::ofstream(deep / "OTHER.NFO", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    std::string path = (deep / "MAPS.NFO").string();
    ASSERT_GT(path.size(), 39u);
    // The path is quoted here for the shell in the pane, and start() quotes the whole command
    // again for popen's shell. tpedit starts in folder_, which has no OTHER.NFO, so finding it
    // shows that the opened file's folder is used.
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
TEST_F(TmuxTest, F3TakesBackAWholeTerminalPaste) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    // The sample's cells under the paste: 6 for PASTED, which starts after the typed x, and 4 for
    // MORE, which starts at the page's left edge.
    const std::string row3 = samplePage(44, 3, 6), row4 = samplePage(43, 4, 4);
    ASSERT_NO_FATAL_FAILURE(play({
        {"it starts", [](const Tmux&) {}, 2, 0, "Pelko Title Page Editor"},
        {"a typed key", [](const Tmux& t) { t.text("x"); }, 43, 3, "x", 44, 3},
        {"a paste over two rows",
         [](const Tmux& t) {
             t.run("set-buffer " + quote("PASTED\nMORE"));
             // With -p tmux puts bracketed paste codes around the text if the program has asked
             // for them, which lets it tell a paste from typed keys.
             t.run("paste-buffer -p -t 0");
         },
         43, 4, "MORE", 47, 4},
        {"its first row", [](const Tmux&) {}, 43, 3, "xPASTED"},
        {"F3: the paste is gone, the typed key stays", [](const Tmux& t) { keys(t, "F3"); }, 43, 3,
         "x" + row3},
        {"from both rows", [](const Tmux&) {}, 43, 4, row4},
    }));
}

}  // namespace

namespace {

// Each cell the pointer moves is one step of a drag, across, down, back, up and on diagonals; a
// paint stroke paints every cell it crosses.
TEST_F(TmuxTest, DragsFollowThePointerCellForCell) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO");
    auto sample = [this](int column, int row, int width) { return samplePage(column, row, width); };
    // Left button down at the first cell, held through the others, let go at the last.
    auto path = [](std::vector<std::pair<int, int>> cells) {
        // Captures the list by value, because the returned function runs after path() has ended.
        // The list must not be empty, as front() and back() are read.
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
             // Six moves right and four down from (45, 5) end at (51, 9). Both end cells count,
             // which makes 7 x 5.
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
             // The block spans the first and the last cell, (63, 13) to (65, 15), and not the
             // farthest point reached, (67, 16). The cells at column 66 and row 16 must show the
             // sample again.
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
             // Puts the cursor on the first cell of the page's last row, away from the blocks
             // above, and the p typed there becomes the glyph for the stroke that follows.
             t.click(43, 20);
             t.text("p");
         },
         43, 20, "p", 44, 20},
        {"a paint stroke across 5 cells paints 5", [](const Tmux& t) { t.drag(2, 50, 18, 54, 18); }, 49, 18,
         sample(49, 18, 1) + "ppppp" + sample(55, 18, 1)},
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));
}

}  // namespace

namespace {

// 80 x 24, the size most terminals start at: row 22, which only ever holds blanks, is left out,
// and everything below it, the cursor and the mouse included, is one terminal row up.
TEST_F(TmuxTest, EightyByTwentyFourLeavesOutTheBlankRow) {
    tmux_->start(folder_, folder_ / "tmux.conf", std::string(TPEDIT_BINARY) + " DEMO", 24);
    // Confirms that the pane really has 24 rows, since the positions below depend on it.
    ASSERT_EQ(tmux_->format("#{pane_height}"), "24");
    // The page itself keeps its place: a click at (50, 20) is row 20 - 3 + 1 = 18 and column 50 -
    // 43 + 1 = 8. The status line and prompts move from row 24 to 23. That position has to survive
    // the prompts and the resize to 23 rows and back.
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
        {"Esc: back", [](const Tmux& t) { keys(t, "Escape"); }, 0, 23, "File:DEMO     Row:18  Column:8", 50, 20},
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
