// The title page file on real files: naming, the extension, lengths, the name prompt, saving
// and every failure with its message, injected or made by changing the file behind the editor.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/run.h"
#include "pc/dosfiles.h"
#include "support/command_output.h"
#include "support/editor_fixture.h"
#include "support/layout_checks.h"
#include "support/message_log.h"

namespace {

using testing_support::Bytes;
using testing_support::Cells;
using testing_support::editArea;
using testing_support::editCell;
using testing_support::EditorTest;
using testing_support::expectErrorBeeps;
using testing_support::lineRow;
using testing_support::makePage;
using testing_support::MessageLog;
using testing_support::pageCells;
using testing_support::rowCells;
using testing_support::setPageCell;
using testing_support::statusRow;

const Cells namePrompt = lineRow("Enter Corvanet name:", 7);

// The page as the edit area shows it: glyph 0 as a blank.
Cells shownCells(const Bytes& page) {
    Cells cells;
    for (int i = 0; i < PageImageSize; i += 2) {
        cells.push_back(static_cast<uint16_t>((page[i] == 0 ? 0x20 : page[i]) | page[i + 1] << 8));
    }
    return cells;
}

class TitleFileTest : public EditorTest {
protected:
    // Starts without a name, with the messages watched from the first frame.
    scripted::ScriptedHost& startAsking() {
        log_.reset();
        return start({}, {}, [this](scripted::ScriptedHost& h) { log_ = std::make_unique<MessageLog>(h); });
    }
    scripted::ScriptedHost& startWatched(const Bytes& page) {
        writeFile("title.nfo", page);
        log_.reset();
        return start({"title"}, {},
                     [this](scripted::ScriptedHost& h) { log_ = std::make_unique<MessageLog>(h); });
    }
    MessageLog& log() { return *log_; }
    void TearDown() override {
        log_.reset();
        EditorTest::TearDown();
    }

    // A save that must fail with the message, leaving the file's bytes and the state as they were.
    void expectFailedSave(const std::string& message, const std::string& file, const Bytes& before) {
        auto& h = host();
        uint16_t modified = state.modifiedCount;
        log().clear();
        h.clearTones();
        keys({KeyF8});
        type("y");
        EXPECT_EQ(log().messages(), std::vector<std::string>{message});
        log().expectMessagesTouchOnlyRow24();
        ASSERT_EQ(h.tones().size(), 3u) << "the question's beep, then the error's";
        EXPECT_EQ(h.tones()[0].ticks(), 2u);
        expectErrorBeeps(h.tones(), 1);
        EXPECT_EQ(state.modifiedCount, modified);
        EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, modified != 0))
            << "row 24 restored, then the status";
        EXPECT_EQ(h.cursorColumn(), 20) << "a failed save leaves the cursor after the question";
        EXPECT_EQ(h.cursorRow(), 24);
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
        EXPECT_FALSE(h.ended());
        if (!before.empty()) {
            Bytes after = readFile(file);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_TRUE(after.size() == before.size() &&
                        std::equal(before.begin(), before.end(), after.begin()));
        }
    }

private:
    std::unique_ptr<MessageLog> log_;
};

TEST_F(TitleFileTest, TypedNamesFindTheirFiles) {
    struct Case {
        const char* typed;
        std::vector<const char*> files;  // each holds a page of glyph 'a', 'b', ... in this order
        char loaded;                     // 0: "Error: File not found"
    };
    const Case cases[] = {
        {"title", {"title.nfo"}, 'a'},
        {"title", {"TITLE.NFO"}, 'a'},
        {"TiTlE", {"title.nfo"}, 'a'},
        {"title.nfo", {"title.nfo", "title.nfo.nfo"}, 'a'},  // no second extension
        {"A.NFO.OLD", {"a.nfo.old", "a.nfo.old.nfo"}, 'a'},  // ".NFO" anywhere counts
        {"a.nfo.old", {"A.NFO.OLD"}, 'a'},
        {"data.txt", {"data.txt", "DATA.TXT.NFO"}, 'b'},
        {"data.txt", {"data.txt"}, 0},
        {"title", {"title"}, 0},
        {"missing", {}, 0},
        {"case.nfo", {"CASE.NFO", "case.nfo"}, 'b'},  // the name as typed wins over another case
        {"CASE", {"CASE.NFO", "case.nfo"}, 'a'},
        {"back\\slash", {"back\\slash.NFO"}, 'a'},  // a backslash in a Linux name
        {"title.nfo\\.", {"title.nfo"}, 0},         // no path goes on through a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            std::filesystem::remove(entry);
        char glyph = 'a';
        for (const char* name : c.files) writeFile(name, makePage(glyph++, 0x1E));
        auto& h = startAsking();
        type(std::string(c.typed) + "\r");
        if (c.loaded) {
            EXPECT_EQ(h.cell(43, 3), 0x1E00 | c.loaded);
            EXPECT_EQ(rowCells(h, 24), statusRow(c.typed, 1, 1, false)) << "the name as typed";
            EXPECT_STREQ(state.fileName, c.typed);
            EXPECT_EQ(h.cursorColumn(), 43);
            EXPECT_EQ(h.cursorRow(), 3);
            EXPECT_TRUE(log().messages().empty());
        } else {
            EXPECT_EQ(log().messages(), std::vector<std::string>{"Error: File not found"});
            expectErrorBeeps(h.tones());
            EXPECT_EQ(rowCells(h, 24), namePrompt) << "the prompt again";
            EXPECT_EQ(state.fileName[0], '\0');
            EXPECT_EQ(h.cell(43, 3), 0x0720);
        }
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    }
}

