// Pages, files and runs of the tpedit program for the command-line tests.
#pragma once
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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
};

// Runs tpedit with `arguments` in `folder`, stdin from /dev/null.
inline Result runTpedit(const TempFolder& folder, const std::vector<std::string>& arguments) {
    Result run;
    std::string outPath = folder.path(".stdout"), errPath = folder.path(".stderr");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path("").c_str()) != 0) _exit(127);
        if (!freopen("/dev/null", "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(TPEDIT_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TPEDIT_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Bytes out = folder.read(".stdout"), err = folder.read(".stderr");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

}  // namespace formats_test
