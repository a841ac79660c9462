// DOS file opens on a real folder: existing regular files only, never created or truncated,
// names matched without regard to case unless one is exactly as written.
#include "pc/dosfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

class DosFilesTest : public ::testing::Test {
protected:
    fs::path folder;
    pc::DosFiles files;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tpedit-dos-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        files.setDirectory(folder.string());
    }
    void TearDown() override {
        EXPECT_EQ(files.openHandles(), 0) << "a handle was left open";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void write(const std::string& name, const std::string& bytes) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first bytes of what a DOS name opens for reading, or "(none)".
    std::string readThrough(const char* name) {
        int16_t handle = files.open(name, DosRead);
        if (handle < 0) return "(none)";
        char buffer[64];
        int16_t n = files.read(handle, buffer, sizeof buffer);
        EXPECT_TRUE(files.close(handle));
        return n < 0 ? "(read failed)" : std::string(buffer, static_cast<size_t>(n));
    }
};

TEST_F(DosFilesTest, NamesMatchWithoutRegardToCaseComponentByComponent) {
    write("title.nfo", "lower");
    write("Sub/Deeper/Page.Nfo", "nested");
    write("both.nfo", "exact lower");
    write("BOTH.NFO", "exact upper");
    write("back\\slash.nfo", "a backslash");
    struct Case {
        const char* name;
        const char* opens;
    };
    const Case cases[] = {
        {"title.nfo", "lower"},
        {"TITLE.NFO", "lower"},
        {"Title.Nfo", "lower"},
        {"sub/deeper/page.nfo", "nested"},
        {"SUB\\DEEPER\\PAGE.NFO", "nested"},
        {"sub\\Deeper/page.NFO", "nested"},
        {".\\sub\\deeper\\..\\deeper\\page.nfo", "nested"},
        {"sub\\\\deeper\\page.nfo", "nested"},
        {"both.nfo", "exact lower"},
        {"BOTH.NFO", "exact upper"},
        {"title", "(none)"},
        {"title.nfo\\", "(none)"},
        {"missing\\title.nfo", "(none)"},
        {"title.nfo\\x", "(none)"},
        {"", "(none)"},
        {"back\\slash.nfo", "a backslash"},  // a name as it is written is that file
        {"BACK\\SLASH.NFO", "(none)"},
        {"title.nfo\\.", "(none)"},  // no path goes on through a file
        {"title.nfo/.", "(none)"},
        {"title.nfo\\..\\title.nfo", "(none)"},
        {"sub\\deeper\\page.nfo\\.", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(readThrough(c.name), c.opens) << c.name;
    std::string absolute = (folder / "SUB" / "deeper" / "PAGE.NFO").string();
    EXPECT_EQ(readThrough(absolute.c_str()), "nested");
}

TEST_F(DosFilesTest, AWriteOnlyOpenNeverTruncatesAndCannotRead) {
    write("title.nfo", "0123456789");
    int16_t handle = files.open("TITLE.NFO", DosWrite);
    ASSERT_GE(handle, 0);
    char buffer[4];
    EXPECT_EQ(files.read(handle, buffer, sizeof buffer), -1);
    EXPECT_EQ(read("title.nfo"), "0123456789");
    EXPECT_EQ(files.write(handle, "ab\r\n", 4), 4);  // binary: no line-end translation
    EXPECT_TRUE(files.close(handle));
    EXPECT_EQ(read("title.nfo"), "ab\r\n456789");
}

TEST_F(DosFilesTest, AReadWriteOpenReadsAndWritesOverTheStartOnly) {
    write("title.nfo", "0123456789");
    int16_t handle = files.open("TITLE.NFO", DosReadWrite);
    ASSERT_GE(handle, 0);
    char buffer[4];
    EXPECT_EQ(files.read(handle, buffer, sizeof buffer), 4);
    EXPECT_EQ(files.seek(handle, 0, DosSeekSet), 0);
    EXPECT_EQ(files.write(handle, "ab", 2), 2);
    EXPECT_TRUE(files.close(handle));
    EXPECT_EQ(read("title.nfo"), "ab23456789");
}

TEST_F(DosFilesTest, AReadOnlyOpenCannotWrite) {
    write("title.nfo", "0123456789");
    int16_t handle = files.open("title.nfo", DosRead);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(files.write(handle, "xx", 2), -1);
    char buffer[16];
    EXPECT_EQ(files.read(handle, buffer, sizeof buffer), 10);
    EXPECT_EQ(files.read(handle, buffer, sizeof buffer), 0);
    EXPECT_TRUE(files.close(handle));
    EXPECT_EQ(read("title.nfo"), "0123456789");
}

TEST_F(DosFilesTest, NothingIsEverCreated) {
    for (DosOpenMode mode : {DosRead, DosWrite}) {
        EXPECT_EQ(files.open("new.nfo", mode), -1);
        EXPECT_EQ(files.open("NEW.NFO", mode), -1);
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(DosFilesTest, OnlyRegularFilesOpen) {
    write("sub/page.nfo", "x");
    ASSERT_EQ(mkfifo((folder / "pipe.nfo").c_str(), 0600), 0);
    fs::create_symlink(folder / "sub" / "page.nfo", folder / "link.nfo");
    for (DosOpenMode mode : {DosRead, DosWrite}) {
        SCOPED_TRACE(mode == DosRead ? "read-only" : "write-only");
        EXPECT_EQ(files.open("sub", mode), -1);
        EXPECT_EQ(files.open("SUB", mode), -1);
        EXPECT_EQ(files.open("pipe.nfo", mode), -1);  // and it does not hang waiting for a peer
        EXPECT_EQ(files.open("/dev/null", mode), -1);
        int16_t handle = files.open("LINK.NFO", mode);  // a link to a regular file is one
        EXPECT_GE(handle, 0);
        if (handle >= 0) files.close(handle);
    }
}

TEST_F(DosFilesTest, SeekingAndHandles) {
    write("title.nfo", "0123456789");
    int16_t handle = files.open("title.nfo", DosRead);
    ASSERT_GE(handle, 5);  // 0-4 are DOS's own devices
    EXPECT_EQ(files.seek(handle, 4, DosSeekSet), 4);
    char buffer[3];
    EXPECT_EQ(files.read(handle, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_TRUE(files.close(handle));
    EXPECT_FALSE(files.close(handle));
    EXPECT_EQ(files.read(handle, buffer, 3), -1);
    EXPECT_EQ(files.read(2, buffer, 3), -1);
    EXPECT_EQ(files.seek(handle, 0, DosSeekSet), -1);
}

TEST_F(DosFilesTest, HandlesRunOutAndComeBack) {
    write("title.nfo", "x");
    std::vector<int16_t> handles;
    for (int16_t h; (h = files.open("title.nfo", DosRead)) >= 0 && handles.size() < 100;)
        handles.push_back(h);
    EXPECT_EQ(handles.size(), 8u);
    EXPECT_EQ(files.openHandles(), 8);
    ASSERT_FALSE(handles.empty());
    EXPECT_TRUE(files.close(handles.back()));
    handles.back() = files.open("title.nfo", DosRead);
    EXPECT_GE(handles.back(), 0);
    for (int16_t h : handles) files.close(h);
}

TEST_F(DosFilesTest, InjectedFaultsFailTheCallTheyAreDueFor) {
    write("title.nfo", "0123456789");
    files.injectFault({pc::DosCall::Open, 1});
    int16_t first = files.open("title.nfo", DosRead);
    EXPECT_GE(first, 0);
    EXPECT_EQ(files.open("title.nfo", DosRead), -1);
    files.injectFault({pc::DosCall::Read, 0, 4});
    char buffer[10];
    EXPECT_EQ(files.read(first, buffer, 10), 6);
    files.injectFault({pc::DosCall::Close});
    EXPECT_FALSE(files.close(first));
    EXPECT_EQ(files.openHandles(), 0);  // a failed close still frees the handle
}

// A machine's handles are its own: those a run leaves open go with it, not into the next run.
TEST_F(DosFilesTest, HandlesLeftOpenAreClosedWithTheirFiles) {
    write("title.nfo", "x");
    auto descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    auto before = descriptors();
    {
        pc::DosFiles other;
        other.setDirectory(folder.string());
        ASSERT_GE(other.open("title.nfo", DosRead), 0);
        ASSERT_GE(other.open("TITLE.NFO", DosWrite), 0);
        EXPECT_EQ(descriptors(), before + 2);
    }
    EXPECT_EQ(descriptors(), before);
}

// The identity of the file a handle reached: another file that takes the name is told apart, a
// second name of the same file is not.
TEST_F(DosFilesTest, AFileIsToldFromAnotherThatTakesItsName) {
    auto idOf = [this](const char* name) {
        int16_t handle = files.open(name, DosRead);
        EXPECT_GE(handle, 0) << name;
        DosFileId id = files.fileId(handle);
        files.close(handle);
        return std::vector<uint32_t>{id.device, id.inodeLow, id.inodeHigh};
    };
    write("title.nfo", "first");
    auto first = idOf("title.nfo");
    fs::create_hard_link(folder / "title.nfo", folder / "alias.nfo");
    EXPECT_EQ(idOf("alias.nfo"), first);
    write("other.nfo", "first");
    fs::rename(folder / "other.nfo", folder / "title.nfo");
    EXPECT_NE(idOf("title.nfo"), first);
}

// Pages kept beside a title file take the next free name, never over or through another file,
// and the newest is the one the command puts back.
TEST_F(DosFilesTest, KeptPagesGoBesideTheFileUnderNewNames) {
    write("title.nfo", "page");
    char kept[64], notice[512];
    files.keptPagesNotice("TITLE.NFO", notice, sizeof notice);
    EXPECT_STREQ(notice, "");
    ASSERT_TRUE(files.keepBeside("TITLE.NFO", "one", 3, kept, sizeof kept));
    EXPECT_STREQ(kept, "title.nfo.save");
    ASSERT_TRUE(files.keepBeside("title.nfo", "two", 3, kept, sizeof kept));
    EXPECT_STREQ(kept, "title.nfo.save.1");
    fs::create_symlink(folder / "elsewhere", folder / "title.nfo.save.2");
    ASSERT_TRUE(files.keepBeside("title.nfo", "three", 5, kept, sizeof kept));
    EXPECT_STREQ(kept, "title.nfo.save.3");
    EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "a link there is not followed";
    EXPECT_EQ(read("title.nfo.save"), "one");
    EXPECT_EQ(read("title.nfo.save.3"), "three");
    EXPECT_EQ(read("title.nfo"), "page");
    EXPECT_FALSE(files.keepBeside("missing.nfo", "x", 1, kept, sizeof kept));

    files.keptPagesNotice("TITLE.NFO", notice, sizeof notice);
    std::string own = (folder / "title.nfo").string();
    EXPECT_EQ(std::string(notice),
              "3 pages from earlier sessions are kept beside this file.\n"
              "To put the newest back into the file, leave tpedit and run:\n"
              "tpedit import " +
                  own + ".save.3 " + own +
                  "\n"
                  "Press a key to edit the page as the file holds it now.");
    // A command cut short would do something else: it names the files in their folder then.
    files.keptPagesNotice("TITLE.NFO", notice, static_cast<uint16_t>(strlen(notice)));
    EXPECT_NE(std::string(notice).find("leave tpedit and run in the file's folder:\n"
                                       "tpedit import title.nfo.save.3 title.nfo\n"),
              std::string::npos)
        << notice;
    files.keptPagesNotice("missing.nfo", notice, sizeof notice);
    EXPECT_STREQ(notice, "");
}

// A kept page is readable by no one its title file keeps it from; the page of a file that is gone
// is private.
TEST_F(DosFilesTest, AKeptPageIsNoMoreOpenThanItsTitleFile) {
    mode_t mask = umask(022);
    struct Case {
        mode_t title, kept;
    };
    const Case cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0666, 0644}, {0755, 0644}, {0400, 0400}};
    auto modeOf = [&](const std::string& name) {
        struct stat info;
        EXPECT_EQ(stat((folder / name).c_str(), &info), 0) << name;
        return info.st_mode & 07777;
    };
    char kept[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove(folder / "title.nfo.save");
        write("title.nfo", "page");
        ASSERT_EQ(chmod((folder / "title.nfo").c_str(), c.title), 0);
        ASSERT_TRUE(files.keepBeside("title.nfo", "kept", 4, kept, sizeof kept));
        EXPECT_EQ(modeOf("title.nfo.save"), c.kept);
    }
    EXPECT_EQ(
        pc::keepBeside((folder / "gone.nfo").string(), reinterpret_cast<const uint8_t*>("kept"), 4).error, 0);
    EXPECT_EQ(modeOf("gone.nfo.save"), 0600u);
    umask(mask);
}

// The notice shows on the PC's screen, a glyph a byte: its command is in ASCII, as a shell must
// be given it, whatever the name holds.
TEST_F(DosFilesTest, TheNoticesCommandIsInAsciiWhateverTheName) {
    const std::string name = "caf\xc3\xa9\x1b.nfo";
    write(name, "page");
    write(name + ".save", "kept");
    char notice[512];
    files.keptPagesNotice(name.c_str(), notice, sizeof notice);
    std::string own = "$'" + folder.string() + "/caf\\303\\251\\033.nfo";
    EXPECT_NE(std::string(notice).find("\ntpedit import " + own + ".save' " + own + "'\n"), std::string::npos)
        << notice;
}

// Each editor holds a shared lock on the file it edits until it marks another or ends, and one
// that cannot take it alone for a moment knows another editor is there.
TEST_F(DosFilesTest, AnEditedFileIsSeenByTheNextEditor) {
    write("title.nfo", "page");
    write("other.nfo", "page");
    auto mark = [](pc::DosFiles& editor, const char* name) {
        int16_t handle = editor.open(name, DosRead);
        bool other = editor.markEdited(handle);
        editor.close(handle);
        return other;
    };
    int probe = open((folder / "title.nfo").c_str(), O_RDONLY | O_CLOEXEC);
    auto lockedByAnEditor = [probe] {
        bool locked = flock(probe, LOCK_EX | LOCK_NB) != 0;
        if (!locked) flock(probe, LOCK_UN);
        return locked;
    };
    {
        pc::DosFiles first;
        first.setDirectory(folder.string());
        EXPECT_FALSE(mark(first, "title.nfo"));
        EXPECT_FALSE(mark(first, "title.nfo")) << "its own lock is let go first";
        EXPECT_TRUE(lockedByAnEditor()) << "held once the handle is closed";
        pc::DosFiles second;
        second.setDirectory(folder.string());
        EXPECT_TRUE(mark(second, "title.nfo"));
        EXPECT_FALSE(mark(first, "other.nfo"));
        EXPECT_TRUE(mark(first, "title.nfo")) << "the second still holds it";
    }
    EXPECT_FALSE(lockedByAnEditor()) << "let go with the files";
    close(probe);
}

}  // namespace