TEST_F(TitleFileTest, FileLengths) {
    struct Case {
        size_t length;
        bool loads;
    };
    for (Case c : {Case{0, false}, Case{1, false}, Case{1223, false}, Case{1224, true}, Case{1225, true},
                   Case{5000, true}}) {
        SCOPED_TRACE(c.length);
        Bytes file = makePage('p', 0x5B, 5000);
        file.resize(c.length);
        writeFile("title.nfo", file);
        auto& h = startAsking();
        type("title\r");
        if (c.loads) {
            EXPECT_EQ(editArea(h), shownCells(file));
            EXPECT_TRUE(log().messages().empty());
        } else {
            EXPECT_EQ(log().messages(), std::vector<std::string>{"Error: Incorrect file length"});
            log().expectMessagesTouchOnlyRow24();
            expectErrorBeeps(h.tones());
            EXPECT_EQ(rowCells(h, 24), namePrompt);
            EXPECT_EQ(state.fileName[0], '\0');
            EXPECT_EQ(editArea(h), Cells(PageImageSize / 2, 0x0720)) << "edit area unchanged";
        }
        EXPECT_EQ(readFile("title.nfo"), file) << "a load writes nothing";
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    }
}

TEST_F(TitleFileTest, ASaveRewritesOnlyTheFirst1224BytesAndKeepsTheLength) {
    for (size_t tail : {size_t{0}, size_t{3776}}) {
        SCOPED_TRACE(tail);
        Bytes file = makePage('p', 0x5B, tail);
        auto& h = startWatched(file);
        editCell(h, 43, 3, 0x4F41);
        editCell(h, 76, 20, 0x8F5A);
        keys({KeyF8});
        type("y");
        Bytes saved = readFile("title.nfo");
        ASSERT_EQ(saved.size(), file.size());
        EXPECT_EQ(pageCells(saved), editArea(h));
        EXPECT_EQ(saved[0], 'A');
        EXPECT_EQ(saved[PageImageSize - 1], 0x8F);
        EXPECT_TRUE(std::equal(file.begin() + PageImageSize, file.end(), saved.begin() + PageImageSize));
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false));
        EXPECT_TRUE(log().messages().empty());
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    }
}

TEST_F(TitleFileTest, GlyphZeroIsShownBlankAndSavedAs20h) {
    Bytes file = makePage('p', 0x5B, 10);
    setPageCell(file, 43, 3, 0x00, 0x1E);
    setPageCell(file, 76, 20, 0x00, 0x9C);
    auto& h = startWatched(file);
    EXPECT_EQ(h.cell(43, 3), 0x1E20);
    EXPECT_EQ(h.cell(76, 20), 0x9C20);
    state.modifiedCount = 1;
    keys({KeyF8});
    type("y");
    Bytes saved = readFile("title.nfo");
    ASSERT_EQ(saved.size(), file.size());
    EXPECT_EQ(saved[0], 0x20);
    EXPECT_EQ(saved[1], 0x1E);
    EXPECT_EQ(saved[PageImageSize - 2], 0x20);
    EXPECT_EQ(saved[PageImageSize - 1], 0x9C);
    Bytes expected = file;
    expected[0] = expected[PageImageSize - 2] = 0x20;
    EXPECT_EQ(saved, expected);
}

TEST_F(TitleFileTest, TheThirtyNinthCharacterEndsTheName) {
    std::string name = std::string(35, 'n') + ".nfo";
    writeFile(name, makePage('3', 0x1E));
    auto& h = startAsking();
    type(name.substr(0, 38));
    EXPECT_EQ(h.rowText(24, 20, 38), name.substr(0, 38));
    EXPECT_EQ(h.cell(43, 3), 0x0720) << "38 characters wait for more";
    type(name.substr(38));
    EXPECT_EQ(h.cell(43, 3), 0x1E33) << "taken without Enter";
    EXPECT_STREQ(state.fileName, name.c_str());
    EXPECT_EQ(h.rowText(24, 0, 50), ("File:" + name + "     Row:1  ").substr(0, 50));
}

// The name prompt's echo as DOS's line input gives it: Backspace takes back the last character
// typed and rubs out its echo (at the start of the name it does nothing); a Tab is echoed as
// blanks up to the next multiple of 8 columns, is stored as the Tab byte, and Backspace takes
// all of its blanks back.
TEST_F(TitleFileTest, BackspaceAndTabAtThePromptEchoAsDosDoes) {
    struct Case {
        const char* name;
        std::string typed;  // '\b' is a Backspace, '\t' a Tab
        const char* echo;
        int cursor;
        const char* stored;
    };
    const Case cases[] = {
        {"one taken back", "PAGX\bE", "PAGE", 24, "PAGE"},
        {"two taken back", "PAXY\b\bGE", "PAGE", 24, "PAGE"},
        {"Backspace at the start: nothing", "\b\bPAGE", "PAGE", 24, "PAGE"},
        {"all taken back and more", "XY\b\b\bPAGE", "PAGE", 24, "PAGE"},
        {"Tab from column 22 to 24", "ab\tc", "ab  c", 25, "ab\tc"},
        {"Tab from column 24, a tab stop, to 32", "abcd\tc", "abcd        c", 33, "abcd\tc"},
        {"Tab taken back by Backspace", "ab\t\bc", "abc", 23, "abc"},
    };
    for (const char* name : {"page.nfo", "ab\tc.nfo", "abcd\tc.nfo", "abc.nfo"})
        writeFile(name, makePage('1', 0x1E));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& h = startAsking();
        for (char ch : c.typed) {
            if (ch == '\b') {
                keys({KeyBackspace});
            } else if (ch == '\t') {
                keys({0x0F09});
            } else {
                type(std::string(1, ch));
            }
        }
        EXPECT_EQ(rowCells(h, 24), lineRow(std::string("Enter Corvanet name:") + c.echo, 7));
        EXPECT_EQ(h.cursorColumn(), c.cursor);
        EXPECT_EQ(h.cursorRow(), 24);
        type("\r");
        EXPECT_STREQ(state.fileName, c.stored);
        EXPECT_EQ(h.cell(43, 3), 0x1E31) << "the page was found";
    }
}

