// Scratch folders, file snapshots and reports for the fuzz targets.
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> scratchFolders;
uint64_t actionTotal = 0;
auto lastPrint = std::chrono::steady_clock::now();

void printActions() {
    fprintf(stderr, "tpedit-fuzz: %llu actions\n", static_cast<unsigned long long>(actionTotal));
}

// Runs at exit and from fail, so it must not call fail itself. Errors are ignored so that one
// stubborn folder does not keep the others from being removed.
void removeScratch() {
    printActions();
    for (const std::string& folder : scratchFolders) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

}  // namespace

std::string scratchFolder(const char* purpose) {
    std::string pattern =
        (fs::temp_directory_path() / (std::string("tpedit-fuzz-") + purpose + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so from here on pattern is the real path.
    if (!mkdtemp(pattern.data())) fail("cannot make a scratch folder");
    // Registered once, with the first folder. By then scratchFolders has been constructed, so the
    // handler runs before its destructor.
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
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is then tested on the
    // open descriptor, so the test and the read concern the same file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    bytes->resize(static_cast<size_t>(info.st_size));
    ssize_t got = pread(fd, bytes->data(), bytes->size(), 0);
    close(fd);
    if (got != info.st_size) fail("short read of " + path);
    return true;
}

namespace {

// The prefix is empty or ends in '/', so names can simply be joined to it. A folder that cannot be
// opened adds no entries below its own.
void snapshotInto(const std::string& root, const std::string& prefix, Tree& tree) {
    DIR* dir = opendir((root + "/" + prefix).c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string relative = prefix + name;
        std::string full = root + "/" + relative;
        struct stat info;
        // lstat does not follow links, so a link to a folder is recorded and not entered, and a
        // loop of links cannot recurse.
        if (lstat(full.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            ssize_t length = readlink(full.c_str(), target, sizeof target);
            // The leading '@' keeps a link apart from a file of the same name, as '?' does for
            // other kinds below. A failed readlink gives -1, stored as no bytes.
            tree["@" + relative] = Bytes(target, target + (length > 0 ? length : 0));
        } else if (S_ISDIR(info.st_mode)) {
            // Naming the key is enough to create it, with no bytes, so empty folders count too.
            tree[relative + "/"];
            snapshotInto(root, relative + "/", tree);
        } else if (S_ISREG(info.st_mode)) {
            // The key is created before the read, so a file that cannot be opened still appears,
            // with empty bytes.
            readBytes(full, &tree[relative]);
        } else {
            tree["?" + relative];
        }
    }
    closedir(dir);
}

}  // namespace

Tree snapshot(const std::string& root) {
    Tree tree;
    snapshotInto(root, "", tree);
    return tree;
}

// Looks for lost and changed entries first, in name order, and for new ones after that, so a
// renamed file is reported as gone.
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
    removeScratch();  // abort skips the exit handlers
    abort();
}

// The time is looked at only here, so totals come at most about every 30 seconds and none while a
// run is in progress.
void countActions(uint64_t count) {
    actionTotal += count;
    auto now = std::chrono::steady_clock::now();
    if (now - lastPrint > std::chrono::seconds(30)) {
        lastPrint = now;
        printActions();
    }
}

}  // namespace fuzzing
