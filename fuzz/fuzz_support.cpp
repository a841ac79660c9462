// Scratch folders, file snapshots and reports for the fuzz targets.
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> scratchFolders;
uint64_t actionTotal = 0;
auto lastPrint = std::chrono::steady_clock::now();

void printActions() { fprintf(stderr, "tpedit-fuzz: %llu actions\n", static_cast<unsigned long long>(actionTotal)); }

void removeScratch() {
    printActions();
    for (const std::string& folder : scratchFolders) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

}  // namespace

std::string scratchFolder(const char* purpose) {
    std::string pattern = (fs::temp_directory_path() / (std::string("tpedit-fuzz-") + purpose + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) fail("cannot make a scratch folder");
    if (scratchFolders.empty()) atexit(removeScratch);
    scratchFolders.push_back(pattern);
    return pattern;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path);
}

bool readBytes(const std::string& path, Bytes* bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

Tree snapshot(const std::string& root) {
    Tree tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::string name = fs::relative(it->path(), root).string();
        if (it->is_symlink()) {
            std::string target = fs::read_symlink(it->path(), error).string();
            tree["@" + name] = Bytes(target.begin(), target.end());
        } else if (it->is_directory()) {
            tree[name + "/"];
        } else {
            readBytes(it->path().string(), &tree[name]);
        }
    }
    return tree;
}

std::string compareTrees(const Tree& before, const Tree& after) {
    for (const auto& [name, bytes] : before) {
        auto found = after.find(name);
        if (found == after.end()) return name + " is gone";
        if (found->second != bytes) return name + " changed";
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) return name + " was created";
    }
    return {};
}

void fail(const std::string& report) {
    fprintf(stderr, "\n==== tpedit finding ====\n%s\n", report.c_str());
    fflush(stderr);
    abort();
}

void countActions(uint64_t count) {
    actionTotal += count;
    auto now = std::chrono::steady_clock::now();
    if (now - lastPrint > std::chrono::seconds(30)) {
        lastPrint = now;
        printActions();
    }
}

}  // namespace fuzzing