// A cursor or function key comes from DOS as a zero and its scan code: neither is part of a name.
// The key is refused with the short tone, its echo is taken back, and the name goes on.
TEST_F(TitleFileTest, ACursorOrFunctionKeyIsRefusedAndTheNameGoesOn) {
    writeFile("ti.nfo", makePage('1', 0x1E));
    writeFile("title.nfo", makePage('2', 0x1E));
    for (KeyCode key : {KeyLeft, KeyUp, KeyHome, KeyPgUp, KeyDel, KeyF1, KeyF9}) {
        SCOPED_TRACE(testing::Message() << std::hex << key);
        auto& h = startAsking();
        type("ti");
        h.clearTones();
        keys({key});
        EXPECT_EQ(rowCells(h, 24), lineRow("Enter Corvanet name:ti", 7));
        EXPECT_EQ(h.cursorColumn(), 22);
        ASSERT_EQ(h.tones().size(), 1u);
        EXPECT_EQ(h.tones()[0].hertz, 1193182u / 300);
        EXPECT_EQ(h.tones()[0].ticks(), 1u);
        type("tle\r");
        EXPECT_STREQ(state.fileName, "title");
        EXPECT_EQ(h.cell(43, 3), 0x1E32) << "title.nfo was loaded";
    }
}

// Everything above the bottom row: the layout and the page being edited.
std::vector<Cell> screenAboveRow24(const scripted::ScriptedHost& h) {
    std::vector<Cell> cells;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) cells.push_back(h.cell(column, row));
    }
    return cells;
}

// At the row's end the two bytes' echo would wrap and scroll the screen: all of it comes back.
TEST_F(TitleFileTest, ACursorKeyAtTheRowsEndLeavesTheScreenAsItWas) {
    const std::string name = "\t\t\t\t\t\t\tabcdefg";  // the echo ends in column 79
    writeFile(name + ".nfo", makePage('3', 0x1E));
    auto& h = startAsking();
    for (char ch : name) ch == '\t' ? keys({0x0F09}) : type(std::string(1, ch));
    ASSERT_EQ(h.cursorColumn(), 79);
    const auto before = screenAboveRow24(h);
    const Cells prompt = rowCells(h, 24);
    keys({KeyRight});
    EXPECT_EQ(screenAboveRow24(h), before);
    EXPECT_EQ(rowCells(h, 24), prompt);
    EXPECT_EQ(h.cursorColumn(), 79);
    type("\r");
    EXPECT_EQ(std::string(state.fileName), name);
    EXPECT_EQ(h.cell(43, 3), 0x1E33);
}

// The echo of a line feed scrolls the screen; the page and the layout must not move with it.
TEST_F(TitleFileTest, ALineFeedAtThePromptLeavesTheScreenInPlace) {
    Bytes file = makePage('t', 0x1E, 30);
    setPageCell(file, 43, 3, 'F', 0x4F);
    auto& h = startWatched(file);
    writeFile("other.nfo", makePage('o', 0x2F));
    std::vector<Cell> before = screenAboveRow24(h);
    keys({KeyF7});
    type("ot");
    keys({0x1C0A});  // Ctrl+Enter: a line feed
    EXPECT_EQ(screenAboveRow24(h), before);
    EXPECT_EQ(rowCells(h, 24), lineRow("Enter Corvanet name:ot", 7)) << "a line feed shows nothing";
    EXPECT_EQ(h.cursorColumn(), 22);
    EXPECT_EQ(h.cursorRow(), 24);
    keys({KeyEsc});
    EXPECT_EQ(screenAboveRow24(h), before);
    state.modifiedCount = 1;
    keys({KeyF8});
    type("y");
    EXPECT_EQ(readFile("title.nfo"), file) << "the page saved as it was loaded";
}

// Tabs can carry the echo past the row's end, which wraps and scrolls the screen: the page and
// the prompt stay, and the echo goes on in the row's last column.
TEST_F(TitleFileTest, AnEchoPastTheRowsEndLeavesThePromptAndThePageInPlace) {
    Bytes file = makePage('t', 0x1E, 30);
    auto& h = startWatched(file);
    writeFile("other.nfo", makePage('o', 0x2F));
    std::vector<Cell> before = screenAboveRow24(h);
    keys({KeyF7});
    type("ot");
    for (int tab = 0; tab < 8; ++tab) keys({0x0F09});  // columns 24, 32 ... 72, then 80: the end
    EXPECT_EQ(screenAboveRow24(h), before);
    EXPECT_EQ(rowCells(h, 24), lineRow("Enter Corvanet name:ot", 7));
    EXPECT_EQ(h.cursorColumn(), 79);
    EXPECT_EQ(h.cursorRow(), 24);
    type("AB");
    EXPECT_EQ(screenAboveRow24(h), before);
    Cells prompt = lineRow("Enter Corvanet name:ot", 7);
    prompt[79] = 0x0742;
    EXPECT_EQ(rowCells(h, 24), prompt);
    EXPECT_EQ(h.cursorColumn(), 79);
    EXPECT_EQ(h.cursorRow(), 24);
    keys({KeyEsc});
    EXPECT_EQ(screenAboveRow24(h), before);
}

