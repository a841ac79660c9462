// DOS file semantics on a POSIX file system: open existing regular files only, binary, never
// create or truncate; names matched without regard to case, component by component.
#include "pc/dosfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>
#include <string.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "pc/pc.h"
#include "text/names.h"

namespace pc {

namespace {

std::string dosDirectory;
std::vector<DosFault> faults;

constexpr int FirstHandle = 5;  // 0-4 are DOS's standard devices
constexpr int HandleCount = 8;
int descriptors[HandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
int editedFile = -1;  // holds the advisory lock on the file being edited

int* descriptorOf(int16_t handle) {
    int index = handle - FirstHandle;
    if (index < 0 || index >= HandleCount || descriptors[index] < 0) return nullptr;
    return &descriptors[index];
}

// The fault for this call, if one is due: counts the call against every pending fault.
const DosFault* dueFault(DosCall call, DosFault& taken) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->call != call) continue;
        if (it->skip-- > 0) continue;
        taken = *it;
        faults.erase(it);
        return &taken;
    }
    return nullptr;
}

std::string matchComponent(const std::string& directory, const std::string& component) {
    std::string exact = directory + component;
    struct stat info;
    if (component == "." || component == ".." || lstat(exact.c_str(), &info) == 0) return exact;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) matches.push_back(entry->d_name);
    }
    closedir(dir);
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());
    return directory + matches.front();
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

std::string ownName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool writeAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The folder's entry for a new file is committed too, or a crash could lose the name.
void commitFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

constexpr int MostKeptFiles = 1000;
const char keptSuffix[] = ".save";

// Copies `text` into a buffer of `size` bytes, cut to fit and always ended.
void copyOut(const std::string& text, char* out, uint16_t size) {
    if (size == 0) return;
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

KeptFile keepBeside(const std::string& path, const uint8_t* bytes, size_t count) {
    KeptFile kept;
    kept.beside = absolute(path);
    kept.path = kept.beside + keptSuffix;
    int fd = -1;
    for (int n = 1; n <= MostKeptFiles; ++n) {
        fd = open(kept.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
        kept.path = kept.beside + keptSuffix + "." + std::to_string(n);
    }
    if (fd < 0) {
        kept.error = errno;
        return kept;
    }
    bool written = writeAll(fd, bytes, count) && fsync(fd) == 0;
    if (!written) kept.error = errno ? errno : EIO;
    if (close(fd) != 0 && written) kept.error = errno;
    if (kept.error) {
        unlink(kept.path.c_str());
        return kept;
    }
    commitFolder(kept.path);
    return kept;
}

std::vector<std::string> keptBeside(const std::string& path) {
    std::string original = absolute(path);
    size_t slash = original.rfind('/');
    std::string folder = original.substr(0, slash + 1), prefix = ownName(original) + keptSuffix;
    std::vector<std::pair<struct timespec, std::string>> found;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string number = name.substr(prefix.size());
        bool numbered = number.size() >= 2 && number[0] == '.' &&
                        number.find_first_not_of("0123456789", 1) == std::string::npos;
        struct stat info;
        if ((number.empty() || numbered) && lstat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            found.emplace_back(info.st_mtim, folder + name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec) return a.first.tv_nsec > b.first.tv_nsec;
        return a.second.size() != b.second.size() ? a.second.size() > b.second.size() : a.second > b.second;
    });
    std::vector<std::string> paths;
    for (const auto& entry : found) paths.push_back(entry.second);
    return paths;
}

std::string importCommand(const std::string& kept, const std::string& titleFile) {
    return "tpedit import " + text::shellWord(kept) + " " + text::shellWord(titleFile);
}


void setDosDirectory(const std::string& directory) {
    dosDirectory = directory;
    if (!dosDirectory.empty() && dosDirectory.back() != '/') dosDirectory += '/';
}

std::string resolveDosName(const char* name) {
    std::string path(name);
    if (path.empty()) return {};
    // A name that exists as it is written is that file, backslashes and all.
    std::string literal = path[0] == '/' ? path : dosDirectory + path;
    struct stat info;
    if (path.back() != '/' && lstat(literal.c_str(), &info) == 0) return literal;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string resolved = path[0] == '/' ? "/" : dosDirectory;
    size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        bool last = end == path.size();
        if (!component.empty()) {
            // Only a folder has names in it: a path through a file names nothing.
            if (!isDirectory(resolved)) return {};
            resolved = matchComponent(resolved, component);
            if (resolved.empty()) return {};
            if (!last) resolved += '/';
        } else if (last) {
            return {};  // a name that ends in a separator names no file
        }
        start = end + 1;
    }
    return resolved;
}

void injectDosFault(const DosFault& fault) { faults.push_back(fault); }
void clearDosFaults() { faults.clear(); }

void releaseEditedFile() {
    if (editedFile >= 0) close(editedFile);
    editedFile = -1;
}

