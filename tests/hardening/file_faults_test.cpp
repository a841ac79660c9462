// Every way a load or a save can fail, from injected DOS faults and from a file changed behind
// the editor's back: the message, the editor carrying on, and no byte of the database lost.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "pc/dosfiles.h"
#include "support/editor_fixture.h"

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

class FileFaultTest : public EditorTest {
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
        EXPECT_EQ(pc::openDosHandles(), 0);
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

class LoadFaultTest : public FileFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(LoadFaultTest, ShowsItsMessageAndAsksAgain) {
    Bytes original = makePage('o', 0x1E, Tail);
    writeFile("title.nfo", original);
    pc::clearDosFaults();
    auto& h = start({});
    recordMessages();
    pc::injectDosFault(GetParam().fault);
    type("title\r");
    EXPECT_EQ(messages_, std::vector<std::string>{GetParam().message});
    expectErrorBeeps();
    EXPECT_EQ(row(24, 0, 20), namePrompt);
    EXPECT_EQ(state.fileName[0], '\0');
    EXPECT_EQ(cell(43, 3), 0x0720) << "the edit area took part of a failed load";
    EXPECT_EQ(pc::openDosHandles(), 0);
    type("title\r");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 10), "File:title");
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(readFile("title.nfo"), original);
}

INSTANTIATE_TEST_SUITE_P(EveryLoadFailure, LoadFaultTest,
                         ::testing::Values(Fault{"OpenFails", {DosCall::Open}, notFound},
                                           Fault{"ReadFails", {DosCall::Read}, badLength},
                                           Fault{"ReadOneByteShort", {DosCall::Read, 0, 1}, badLength},
                                           Fault{
                                               "ReadNothing", {DosCall::Read, 0, PageImageSize}, badLength}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileFaultTest, ACloseThatFailsAfterAWholeReadStillLoads) {
    writeFile("title.nfo", makePage('o', 0x1E, Tail));
    start({});
    pc::injectDosFault({DosCall::Close});
    type("title\r");
    EXPECT_EQ(cell(43, 3), 0x1E6F);
    EXPECT_EQ(row(24, 0, 10), "File:title");
    EXPECT_EQ(pc::openDosHandles(), 0);
}

TEST_F(FileFaultTest, AFailedReloadLeavesThePageOnScreen) {
    writeFile("other.nfo", makePage('x', 0x4F));
    startOn(makePage('o', 0x1E, Tail));
    recordMessages();
    pc::injectDosFault({DosCall::Read, 0, 100});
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

class SaveFaultTest : public FileFaultTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(SaveFaultTest, KeepsTheFileAndTheEditorGoesOn) {
    Bytes original = startEdited();
    pc::injectDosFault(GetParam().fault);
    keys({KeyF8});
    type("y");
    expectFailedSave(original, "title.nfo", GetParam().message);
    expectSaveNowWorks(original, "title.nfo");
}

TEST_P(SaveFaultTest, CancelsTheExitUntilASaveWorks) {
    Bytes original = startEdited();
    pc::injectDosFault(GetParam().fault);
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
    EverySaveFailure, SaveFaultTest,
    ::testing::Values(Fault{"OpenFails", {DosCall::Open}, notFound},
                      Fault{"SeekToTheEndFails", {DosCall::Seek}, writeError},
                      Fault{"SeekToTheStartFails", {DosCall::Seek, 1}, writeError},
                      Fault{"WriteFails", {DosCall::Write}, writeError},
                      Fault{"WriteOneByteShort", {DosCall::Write, 0, 1}, writeError},
                      Fault{"WriteHalf", {DosCall::Write, 0, PageImageSize / 2}, writeError},
                      Fault{"WriteNothing", {DosCall::Write, 0, PageImageSize}, writeError},
                      Fault{"FlushFails", {DosCall::Commit}, writeError},
                      Fault{"CloseFails", {DosCall::Close}, writeError}),
    [](const auto& info) { return std::string(info.param.what); });

// The file changes between the load and the save.

TEST_F(FileFaultTest, DeletedBeforeTheSaveIsNotCreatedAgain) {
    startEdited();
    fs::remove(path("title.nfo"));
    saveRefusedWith(notFound);
    EXPECT_TRUE(fs::is_empty(path("")));
}

// Root may write a file whatever its mode bits, so the file is made immutable where the file
// system allows it; elsewhere the open for writing is made to fail as it would.
TEST_F(FileFaultTest, MadeReadOnlyBeforeTheSave) {
    Bytes original = startEdited();
    std::string file = path("title.nfo").string();
    bool immutable = std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) == 0;
    if (immutable) {
        RecordProperty("read-only by", "chattr +i");
    } else {
        RecordProperty("read-only by", "the DOS fault seam");
        chmod(file.c_str(), 0444);
        pc::injectDosFault({DosCall::Open});
    }
    saveRefusedWith(notFound);
    if (immutable) std::system(("chattr -i '" + file + "'").c_str());
    EXPECT_EQ(readFile("title.nfo"), original);
}

TEST_F(FileFaultTest, ReplacedByAShorterFileIsNotLengthened) {
    startEdited();
    Bytes shorter(500, 0xAB);
    writeFile("other.tmp", shorter);
    fs::rename(path("other.tmp"), path("title.nfo"));
    saveRefusedWith(writeError);
    EXPECT_EQ(readFile("title.nfo"), shorter);
}

TEST_F(FileFaultTest, ReplacedByAFolderIsLeftAlone) {
    startEdited();
    fs::remove(path("title.nfo"));
    fs::create_directory(path("title.nfo"));
    saveRefusedWith(notFound);
    EXPECT_TRUE(fs::is_directory(path("title.nfo")));
    EXPECT_TRUE(fs::is_empty(path("title.nfo")));
}

TEST_F(FileFaultTest, ASymlinkIsSavedThroughToItsTitleFile) {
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

}  // namespace