TEST_F(TitleFileTest, EnterAtAnEmptyPromptSaysNoFileName) {
    writeFile("title.nfo", makePage('t', 0x1E));
    auto& h = startAsking();
    type("\r");
    EXPECT_EQ(log().messages(), std::vector<std::string>{"Error: No file name specified"});
    log().expectMessagesTouchOnlyRow24();
    expectErrorBeeps(h.tones());
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    type("title\r");
    EXPECT_EQ(h.cell(43, 3), 0x1E74);
}

TEST_F(TitleFileTest, OnlyRegularFilesOpen) {
    ASSERT_EQ(mkfifo(path("pipe.nfo").c_str(), 0644), 0);
    std::filesystem::create_directory(path("dir.nfo"));
    std::filesystem::create_symlink("/dev/zero", path("zero.nfo"));
    writeFile("good.nfo", makePage('g', 0x1E));
    auto& h = startAsking();
    for (const char* name : {"pipe", "dir", "zero"}) {
        SCOPED_TRACE(name);
        log().clear();
        type(std::string(name) + "\r");
        EXPECT_EQ(log().messages(), std::vector<std::string>{"Error: File not found"});
        EXPECT_EQ(rowCells(h, 24), namePrompt);
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    }
    type("good\r");
    EXPECT_EQ(h.cell(43, 3), 0x1E67);
}

// The editor and the commands find a title file by one rule: where names differ only in case
// the one typed wins, and any other case is the first of them in byte order.
TEST_F(TitleFileTest, TheEditorAndTheCommandsOpenTheSameFile) {
    const char* files[] = {"CASE.NFO", "case.nfo", "Case.nfo", "back\\slash.NFO"};  // pages of 'a', 'b', ...
    struct Case {
        const char* typed;
        char opens;  // the glyph of the page it opens, 0 for none
    };
    const Case cases[] = {{"case.nfo", 'b'}, {"CASE.NFO", 'a'},    {"Case.nfo", 'c'},  {"case", 'a'},
                          {"cAsE.nFo", 'a'}, {"back\\slash", 'd'}, {"BACK\\SLASH", 0}, {"case.nfo\\.", 0}};
    char glyph = 'a';
    for (const char* name : files) writeFile(name, makePage(glyph++, 0x1E));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto& h = startAsking();
        type(std::string(c.typed) + "\r");
        char edited = state.fileName[0] ? static_cast<char>(cellGlyph(h.cell(43, 3))) : 0;
        testing_support::CommandOutput cat =
            testing_support::runShell("cd '" + path("").string() + "' && " + TPEDIT_BINARY +
                                      " cat --color never -- '" + c.typed + "' 2>/dev/null");
        EXPECT_EQ(edited, c.opens) << "in the editor";
        EXPECT_EQ(cat.status == 0 ? cat.output[0] : 0, c.opens) << "by tpedit cat";
    }
}

