// The DOS program under DOSBox against the emulated PC: each key script in tests/dos/scripts
// runs on both, and at every mark the two screens must be equal cell for cell, and the title
// files equal byte for byte at the end. TPEDIT_DOS_BUILD names the folder of TPEDIT.COM and
// KEYFEED.COM (`make dos`); without it the DOS side is not there to compare and the tests skip.
// A failed run keeps its folder in /tmp, and so does every run with TPEDIT_DOS_KEEP set.
// The scripts are listed when ctest discovers the tests, that is when this binary is linked.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dos/keyscript.h"
#include "hosts/cp437.h"
#include "hosts/scripted/scripted_host.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path scriptFolder = fs::path(TPEDIT_SOURCE_DIR) / "tests/dos/scripts";
const fs::path sampleFolder = fs::path(TPEDIT_SOURCE_DIR) / "samples";
constexpr int ScreenBytes = pc::ScreenColumns * pc::ScreenRows * 2;
constexpr int MarkBytes = ScreenBytes + 2;  // the cells, then the cursor's column and row

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One mark's screen as the feeder stores it.
struct Screen {
    uint16_t cells[pc::ScreenRows][pc::ScreenColumns];
    int cursorColumn, cursorRow;
};

Screen screenAt(const Bytes& bytes, size_t at) {
    Screen s;
    for (int r = 0; r < pc::ScreenRows; ++r) {
        for (int c = 0; c < pc::ScreenColumns; ++c) {
            size_t i = at + static_cast<size_t>((r * pc::ScreenColumns + c) * 2);
            s.cells[r][c] = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
        }
    }
    s.cursorColumn = bytes[at + ScreenBytes];
    s.cursorRow = bytes[at + ScreenBytes + 1];
    return s;
}

std::string rowText(const Screen& s, int row) {
    std::string out;
    for (int c = 0; c < pc::ScreenColumns; ++c)
        hosts::appendUtf8(out, hosts::cp437ToUnicode(static_cast<uint8_t>(s.cells[row][c])));
    return out;
}

// The rows that differ, both ways, with the first differing cell of each.
std::string differences(const Screen& linux, const Screen& dos) {
    std::ostringstream out;
    for (int r = 0; r < pc::ScreenRows; ++r) {
        const uint16_t* a = linux.cells[r];
        const uint16_t* b = dos.cells[r];
        auto mismatch = std::mismatch(a, a + pc::ScreenColumns, b);
        if (mismatch.first == a + pc::ScreenColumns) continue;
        char cell[64];
        snprintf(cell, sizeof cell, "row %d column %d: emulated %04X, DOS %04X\n", r,
                 static_cast<int>(mismatch.first - a), *mismatch.first, *mismatch.second);
        out << cell << "  emulated |" << rowText(linux, r) << "|\n  DOS      |" << rowText(dos, r) << "|\n";
    }
    if (linux.cursorColumn != dos.cursorColumn || linux.cursorRow != dos.cursorRow) {
        out << "cursor: emulated (" << linux.cursorColumn << ", " << linux.cursorRow << "), DOS ("
            << dos.cursorColumn << ", " << dos.cursorRow << ")\n";
    }
    return out.str();
}

