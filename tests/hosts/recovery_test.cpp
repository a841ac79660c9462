// The recovery file on the scripted host: the page as it is, with a marked block's true cells
// and not its highlight, beside the title file and never over another file.
#include "hosts/recovery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/editor_fixture.h"

namespace {

using testing_support::Bytes;

class RecoveryTest : public testing_support::EditorTest {
protected:
    // The edit area as it shows now, as the 1224 bytes of a title page.
    Bytes pageOnScreen() const {
        Bytes page;
        for (int r = EditArea.top; r <= EditArea.bottom; ++r) {
            for (int c = EditArea.left; c <= EditArea.right; ++c) {
                page.push_back(static_cast<uint8_t>(cell(c, r)));
                page.push_back(static_cast<uint8_t>(cell(c, r) >> 8));
            }
        }
        return page;
    }
};

TEST_F(RecoveryTest, SavesThePageWithAMarkedBlocksTrueCells) {
    struct Case {
        const char* what;
        std::vector<uint16_t> before;  // keys after typing "ab" at the top-left cell
        std::vector<uint16_t> after;   // keys that show the true page again
    };
    const Case cases[] = {
        {"typed only", {}, {}},
        {"a block marked over the typed cells and more",
         {KeyHome, KeyCtrlB, KeyRight, KeyRight, KeyDown},
         {KeyEsc}},
    };
    Bytes original = testing_support::makePage('o', 0x1E, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"title.nfo.save", "title.nfo.save.1"}) std::filesystem::remove(path(name));
        startOn(original);
        type("ab");
        for (uint16_t key : c.before) keys({key});
        hosts::Recovery recovery = hosts::saveUnsavedPage();
        EXPECT_FALSE(recovery.failed) << recovery.message;
        EXPECT_NE(recovery.message.find(path("title.nfo.save").string()), std::string::npos)
            << recovery.message;
        for (uint16_t key : c.after) keys({key});
        EXPECT_EQ(readFile("title.nfo.save"), pageOnScreen());
        EXPECT_EQ(static_cast<char>(readFile("title.nfo.save")[2]), 'b');
        // A second one goes to the next name; the title file stays as it was.
        hosts::Recovery again = hosts::saveUnsavedPage();
        EXPECT_NE(again.message.find(path("title.nfo.save.1").string()), std::string::npos) << again.message;
        EXPECT_EQ(readFile("title.nfo.save.1"), readFile("title.nfo.save"));
        EXPECT_EQ(readFile("title.nfo"), original);
    }
}

// F7 declined to save and now asks for another name: the page on screen is still the first
// file's, and goes beside it, whatever has been typed at the prompt so far.
TEST_F(RecoveryTest, AtTheNamePromptAfterF7ThePageGoesBesideItsOwnFile) {
    startOn(testing_support::makePage('o', 0x1E, 100));
    type("ab");
    keys({KeyF7});
    type("n");  // no to saving first
    type("ot");
    ASSERT_EQ(row(StatusRow, 0, 22), "Enter Corvanet name:ot");
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    EXPECT_NE(recovery.message.find(path("title.nfo.save").string()), std::string::npos) << recovery.message;
    EXPECT_EQ(static_cast<char>(readFile("title.nfo.save")[0]), 'a');
    EXPECT_FALSE(std::filesystem::exists(path("OT.NFO.save")));
}

// F7 declined to save and loaded another file, whose kept pages are told over it: the page on
// screen is that file's as it holds it, so nothing is unsaved, beside either file.
TEST_F(RecoveryTest, AfterF7LoadedAnotherFileNothingIsUnsaved) {
    startOn(testing_support::makePage('o', 0x1E, 100));
    writeFile("other.nfo", testing_support::makePage('w', 0x2F));
    writeFile("other.nfo.save", testing_support::makePage('k', 0x2F));
    type("ab");
    keys({KeyF7});
    type("n");
    type("other\r");
    ASSERT_EQ(row(8, 1, 56), "A page from an earlier session is kept beside this file.");
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    EXPECT_EQ(recovery.message, "");
    EXPECT_FALSE(std::filesystem::exists(path("title.nfo.save")));
    EXPECT_FALSE(std::filesystem::exists(path("other.nfo.save.1")));
}

TEST_F(RecoveryTest, WithoutChangesWritesNothingAndSaysNothing) {
    startOn(testing_support::makePage('o', 0x1E));
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    EXPECT_FALSE(recovery.failed);
    EXPECT_EQ(recovery.message, "");
    EXPECT_FALSE(std::filesystem::exists(path("title.nfo.save")));
}

// A name with control characters is shown as ls shows it, and the command that puts the page back
// is one line that bash runs as it is.
TEST_F(RecoveryTest, ANameWithControlCharactersIsShownQuotedAndItsCommandRuns) {
    const std::string name = "esc\x1b]2;X\a\n.nfo";
    Bytes original = testing_support::makePage('o', 0x1E, 100);
    writeFile(name, original);
    start({name});
    type("ab");
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    ASSERT_FALSE(recovery.failed) << recovery.message;
    std::string folder = path("").string();
    EXPECT_EQ(recovery.message,
              "tpedit: the unsaved changes are in $'" + folder + "esc\\033]2;X\\007\\012.nfo.save'\n" +
                  "tpedit: to put them back: tpedit import $'" + folder +
                  "esc\\033]2;X\\007\\012.nfo.save' $'" + folder + "esc\\033]2;X\\007\\012.nfo'\n");
    const std::string told = "to put them back: ";
    std::string command = recovery.message.substr(recovery.message.find(told) + told.size());
    command.pop_back();  // the line's end
    std::string binaries = std::filesystem::path(TPEDIT_BINARY).parent_path().string();
    std::ofstream(path("restore.sh")) << "PATH='" << binaries << "':\"$PATH\"\n"
                                      << command << " >/dev/null\n";
    ASSERT_EQ(testing_support::runShell("bash '" + path("restore.sh").string() + "'").status, 0);
    Bytes restored = readFile(name);
    EXPECT_EQ(restored[0], 'a');
    EXPECT_EQ(restored.size(), original.size());
}

}  // namespace
