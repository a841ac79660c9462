// Fuzzed file names: random names go through DOS name resolution, both kinds of open and the
// name dialog; whatever the name, only regular files inside the test folder are opened, a name
// that exists as written opens that file, a path never goes on through a file, and nothing is
// created or changed.
#include <dirent.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "hosts/scripted/scripted_host.h"
#include "input/input.h"
#include "pc/dosfiles.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::Bytes;
using fuzzing::fail;

std::string root;     // everything the target may open lives below here
std::string sandbox;  // DOS's current directory, two levels below the root
fuzzing::Tree initialTree;

Bytes page(uint8_t seed, size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(0x20 + (i * 13 + seed) % 0x5F);
    return bytes;
}

void makeTree() {
    fs::create_directories(sandbox + "/sub");
    fs::create_directories(sandbox + "/DIR.NFO");
    fuzzing::writeBytes(sandbox + "/TITLE.NFO", page(1, PageImageSize + 50));
    fuzzing::writeBytes(sandbox + "/Short.nfo", page(2, 1000));
    fuzzing::writeBytes(sandbox + "/A.NFO.OLD", page(3, PageImageSize));
    fuzzing::writeBytes(sandbox + "/sub/Deep.NFO", page(4, PageImageSize));
    fuzzing::writeBytes(root + "/d1/UP.NFO", page(5, PageImageSize + 1));
    // Names a Linux folder may hold and DOS cannot: a backslash, and two that differ in case.
    fuzzing::writeBytes(sandbox + "/back\\slash.NFO", page(6, PageImageSize));
    fuzzing::writeBytes(sandbox + "/CASE.NFO", page(7, PageImageSize));
    fuzzing::writeBytes(sandbox + "/case.nfo", page(8, PageImageSize));
    fs::create_symlink("TITLE.NFO", sandbox + "/LINK.NFO");
    fs::create_symlink("gone.nfo", sandbox + "/dangling.NFO");
    if (mkfifo((sandbox + "/PIPE.NFO").c_str(), 0600) != 0) fail("cannot make a FIFO");
}

std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') fds.insert(atoi(entry->d_name));
    }
    closedir(dir);
    return fds;
}

bool insideRoot(const std::string& path) { return path.compare(0, root.size() + 1, root + "/") == 0; }

// Opens the name both ways and checks what each open reached.
void checkOpens(const std::string& name) {
    pc::DosFiles files;
    files.setDirectory(sandbox);
    for (DosOpenMode mode : {DosRead, DosWrite, DosReadWrite}) {
        std::set<int> before = openDescriptors();
        int16_t handle = files.open(name.c_str(), mode);
        if (handle < 0) continue;
        for (int fd : openDescriptors()) {
            if (before.count(fd)) continue;
            char target[4096];
            ssize_t length =
                readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
            if (length < 0) continue;  // the listing's own descriptor
            target[length] = '\0';
            struct stat info;
            if (!insideRoot(target)) fail("opened outside the test folder: " + std::string(target));
            if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
                fail("opened a non-file: " + std::string(target));
        }
        files.close(handle);
    }
    if (files.openHandles() != 0) fail("a DOS handle stayed open");
}

// Types the name at the prompt; a loaded page is saved unchanged, so no byte may differ.
void checkDialog(const std::string& name, bool monochrome) {
    scripted::Options options;
    options.directory = sandbox;
    options.monochrome = monochrome;
    scripted::ScriptedHost host(options);
    host.start({});
    // Only the name is typed: what follows the key that ends it would edit the page.
    int taken = 0;
    bool ended = false;
    for (size_t i = 0; i < name.size() && !ended && taken < FileNameSize - 1; ++i) {
        uint8_t ch = static_cast<uint8_t>(name[i]);
        if (ch == 0xE0 && i + 1 < name.size()) {
            host.key(static_cast<uint16_t>(static_cast<uint8_t>(name[++i])
                                           << 8));  // an extended key: 0, scan code
            taken += 2;
        } else if (ch < 0x80) {
            host.text(std::string(1, static_cast<char>(ch)));
            ended = ch == '\r' || ch == '\n' || ch == 0x1B || ch == 0x03;
            ++taken;
        } else {
            host.key(ch);
            ++taken;
        }
    }
    if (!ended && taken < FileNameSize - 1) host.key(KeyEnter);
    host.run();
    if (host.ended()) return;  // Esc or Ctrl+C in the name
    if (memchr(state.fileName, 0, sizeof state.fileName) == nullptr) fail("file name without its terminator");
    bool loaded = host.rowText(24, 0, 5) == "File:";
    if (!loaded && host.rowText(24, 0, 20) != "Enter Corvanet name:")
        fail("neither loaded nor asking\n" + host.dump());
    if (host.rowText(0, 2, 5) != "Pelko" || host.cell(0, 23) != 0x07C4 || host.cell(42, 2) != 0x07DA) {
        fail("the name dialog damaged the layout\n" + host.dump());
    }
    if (loaded) {
        host.key(KeyF8);
        host.text("y");
    }
    host.key(KeyEsc);
    host.key(KeyEsc);
    host.run();
    if (!host.ended()) fail("the editor did not end on Esc\n" + host.dump());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root = fs::canonical(fuzzing::scratchFolder("names")).string();
    sandbox = root + "/d1/d2";
    makeTree();
    initialTree = fuzzing::snapshot(root);
    return 0;
}

// The input is a list of names, each ended by a zero byte; a name longer than a DOS path is cut.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t start = 0;
    int dialogs = 0;
    while (start < size) {
        const uint8_t* end = static_cast<const uint8_t*>(memchr(data + start, 0, size - start));
        size_t length = end ? static_cast<size_t>(end - (data + start)) : size - start;
        std::string name(reinterpret_cast<const char*>(data + start), std::min<size_t>(length, 79));
        start += length + 1;
        std::string resolved = pc::resolveDosName(name.c_str(), sandbox);
        struct stat info;
        if (!resolved.empty() && lstat(resolved.c_str(), &info) != 0)
            fail("resolved to nothing: " + resolved);
        // A name that exists as it is written is that file.
        std::string literal = !name.empty() && name[0] == '/' ? name : sandbox + "/" + name;
        if (!name.empty() && name.back() != '/' && lstat(literal.c_str(), &info) == 0 && resolved != literal)
            fail("the name as written is " + literal + ", resolved to " + resolved);
        checkOpens(name);
        if (dialogs++ < 4) checkDialog(name, (name.size() & 1) != 0);
    }
    std::string changed = fuzzing::compareTrees(initialTree, fuzzing::snapshot(root));
    if (!changed.empty()) fail(changed);
    fuzzing::countActions(static_cast<uint64_t>(dialogs));
    return 0;
}
