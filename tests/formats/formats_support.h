// Pages, files, the readers' table of cases and runs of the tpedit program for the format tests.
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formats/files.h"
#include "formats/formats.h"
#include "formats/png.h"

namespace formats_test {

using formats::Bytes;
using formats::Page;

inline Page samplePage() {
    std::ifstream in(std::filesystem::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", std::ios::binary);
    Page page{};
    in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
    return page;
}

inline Page randomPage(unsigned seed) {
    std::mt19937 random(seed);
    Page page;
    for (uint8_t& byte : page) byte = static_cast<uint8_t>(random());
    return page;
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline uint8_t glyphAt(const Page& page, int column, int row) {
    return page[static_cast<size_t>((row * 34 + column) * 2)];
}
inline uint8_t attributeAt(const Page& page, int column, int row) {
    return page[static_cast<size_t>((row * 34 + column) * 2 + 1)];
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The VGA colours as files with a palette store them: 6-bit red, green and blue.
inline Bytes vgaPaletteBytes() {
    Bytes palette;
    for (const pc::Rgb& c : pc::vgaPalette)
        palette.insert(palette.end(), {uint8_t(c.r >> 2), uint8_t(c.g >> 2), uint8_t(c.b >> 2)});
    return palette;
}

// An ADF file: the VGA colours in the palette's slots for the 16, a font, then the cells.
inline Bytes adfFile(const Bytes& cells, const Bytes& font = Bytes(4096, 0)) {
    static const int slots[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    Bytes file(1 + 192 + font.size() + cells.size(), 0), vga = vgaPaletteBytes();
    file[0] = 1;  // the version
    for (int i = 0; i < 16; ++i)
        std::copy_n(&vga[static_cast<size_t>(3 * i)], 3, &file[static_cast<size_t>(1 + 3 * slots[i])]);
    std::copy(font.begin(), font.end(), file.begin() + 193);
    std::copy(cells.begin(), cells.end(), file.begin() + 193 + static_cast<std::ptrdiff_t>(font.size()));
    return file;
}

// An IDF file `width` cells wide: the header, the cells (runs and all), a font, the VGA colours.
inline Bytes idfFile(int width, const Bytes& cells, const Bytes& font = Bytes(4096, 0)) {
    Bytes file = {0x04, '1', '.', '4', 0, 0, 0, 0, uint8_t(width - 1), uint8_t((width - 1) >> 8), 0, 0};
    file.insert(file.end(), cells.begin(), cells.end());
    file.insert(file.end(), font.begin(), font.end());
    Bytes vga = vgaPaletteBytes();
    file.insert(file.end(), vga.begin(), vga.end());
    return file;
}

inline Bytes sauceRecord(uint8_t dataType, uint8_t fileType, uint16_t width, uint8_t flags, uint32_t fileSize,
                         uint8_t comments = 0, const std::string& title = "", const std::string& font = "") {
    Bytes record = bytesOf("SAUCE00");
    std::string t = title;
    t.resize(35, ' ');
    record = record + bytesOf(t) + Bytes(40, ' ') + bytesOf("20261225");
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(fileSize >> (8 * i)));
    record.push_back(dataType);
    record.push_back(fileType);
    record.push_back(static_cast<uint8_t>(width));
    record.push_back(static_cast<uint8_t>(width >> 8));
    record.resize(104, 0);
    record.push_back(comments);
    record.push_back(flags);
    record = record + bytesOf(font);
    record.resize(128, 0);
    return record;
}

// The page's 612 cells, each the same glyph and attribute.
inline Bytes pageBytes(uint8_t glyph, uint8_t attribute) {
    Bytes bytes;
    for (int i = 0; i < formats::PageBytes / 2; ++i) {
        bytes.push_back(glyph);
        bytes.push_back(attribute);
    }
    return bytes;
}

// A file other tools write, or a fault found in the wild, and the cells, notes or refusal a
// reader must make of it.
struct Cell {
    int column, row;
    uint8_t glyph, attribute;
};

struct ReaderCase {
    const char* name;
    formats::Format format;
    Bytes file;
    formats::Placement placement = {};
    std::vector<Cell> cells = {};  // expected cells of the page
    std::string error = {};        // a refusal's text, or empty
    bool ice = false;
    int mapped = 0;
    std::string ignored = {};  // a word that must be in what was ignored
    int width = 0;             // the art's width, when it matters
};

// What the reader makes of the case's file in memory, or written to the disk and read there
// through a window on it, as the commands read files; a refusal's text, or empty.
inline std::string readCase(const ReaderCase& c, bool fromDisk, formats::Art& art) {
    char path[] = "/tmp/tpedit-reader-XXXXXX";
    if (fromDisk) {
        int fd = mkstemp(path);
        EXPECT_TRUE(fd >= 0 &&
                    write(fd, c.file.data(), c.file.size()) == static_cast<ssize_t>(c.file.size()));
        close(fd);
    }
    std::string refused;
    try {
        if (fromDisk) {
            formats::InputFile file(path);
            art = formats::readArt(c.format, file.source(), c.placement);
        } else {
            art = formats::readArt(c.format, c.file, c.placement);
        }
    } catch (const formats::BadInput& bad) {
        refused = bad.what();
    }
    if (fromDisk) unlink(path);
    return refused;
}

inline void expectRead(const ReaderCase& c) {
    SCOPED_TRACE(c.name);
    formats::Art art, fromDisk;
    std::string refused = readCase(c, false, art);
    EXPECT_EQ(readCase(c, true, fromDisk), refused) << "read from the disk";
    if (!c.error.empty()) {
        EXPECT_NE(refused.find(c.error), std::string::npos) << (refused.empty() ? "accepted" : refused);
        return;
    }
    ASSERT_EQ(refused, "");
    EXPECT_EQ(fromDisk.page, art.page) << "read from the disk";
    EXPECT_EQ(std::make_tuple(fromDisk.width, fromDisk.height, fromDisk.mappedColours, fromDisk.cellsOnPage,
                              fromDisk.cellsLeftOut, fromDisk.ignored),
              std::make_tuple(art.width, art.height, art.mappedColours, art.cellsOnPage, art.cellsLeftOut,
                              art.ignored))
        << "read from the disk";
    for (const Cell& cell : c.cells) {
        EXPECT_EQ(glyphAt(art.page, cell.column, cell.row), cell.glyph)
            << "cell " << cell.column << "," << cell.row;
        EXPECT_EQ(attributeAt(art.page, cell.column, cell.row), cell.attribute)
            << "cell " << cell.column << "," << cell.row;
    }
    EXPECT_EQ(art.ice, c.ice);
    EXPECT_EQ(art.mappedColours, c.mapped);
    std::string ignored;
    for (const std::string& note : formats::notes(art, nullptr)) ignored += note + "; ";
    if (c.ignored.empty()) {
        EXPECT_EQ(ignored, "");
    } else {
        EXPECT_NE(ignored.find(c.ignored), std::string::npos) << ignored;
    }
    if (c.width) {
        EXPECT_EQ(art.width, c.width);
    }
}

// The sample page and twenty random ones.
inline std::vector<Page> testPages() {
    std::vector<Page> all = {samplePage()};
    for (unsigned seed = 1; seed <= 20; ++seed) all.push_back(randomPage(seed));
    return all;
}

// A PNG's pixels as 0xAARRGGBB; empty when it cannot be read.
inline formats::Picture decode(const Bytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    formats::Picture picture;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return picture;
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on a little-endian machine
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) picture.pixels.clear();
    return picture;
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/tpedit-formats-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string path(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            all.push_back(entry.path().filename());
        return all;
    }

private:
    std::filesystem::path path_;
};

struct Result {
    int status = -1;
    std::string out, err;
    long peakKilobytes = 0;  // the most memory the run held (its maximum resident set)
};

// Runs tpedit (or another copy of it) with `arguments` in `folder`, stdin from `input` in the
// folder (/dev/null when empty).
inline Result runTpedit(const TempFolder& folder, const std::vector<std::string>& arguments,
                        const std::string& binary = TPEDIT_BINARY, const std::string& input = "") {
    Result run;
    std::string outPath = folder.path(".stdout"), errPath = folder.path(".stderr");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path("").c_str()) != 0) _exit(127);
        if (!freopen(input.empty() ? "/dev/null" : input.c_str(), "r", stdin) ||
            !freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Bytes out = folder.read(".stdout"), err = folder.read(".stderr");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace formats_test