// Makes a file refuse to be opened for writing; root writes through mode bits, so it is made
// immutable there. Returns false when neither way works on this file system.
bool makeUnwritable(const std::filesystem::path& file) {
    if (geteuid() != 0) {
        chmod(file.c_str(), 0444);
    } else {
        int fd = open(file.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        close(fd);
        if (!set) return false;
    }
    int probe = open(file.c_str(), O_WRONLY);
    if (probe >= 0) close(probe);
    return probe < 0;
}

void makeWritable(const std::filesystem::path& file) {
    int fd = open(file.c_str(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }
    chmod(file.c_str(), 0644);
}

TEST_F(TitleFileTest, SaveFailuresLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        pc::DosFault fault;
        const char* message;
        bool bytesKept;  // a short write may have rewritten part of the page
    };
    const Case cases[] = {
        {"open refused", {pc::DosCall::Open, 0, 0}, "Error: File not found", true},
        {"short write", {pc::DosCall::Write, 0, 100}, "Error: File write error", false},
        {"write fails", {pc::DosCall::Write, 0, 0}, "Error: File write error", true},
        {"flush fails", {pc::DosCall::Commit, 0, 0}, "Error: File write error", false},
        {"close fails", {pc::DosCall::Close, 0, 0}, "Error: File write error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = makePage('t', 0x1E, 500);
        startWatched(file);
        editCell(host(), 43, 3, 0x4F41);
        host().machine().dosFiles().injectFault(c.fault);
        expectFailedSave(c.message, "title.nfo", c.bytesKept ? file : Bytes{});
        Bytes after = readFile("title.nfo");
        ASSERT_EQ(after.size(), file.size());
        EXPECT_TRUE(std::equal(file.begin() + PageImageSize, file.end(), after.begin() + PageImageSize));
        // Once the fault is gone the same save goes through.
        keys({KeyF8});
        type("y");
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(readFile("title.nfo")[0], 'A');
        EXPECT_EQ(readFile("title.nfo").size(), file.size());
    }
}

TEST_F(TitleFileTest, AClickDuringTheSaveQuestionIsNoAnswer) {
    Bytes file = makePage('t', 0x1E);
    auto& h = startWatched(file);
    editCell(h, 43, 3, 0x4F41);
    keys({KeyF8});
    click(50, 10);
    click(0, 0);
    EXPECT_EQ(rowCells(h, 24), lineRow("save changes? <Y/N>:", 7));
    EXPECT_EQ(readFile("title.nfo"), file);
    type("y");
    EXPECT_EQ(readFile("title.nfo")[0], 'A');
    EXPECT_FALSE(h.ended());
}

// `make run` copies the sample next to the build and opens it as build/DEMO.
TEST_F(TitleFileTest, TheSamplePageLoadsAsTheRunCommandOpensIt) {
    std::filesystem::create_directory(path("build"));
    std::filesystem::copy_file(std::filesystem::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO",
                               path("build") / "DEMO.NFO");
    Bytes sample = readFile("build/DEMO.NFO");
    ASSERT_GT(sample.size(), static_cast<size_t>(PageImageSize)) << "a database follows the page";
    auto& h = start({"build/DEMO"});
    EXPECT_EQ(editArea(h), shownCells(sample));
    EXPECT_EQ(h.rowText(24, 0, 16), "File:build/DEMO ");
    bool blinks = false;
    for (int i = 1; i < PageImageSize; i += 2) blinks = blinks || (sample[i] & 0x80) != 0;
    EXPECT_TRUE(blinks) << "the sample shows some blinking text";
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(readFile("build/DEMO.NFO"), sample);
}

// The name prompt echoes what is typed on the bottom row; a line feed there (Ctrl+J, or
// Ctrl+Enter) used to scroll the whole screen up, page included.
TEST_F(TitleFileTest, ALineFeedAtTheNamePromptMovesNothing) {
    for (KeyCode lineFeed : {KeyCode{0x240A}, KeyCode{0x1C0A}}) {
        SCOPED_TRACE(lineFeed);
        auto& h = startOn(makePage('o', 0x1E, 10));
        std::vector<Cell> before = screenAboveRow24(h);
        keys({KeyF7, lineFeed, lineFeed});
        EXPECT_EQ(screenAboveRow24(h), before);
        EXPECT_EQ(h.cursorRow(), 24);
        keys({KeyEsc});
        EXPECT_EQ(screenAboveRow24(h), before);
        EXPECT_EQ(row(24, 0, 10), "File:title");
    }
}

}  // namespace

// Every way a load or a save can fail, from injected DOS faults and from a file changed behind
// the editor's back: the message, the editor carrying on, and no byte of the database lost.
namespace faults {

namespace {

namespace fs = std::filesystem;
using pc::DosCall;
using testing_support::Bytes;
using testing_support::EditorTest;
using testing_support::makePage;

const char notFound[] = "Error: File not found";
const char badLength[] = "Error: Incorrect file length";
const char writeError[] = "Error: File write error";
const char namePrompt[] = "Enter Corvanet name:";
constexpr size_t Tail = 300;

class TitleFileFaultTest : public EditorTest {
protected:
    // Records each message flashed on row 24 (the whole row in attribute 4) as it is shown.
    void recordMessages() {
        host().onPresent([this](const pc::Frame& frame) {
            std::string text;
            for (int c = 0; c < 80; ++c) {
                uint16_t cell = frame.cells[24 * 80 + c];
                if (cell >> 8 != 4) return;
                text += static_cast<char>(cell & 0xFF);
            }
            text.erase(text.find_last_not_of(' ') + 1);
            if (messages_.empty() || messages_.back() != text) messages_.push_back(text);
        });
    }

    // The file error beeps: one tick, then flashMessage's two ticks, both at divisor 300.
    void expectErrorBeeps() {
        const auto& tones = host().tones();
        ASSERT_GE(tones.size(), 2u);
        const auto& first = tones[tones.size() - 2];
        const auto& second = tones[tones.size() - 1];
        EXPECT_EQ(first.hertz, 1193182u / 300);
        EXPECT_EQ(first.ticks(), 1u);
        EXPECT_EQ(second.hertz, 1193182u / 300);
        EXPECT_EQ(second.ticks(), 2u);
    }

    // Loads a page with a tail and types one letter over its first cell.
    Bytes startEdited() {
        Bytes original = makePage('o', 0x1E, Tail);
        startOn(original);
        type("Q");
        recordMessages();
        host().clearTones();
        return original;
    }

    // The file as a good save of what the screen shows would leave it.
    Bytes savedFrom(const Bytes& original) const {
        Bytes bytes = original;
        for (int i = 0; i < PageImageSize / 2; ++i) {
            Cell shown = cell(EditArea.left + i % PageColumns, EditArea.top + i / PageColumns);
            bytes[2 * i] = cellGlyph(shown);
            bytes[2 * i + 1] = cellAttribute(shown);
        }
        return bytes;
    }

    // A save that failed: nothing past the page touched, the length kept, the page either as it
    // was or as the screen showed it, byte by byte, and the editor still editing a modified page.
    void expectFailedSave(const Bytes& original, const std::string& file, const char* message) {
        EXPECT_EQ(messages_, std::vector<std::string>{message});
        expectErrorBeeps();
        Bytes now = readFile(file);
        ASSERT_EQ(now.size(), original.size());
        EXPECT_TRUE(
            std::equal(original.begin() + PageImageSize, original.end(), now.begin() + PageImageSize));
        Bytes shown = savedFrom(original);
        for (int i = 0; i < PageImageSize; ++i) {
            ASSERT_TRUE(now[i] == original[i] || now[i] == shown[i]) << "byte " << i;
        }
        EXPECT_FALSE(host().ended());
        EXPECT_NE(state.modifiedCount, 0);
        EXPECT_EQ(row(24, 50, 8), "modified");
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    }

    // After a failure the same save, without the fault, writes the page and nothing else.
    void expectSaveNowWorks(const Bytes& original, const std::string& file) {
        Bytes want = savedFrom(original);
        keys({KeyF8});
        type("y");
        EXPECT_EQ(readFile(file), want);
        EXPECT_EQ(state.modifiedCount, 0);
        EXPECT_EQ(row(24, 50, 8), "        ");
    }

    // F8 and Y, refused with `message`: the editor goes on with the page still modified.
    void saveRefusedWith(const char* message) {
        keys({KeyF8});
        type("y");
        EXPECT_EQ(messages_, std::vector<std::string>{message});
        EXPECT_NE(state.modifiedCount, 0);
        EXPECT_FALSE(host().ended());
    }

    std::vector<std::string> messages_;
};

// One injected fault and the message it must bring.
struct Fault {
    const char* what;
    pc::DosFault fault;
    const char* message;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

class TitleFileLoadFaultTest : public TitleFileFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(TitleFileLoadFaultTest, ShowsItsMessageAndAsksAgain) {
    Bytes original = makePage('o', 0x1E, Tail);
    writeFile("title.nfo", original);
    auto& h = start({});
    recordMessages();
    host().machine().dosFiles().injectFault(GetParam().fault);
    type("title\r");
    EXPECT_EQ(messages_, std::vector<std::string>{GetParam().message});
    expectErrorBeeps();
    EXPECT_EQ(row(24, 0, 20), namePrompt);
    EXPECT_EQ(state.fileName[0], '\0');
    EXPECT_EQ(cell(43, 3), 0x0720) << "the edit area took part of a failed load";
    EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
    type("title\r");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 10), "File:title");
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(readFile("title.nfo"), original);
}

INSTANTIATE_TEST_SUITE_P(EveryLoadFailure, TitleFileLoadFaultTest,
                         ::testing::Values(Fault{"OpenFails", {DosCall::Open}, notFound},
                                           Fault{"ReadFails", {DosCall::Read}, badLength},
                                           Fault{"ReadOneByteShort", {DosCall::Read, 0, 1}, badLength},
                                           Fault{
                                               "ReadNothing", {DosCall::Read, 0, PageImageSize}, badLength}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TitleFileFaultTest, ACloseThatFailsAfterAWholeReadStillLoads) {
    writeFile("title.nfo", makePage('o', 0x1E, Tail));
    start({});
    host().machine().dosFiles().injectFault({DosCall::Close});
    type("title\r");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 10), "File:title");
    EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
}

TEST_F(TitleFileFaultTest, AFailedReloadLeavesThePageOnScreen) {
    writeFile("other.nfo", makePage('x', 0x4F));
    startOn(makePage('o', 0x1E, Tail));
    recordMessages();
    host().machine().dosFiles().injectFault({DosCall::Read, 0, 100});
    keys({KeyF7});
    type("other\r");
    EXPECT_EQ(messages_, std::vector<std::string>{badLength});
    EXPECT_EQ(row(24, 0, 20), namePrompt);
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(cell(76, 20), 0x1E6F);
    keys({KeyEsc});
    EXPECT_EQ(row(24, 0, 10), "File:title");
    EXPECT_FALSE(host().ended());
}

class TitleFileSaveFaultTest : public TitleFileFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(TitleFileSaveFaultTest, KeepsTheFileAndTheEditorGoesOn) {
    Bytes original = startEdited();
    host().machine().dosFiles().injectFault(GetParam().fault);
    keys({KeyF8});
    type("y");
    expectFailedSave(original, "title.nfo", GetParam().message);
    expectSaveNowWorks(original, "title.nfo");
}

TEST_P(TitleFileSaveFaultTest, CancelsTheExitUntilASaveWorks) {
    Bytes original = startEdited();
    host().machine().dosFiles().injectFault(GetParam().fault);
    keys({KeyEsc});
    type("y");
    expectFailedSave(original, "title.nfo", GetParam().message);
    Bytes want = savedFrom(original);
    keys({KeyEsc});
    type("y");
    EXPECT_TRUE(host().ended());
    EXPECT_EQ(readFile("title.nfo"), want);
}

INSTANTIATE_TEST_SUITE_P(
    EverySaveFailure, TitleFileSaveFaultTest,
    ::testing::Values(Fault{"OpenFails", {DosCall::Open}, notFound},
                      Fault{"ReadFails", {DosCall::Read}, writeError},
                      Fault{"SeekFails", {DosCall::Seek}, writeError},
                      Fault{"WriteFails", {DosCall::Write}, writeError},
                      Fault{"WriteOneByteShort", {DosCall::Write, 0, 1}, writeError},
                      Fault{"WriteHalf", {DosCall::Write, 0, PageImageSize / 2}, writeError},
                      Fault{"WriteNothing", {DosCall::Write, 0, PageImageSize}, writeError},
                      Fault{"FlushFails", {DosCall::Commit}, writeError},
                      Fault{"CloseFails", {DosCall::Close}, writeError}),
    [](const auto& info) { return std::string(info.param.what); });

void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a folder holds, entry by entry: a file's bytes, a link's target, or the entry's kind.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            contents[name] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            contents[name] = entry.is_directory() ? "a folder" : "something else";
        }
    }
    return contents;
}

