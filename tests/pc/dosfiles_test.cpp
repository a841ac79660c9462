// DOS file opens on a real folder: existing regular files only, never created or truncated,
// names matched without regard to case.
#include "pc/dosfiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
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
    EXPECT_EQ(files.seek(handle, 0, DosSeekEnd), 10);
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

}  // namespace