int openDosHandles() {
    return static_cast<int>(
        std::count_if(std::begin(descriptors), std::end(descriptors), [](int fd) { return fd >= 0; }));
}

}  // namespace pc

using pc::DosCall;
using pc::DosFault;

int16_t dosOpen(const char* name, DosOpenMode mode) {
    DosFault fault;
    if (pc::dueFault(DosCall::Open, fault)) return -1;
    int* slot = std::find(std::begin(pc::descriptors), std::end(pc::descriptors), -1);
    if (slot == std::end(pc::descriptors)) return -1;
    std::string path = pc::resolveDosName(name);
    if (path.empty()) return -1;
    // O_NONBLOCK so that a FIFO cannot hang the open; only regular files are kept.
    int access = mode == DosReadWrite ? O_RDWR : mode == DosWrite ? O_WRONLY : O_RDONLY;
    int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *slot = fd;
    return static_cast<int16_t>(pc::FirstHandle + (slot - std::begin(pc::descriptors)));
}

namespace {

template <typename Transfer>
int16_t transferAll(int16_t handle, uint16_t count, DosCall call, Transfer transfer) {
    int* fd = pc::descriptorOf(handle);
    if (!fd) return -1;
    DosFault fault;
    if (pc::dueFault(call, fault)) {
        if (fault.shortBy == 0) return -1;
        count = static_cast<uint16_t>(count > fault.shortBy ? count - fault.shortBy : 0);
    }
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = transfer(*fd, done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<int16_t>(done) : -1;
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return static_cast<int16_t>(done);
}

}  // namespace

int16_t dosRead(int16_t handle, void* buffer, uint16_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transferAll(handle, count, DosCall::Read,
                       [bytes](int fd, uint16_t at, size_t n) { return read(fd, bytes + at, n); });
}

int16_t dosWrite(int16_t handle, const void* buffer, uint16_t count) {
    auto* bytes = static_cast<const uint8_t*>(buffer);
    return transferAll(handle, count, DosCall::Write,
                       [bytes](int fd, uint16_t at, size_t n) { return write(fd, bytes + at, n); });
}

int32_t dosSeek(int16_t handle, int32_t offset, DosSeekFrom) {
    int* fd = pc::descriptorOf(handle);
    DosFault fault;
    if (!fd || pc::dueFault(DosCall::Seek, fault)) return -1;
    off_t position = lseek(*fd, offset, SEEK_SET);
    return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

bool dosCommit(int16_t handle) {
    int* fd = pc::descriptorOf(handle);
    DosFault fault;
    if (!fd || pc::dueFault(DosCall::Commit, fault)) return false;
    return fsync(*fd) == 0;
}

bool dosClose(int16_t handle) {
    int* fd = pc::descriptorOf(handle);
    if (!fd) return false;
    int result = close(*fd);
    *fd = -1;
    DosFault fault;
    if (pc::dueFault(DosCall::Close, fault)) return false;
    return result == 0;
}

DosFileId dosFileId(int16_t handle) {
    int* fd = pc::descriptorOf(handle);
    struct stat info;
    if (!fd || fstat(*fd, &info) != 0) return {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint64_t inode = info.st_ino;
    return {static_cast<uint32_t>(info.st_dev), static_cast<uint32_t>(inode), static_cast<uint32_t>(inode >> 32)};
}

// Each editor holds a shared lock on the file it edits; one that cannot have it exclusively for
// a moment knows another holds one. The lock lives on a descriptor of its own, after the handle.
bool dosMarkEdited(int16_t handle) {
    pc::releaseEditedFile();
    int* fd = pc::descriptorOf(handle);
    if (!fd) return false;
    pc::editedFile = fcntl(*fd, F_DUPFD_CLOEXEC, 0);
    if (pc::editedFile < 0) return false;
    bool shared = flock(pc::editedFile, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    flock(pc::editedFile, LOCK_SH | LOCK_NB);
    return shared;
}

bool dosKeepBeside(const char* name, const void* bytes, uint16_t count, char* kept, uint16_t size) {
    std::string path = pc::resolveDosName(name);
    if (path.empty()) return false;
    pc::KeptFile file = pc::keepBeside(path, static_cast<const uint8_t*>(bytes), count);
    if (file.error) return false;
    pc::copyOut(pc::ownName(file.path), kept, size);
    return true;
}

uint16_t dosKeptPages(const char* name, char* command, uint16_t size) {
    std::string path = pc::resolveDosName(name);
    std::vector<std::string> kept = path.empty() ? std::vector<std::string>{} : pc::keptBeside(path);
    if (kept.empty()) return 0;
    std::string line = pc::importCommand(kept.front(), pc::absolute(path));
    // A command cut short would do something else: the files' own names then, for their folder.
    if (line.size() >= size) line = pc::importCommand(pc::ownName(kept.front()), pc::ownName(path));
    pc::copyOut(line.size() < size ? line : "", command, size);
    return static_cast<uint16_t>(std::min<size_t>(kept.size(), UINT16_MAX));
}