// The file changes behind the editor between the load and the save. The save writes only into
// the file that was loaded and only over the page this editor loaded: when the name now names
// another file nothing is written anywhere; when another program wrote the page, the page goes
// into NAME.save beside it and the file stays as the other left it. The changes stay in the
// editor either way.
TEST_F(TitleFileFaultTest, ASaveGoesOnlyIntoTheFileLoadedAndOverThePageLoaded) {
    enum Outcome { Saved, NothingWritten, KeptBeside };
    const char replaced[] = "Error: title was replaced; nothing saved";
    const char changed[] = "Error: title changed on disk; page kept in title.nfo.save";
    Bytes other = makePage('x', 0x4F, 50);
    auto overwrite = [](const fs::path& file, const Bytes& bytes) {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> change;
        Outcome outcome;
        const char* message;               // for a save refused
        std::vector<std::string> written;  // for a save done: the names that show the page
        std::function<void(const fs::path& folder)> undo = {};  // what the folder's removal needs
    };
    const Case cases[] = {
        {"a symlink to another file swapped in",
         [&](const fs::path& f) {
             fs::create_directory(f / "elsewhere");
             writeBytes(f / "elsewhere" / "victim", other);
             fs::remove(f / "title.nfo");
             fs::create_symlink("elsewhere/victim", f / "title.nfo");
         },
         NothingWritten,
         replaced,
         {}},
        {"another file moved over it",
         [&](const fs::path& f) {
             writeBytes(f / "other.nfo", other);
             fs::rename(f / "other.nfo", f / "title.nfo");
         },
         NothingWritten,
         replaced,
         {}},
        {"another program wrote its page",
         [&](const fs::path& f) { overwrite(f / "title.nfo", makePage('w', 0x2F)); },
         KeptBeside,
         changed,
         {}},
        {"another program wrote the same page again",
         [&](const fs::path& f) { overwrite(f / "title.nfo", makePage('o', 0x1E)); },
         Saved,
         nullptr,
         {"title.nfo"}},
        {"renamed",
         [](const fs::path& f) { fs::rename(f / "title.nfo", f / "moved.nfo"); },
         NothingWritten,
         notFound,
         {}},
        {"deleted", [](const fs::path& f) { fs::remove(f / "title.nfo"); }, NothingWritten, notFound, {}},
        {"cut short inside the page",
         [](const fs::path& f) { fs::resize_file(f / "title.nfo", 1000); },
         KeptBeside,
         changed,
         {}},
        {"cut short after the page",
         [](const fs::path& f) { fs::resize_file(f / "title.nfo", PageImageSize); },
         Saved,
         nullptr,
         {"title.nfo"}},
        {"made read-only",
         [this](const fs::path& f) {
             // Root writes through mode bits: where the file cannot be made immutable either,
             // the open for writing is made to fail as it would.
             if (!makeUnwritable(f / "title.nfo")) host().machine().dosFiles().injectFault({DosCall::Open});
         },
         NothingWritten,
         notFound,
         {},
         [](const fs::path& f) { makeWritable(f / "title.nfo"); }},
        {"a hard link made to it",
         [](const fs::path& f) { fs::create_hard_link(f / "title.nfo", f / "alias.nfo"); },
         Saved,
         nullptr,
         {"title.nfo", "alias.nfo"}},
        {"replaced by a folder",
         [](const fs::path& f) {
             fs::remove(f / "title.nfo");
             fs::create_directory(f / "title.nfo");
         },
         NothingWritten,
         notFound,
         {}},
        {"replaced by a FIFO",
         [](const fs::path& f) {
             fs::remove(f / "title.nfo");
             ASSERT_EQ(mkfifo((f / "title.nfo").c_str(), 0644), 0);
         },
         NothingWritten,
         notFound,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(path(""))) fs::remove_all(entry.path());
        messages_.clear();
        Bytes original = startEdited();
        c.change(path(""));
        auto before = folderContents(path(""));
        Bytes page = savedFrom(original);
        page.resize(PageImageSize);
        keys({KeyF8});
        type("y");
        auto after = folderContents(path(""));
        if (c.undo) c.undo(path(""));
        if (c.outcome == Saved) {
            EXPECT_EQ(messages_, std::vector<std::string>{});
            EXPECT_EQ(state.modifiedCount, 0);
            for (const std::string& name : c.written) {
                std::string& bytes = before[name];
                ASSERT_GE(bytes.size(), page.size()) << name;
                std::copy(page.begin(), page.end(), bytes.begin());
            }
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        expectErrorBeeps();
        EXPECT_NE(state.modifiedCount, 0);
        EXPECT_EQ(cellGlyph(cell(43, 3)), 'Q') << "the change stays in the editor";
        EXPECT_FALSE(host().ended());
        EXPECT_EQ(host().machine().dosFiles().openHandles(), 0);
        if (c.outcome == KeptBeside) before["title.nfo.save"] = std::string(page.begin(), page.end());
        EXPECT_EQ(after, before);
    }
}

TEST_F(TitleFileFaultTest, ASymlinkIsSavedThroughToItsTitleFile) {
    Bytes original = makePage('o', 0x1E, Tail);
    fs::create_directory(path("pages"));
    writeFile("pages/real.nfo", original);
    fs::create_symlink("pages/real.nfo", path("LINK.NFO"));
    start({"link"});
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 9), "File:link");
    type("Q");
    Bytes want = savedFrom(original);
    keys({KeyF8});
    type("y");
    EXPECT_EQ(readFile("pages/real.nfo"), want);
    EXPECT_TRUE(fs::is_symlink(path("LINK.NFO")));
    EXPECT_EQ(fs::read_symlink(path("LINK.NFO")), "pages/real.nfo");
    EXPECT_EQ(state.modifiedCount, 0);
}

