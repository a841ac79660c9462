// The recovery file on the scripted host: the page as it is, with a marked block's true cells
// and not its highlight, beside the title file and never over another file.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/recovery.h"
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
        {"a block marked over the typed cells and more", {KeyHome, KeyCtrlB, KeyRight, KeyRight, KeyDown}, {KeyEsc}},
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
        EXPECT_NE(recovery.message.find(path("title.nfo.save").string()), std::string::npos) << recovery.message;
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

TEST_F(RecoveryTest, WithoutChangesWritesNothingAndSaysNothing) {
    startOn(testing_support::makePage('o', 0x1E));
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    EXPECT_FALSE(recovery.failed);
    EXPECT_EQ(recovery.message, "");
    EXPECT_FALSE(std::filesystem::exists(path("title.nfo.save")));
}

}  // namespace