std::vector<std::string> scriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scriptFolder)) {
        if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DosDifferential : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        std::ifstream in(scriptFolder / (GetParam() + ".keys"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(keyscript::parse(text, &script_, &error)) << error;
        char name[] = "/tmp/tpedit-dos-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        fs::create_directories(folder_ / "linux");
        fs::create_directories(folder_ / "dos");
        original_ = readBytes(sampleFolder / script_.file);
        ASSERT_FALSE(original_.empty()) << script_.file;
        for (const char* side : {"linux", "dos"}) {
            writeBytes(folder_ / side / script_.file, original_);
            for (const auto& [name, bytes] : script_.extraFiles) {
                writeBytes(folder_ / side / name,
                           Bytes(original_.begin(), original_.begin() + std::min(bytes, original_.size())));
            }
        }
    }
    void TearDown() override {
        if (!folder_.empty() && !HasFailure() && getenv("TPEDIT_DOS_KEEP") == nullptr)
            fs::remove_all(folder_);
    }

    // The emulated PC's screens at the marks, in the feeder's layout.
    Bytes playOnLinux() {
        scripted::Options options;
        options.directory = (folder_ / "linux").string();
        options.monochrome = script_.monochrome;
        scripted::ScriptedHost host(options);
        host.start(script_.arguments);
        Bytes marks;
        for (const keyscript::Step& step : script_.steps) {
            switch (step.kind) {
                case keyscript::Step::Key: host.key(step.code); break;
                case keyscript::Step::Flags: host.setFlags(step.mask, step.value); break;
                case keyscript::Step::Mark:
                    host.run();
                    for (int r = 0; r < pc::ScreenRows; ++r) {
                        for (int c = 0; c < pc::ScreenColumns; ++c) {
                            marks.push_back(static_cast<uint8_t>(host.cell(c, r)));
                            marks.push_back(static_cast<uint8_t>(host.cell(c, r) >> 8));
                        }
                    }
                    marks.push_back(static_cast<uint8_t>(host.cursorColumn()));
                    marks.push_back(static_cast<uint8_t>(host.cursorRow()));
                    break;
            }
        }
        host.run();
        EXPECT_TRUE(host.ended()) << "the script must end the editor\n" << host.dump();
        return marks;
    }

    // The DOS program's screens at the marks, then a word: the script words never played.
    Bytes playInDosBox(const fs::path& dosBuild) {
        fs::path dos = folder_ / "dos";
        fs::copy_file(dosBuild / "TPEDIT.COM", dos / "TPEDIT.COM");
        fs::copy_file(dosBuild / "KEYFEED.COM", dos / "KEYFEED.COM");
        Bytes feed = keyscript::feederBytes(script_);
        // What KEYFEED.COM loads, and the screens it keeps below DOSBox's 640 KiB.
        EXPECT_LE(feed.size(), 16384u) << "the script is too long for the feeder";
        EXPECT_LE(script_.marks(), 100) << "too many marks for the feeder's memory";
        writeBytes(dos / "KEYS.BIN", feed);
        std::string commandLine = "TPEDIT.COM";
        for (const std::string& word : script_.arguments) commandLine += " " + word;
        std::ofstream conf(folder_ / "dosbox.conf");
        conf << "[sdl]\nautolock=false\n"
                "[dosbox]\nmachine="
             << (script_.monochrome ? "hercules" : "svga_s3")
             << "\n"
                "[cpu]\ncore=normal\ncycles=fixed 20000\n"
                "[mixer]\nnosound=true\n"
                "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
                "[autoexec]\n"
             << "mount c \"" << dos.string() << "\"\nc:\n"
             << "KEYFEED.COM KEYS.BIN\n"
             << commandLine << "\n"
             << "KEYFEED.COM /D SCREENS.BIN\n"
             << "exit\n";
        conf.close();
        std::string command = "cd '" + folder_.string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "
                              "dosbox.conf -exit >dosbox.log 2>&1";
        auto started = std::chrono::steady_clock::now();
        int status = system(command.c_str());
        auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(status, 0) << "dosbox ended badly (124: timed out); see " << folder_;
        printf("DOSBox run of %s: %.2f s\n", GetParam().c_str(), took);
        return readBytes(dos / "SCREENS.BIN");
    }

    keyscript::Script script_;
    fs::path folder_;
    Bytes original_;
};

TEST_P(DosDifferential, ScreensAndFileAgree) {
    const char* dosBuild = getenv("TPEDIT_DOS_BUILD");
    if (dosBuild == nullptr) GTEST_SKIP() << "TPEDIT_DOS_BUILD is not set (make dos; .ci/steps/dos.sh)";
    Bytes linux = playOnLinux();
    Bytes dos = playInDosBox(dosBuild);
    size_t marks = static_cast<size_t>(script_.marks());
    ASSERT_EQ(dos.size(), marks * MarkBytes + 2) << "the DOS run did not get through; see " << folder_;
    // Flag changes after the key that ends the editor (the Shift released after a capital Y)
    // never reach it, as no key can after that.
    int lateFlagWords = 0;
    for (auto step = script_.steps.rbegin();
         step != script_.steps.rend() && step->kind == keyscript::Step::Flags; ++step) {
        lateFlagWords += 2;
    }
    EXPECT_LE(dos[dos.size() - 2] | dos[dos.size() - 1] << 8, lateFlagWords)
        << "script words the DOS program never asked for";
    for (size_t m = 0; m < marks; ++m) {
        Screen a = screenAt(linux, m * MarkBytes);
        Screen b = screenAt(dos, m * MarkBytes);
        EXPECT_EQ(differences(a, b), "") << "at mark " << m + 1;
    }
    for (const auto& entry : fs::directory_iterator(folder_ / "linux")) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(readBytes(entry.path()), readBytes(folder_ / "dos" / name)) << name << " differs";
    }
    if (script_.saves) {
        EXPECT_NE(readBytes(folder_ / "dos" / script_.file), original_)
            << "the script saves, but the file is unchanged";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, DosDifferential, ::testing::ValuesIn(scriptNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