// The messages of ours name the file as the status line does, and stay within the row.
TEST_F(TitleFileFaultTest, TheChangedOnDiskMessageFitsTheRowWhateverTheName) {
    struct Case {
        std::string typed, message;
    };
    const std::string longest(35, 'n');  // 39 characters with ".NFO", the most a name can have
    const Case cases[] = {
        {"p", "Error: p changed on disk; page kept in p.NFO.save"},
        {"page.nfo", "Error: page.nfo changed on disk; page kept in page.nfo.save"},
        {std::string(20, 'm'), "Error: changed on disk; page kept in " + std::string(20, 'm') + ".NFO.save"},
        {longest + ".NFO", "Error: changed on disk; page kept in ..." + std::string(31, 'n') + ".NFO.save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const auto& entry : fs::directory_iterator(path(""))) fs::remove_all(entry.path());
        std::string file =
            c.typed.find(".nfo") == std::string::npos && c.typed.find(".NFO") == std::string::npos
                ? c.typed + ".NFO"
                : c.typed;
        writeFile(file, makePage('o', 0x1E, Tail));
        start({c.typed});
        type("Q");
        recordMessages();
        writeFile(file, makePage('w', 0x2F, Tail));
        messages_.clear();
        keys({KeyF8});
        type("y");
        ASSERT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_LE(c.message.size(), 80u);
        EXPECT_TRUE(fs::exists(path(file + ".save")));
    }
}

// Another editor holds the file: the user is told before editing, and edits all the same.
TEST_F(TitleFileFaultTest, AFileOpenInAnotherEditorIsNotedAtTheLoad) {
    writeFile("title.nfo", makePage('o', 0x1E, Tail));
    int otherEditor = open(path("title.nfo").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(otherEditor, LOCK_SH), 0);
    start({});
    recordMessages();
    type("title\r");
    EXPECT_EQ(messages_, std::vector<std::string>{"Note: title is open in another tpedit too"});
    EXPECT_EQ(row(24, 0, 10), "File:title");
    type("Q");
    keys({KeyF8});
    type("y");
    EXPECT_EQ(readFile("title.nfo")[0], 'Q');
    close(otherEditor);
}

// Pages that earlier sessions kept beside the file are told at the load, with the command that
// puts the newest back; the key that goes on is not typed into the page.
TEST_F(TitleFileFaultTest, PagesKeptByEarlierSessionsAreToldAtTheLoad) {
    Bytes original = makePage('o', 0x1E, Tail);
    writeFile("title.nfo", original);
    writeFile("title.nfo.save", makePage('k', 0x1E));
    writeFile("title.nfo.save.1", makePage('l', 0x1E));
    start({});
    // A load changes nothing above the status line outside the edit area.
    auto outsidePage = [this] {
        std::vector<Cell> cells;
        for (int r = 0; r < StatusRow; ++r) {
            for (int c = 0; c < TextColumns; ++c) {
                if (!EditArea.contains(static_cast<int16_t>(c), static_cast<int16_t>(r)))
                    cells.push_back(cell(c, r));
            }
        }
        return cells;
    };
    std::vector<Cell> before = outsidePage();
    type("title\r");
    std::string own = path("title.nfo").string();
    std::string command = "tpedit import " + own + ".save.1 " + own;
    const std::string told[] = {
        "2 pages from earlier sessions are kept beside this file.",
        "To put the newest back into the file, leave tpedit and run:", command.substr(0, 78)};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(8 + i, 1, static_cast<int>(told[i].size())), told[i]);
    EXPECT_EQ(row(24, 0, 10), "File:title") << "the status line under the notice";
    uint8_t given[EditorPageBytes];
    editorPage(given);
    EXPECT_TRUE(std::equal(given, given + PageImageSize, original.begin()))
        << "the page a host is given meanwhile is the one under the notice";
    keys({KeyEnter});
    EXPECT_EQ(outsidePage(), before);
    for (int i = 0; i < PageImageSize / 2; ++i)
        ASSERT_EQ(cellGlyph(cell(EditArea.left + i % PageColumns, EditArea.top + i / PageColumns)), 'o') << i;
    EXPECT_EQ(host().cursorColumn(), 43);
    EXPECT_EQ(host().cursorRow(), 3);
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(readFile("title.nfo"), original);
}

// A title file of 4 GiB and more, past what a 32-bit DOS seek reaches, saves in place.
TEST_F(TitleFileFaultTest, ATitleFileOfFourGibibytesSavesInPlace) {
    constexpr uintmax_t size = uintmax_t{4} << 30;
    writeFile("title.nfo", makePage('o', 0x1E));
    std::error_code error;
    fs::resize_file(path("title.nfo"), size, error);
    if (error) GTEST_SKIP() << "no sparse 4 GiB file here: " << error.message();
    start({"title"});
    recordMessages();
    type("Q");
    keys({KeyF8});
    type("y");
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(fs::file_size(path("title.nfo")), size);
    std::ifstream in(path("title.nfo"), std::ios::binary);
    EXPECT_EQ(in.get(), 'Q');
}

}  // namespace

}  // namespace faults
