// DOS file semantics on a POSIX file system: open existing regular files only, binary, never
// create or truncate; names matched without regard to case, component by component, unless a
// name exists as it is written. Beside them, what a shared file system asks of the editor: the
// identity of a file, a lock other editors see, and new files for pages kept beside a title file.
#include "pc/dosfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/durable.h"
#include "text/names.h"

namespace pc {

namespace {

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

std::string resolveDosName(const char* name, const std::string& directory) {
    std::string path(name);
    if (path.empty()) return {};
    std::string resolved = path[0] == '/' ? "/" : directory;
    if (path[0] != '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
    // A name that exists as it is written is that file, backslashes and all.
    std::string literal = path[0] == '/' ? path : resolved + path;
    struct stat info;
    if (path.back() != '/' && lstat(literal.c_str(), &info) == 0) return literal;
    std::replace(path.begin(), path.end(), '\\', '/');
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

KeptFile keepBeside(const std::string& path, const uint8_t* bytes, size_t count) {
    KeptFile kept;
    kept.beside = absolute(path);
    kept.path = kept.beside + keptSuffix;
    // The page is readable by no one the title file keeps it from: its mode, and the group's
    // bits only for its group; private when the title file is gone.
    struct stat title;
    bool titleFound = stat(path.c_str(), &title) == 0;
    mode_t mode = titleFound ? title.st_mode & 0666 : 0600;
    int fd = -1;
    for (int n = 1; n <= MostKeptFiles; ++n) {
        fd = ::open(kept.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) break;
        kept.path = kept.beside + keptSuffix + "." + std::to_string(n);
    }
    if (fd < 0) {
        kept.error = errno;
        return kept;
    }
    struct stat made;
    if (titleFound && fchown(fd, static_cast<uid_t>(-1), title.st_gid) != 0 && fstat(fd, &made) == 0)
        fchmod(fd, made.st_mode & 0606);
    bool written = files::writeAll(fd, bytes, count) && fsync(fd) == 0;
    if (!written) kept.error = errno ? errno : EIO;
    if (::close(fd) != 0 && written) kept.error = errno;
    if (kept.error) {
        unlink(kept.path.c_str());
        return kept;
    }
    files::commitFolderOf(kept.path);
    return kept;
}

std::vector<std::string> keptBeside(const std::string& path) {
    std::string original = absolute(path);
    std::string folder = original.substr(0, original.rfind('/') + 1), prefix = ownName(original) + keptSuffix;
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
        if ((number.empty() || numbered) && lstat((folder + name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            found.emplace_back(info.st_mtim, folder + name);
    }
    closedir(dir);
    // Newest first; files made within one tick of the clock by their numbers, the highest first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec) return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec) return a.first.tv_nsec > b.first.tv_nsec;
        return a.second.size() != b.second.size() ? a.second.size() > b.second.size() : a.second > b.second;
    });
    std::vector<std::string> paths;
    for (const auto& entry : found) paths.push_back(entry.second);
    return paths;
}

std::string importCommand(const std::string& kept, const std::string& titleFile, bool onPcScreen) {
    auto word = onPcScreen ? text::shellWordInAscii : text::shellWord;
    return "tpedit import " + word(kept) + " " + word(titleFile);
}

DosFiles::~DosFiles() {
    for (int fd : descriptors_) {
        if (fd >= 0) ::close(fd);
    }
    if (editedFile_ >= 0) ::close(editedFile_);
}

void DosFiles::setDirectory(const std::string& directory) { directory_ = directory; }

int DosFiles::openHandles() const {
    return static_cast<int>(
        std::count_if(std::begin(descriptors_), std::end(descriptors_), [](int fd) { return fd >= 0; }));
}

int* DosFiles::descriptorOf(int16_t handle) {
    int index = handle - FirstHandle;
    if (index < 0 || index >= HandleCount || descriptors_[index] < 0) return nullptr;
    return &descriptors_[index];
}

// Whether a fault is due for this call: counts the call against every pending fault.
bool DosFiles::faultDue(DosCall call, DosFault& taken) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->call != call) continue;
        if (it->skip-- > 0) continue;
        taken = *it;
        faults_.erase(it);
        return true;
    }
    return false;
}

int16_t DosFiles::open(const char* name, DosOpenMode mode) {
    DosFault fault;
    if (faultDue(DosCall::Open, fault)) return -1;
    int* slot = std::find(std::begin(descriptors_), std::end(descriptors_), -1);
    if (slot == std::end(descriptors_)) return -1;
    std::string path = resolve(name);
    if (path.empty()) return -1;
    // O_NONBLOCK so that a FIFO cannot hang the open; only regular files are kept.
    int access = mode == DosReadWrite ? O_RDWR : mode == DosWrite ? O_WRONLY : O_RDONLY;
    int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *slot = fd;
    return static_cast<int16_t>(FirstHandle + (slot - std::begin(descriptors_)));
}

template <typename Transfer>
int16_t DosFiles::transferAll(int16_t handle, uint16_t count, DosCall call, Transfer transfer) {
    int* fd = descriptorOf(handle);
    if (!fd) return -1;
    DosFault fault;
    if (faultDue(call, fault)) {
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

int16_t DosFiles::read(int16_t handle, void* buffer, uint16_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transferAll(handle, count, DosCall::Read,
                       [bytes](int fd, uint16_t at, size_t n) { return ::read(fd, bytes + at, n); });
}

int16_t DosFiles::write(int16_t handle, const void* buffer, uint16_t count) {
    auto* bytes = static_cast<const uint8_t*>(buffer);
    return transferAll(handle, count, DosCall::Write,
                       [bytes](int fd, uint16_t at, size_t n) { return ::write(fd, bytes + at, n); });
}

int32_t DosFiles::seek(int16_t handle, int32_t offset, DosSeekFrom) {
    int* fd = descriptorOf(handle);
    DosFault fault;
    if (!fd || faultDue(DosCall::Seek, fault)) return -1;
    off_t position = lseek(*fd, offset, SEEK_SET);
    return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

bool DosFiles::commit(int16_t handle) {
    int* fd = descriptorOf(handle);
    DosFault fault;
    if (!fd || faultDue(DosCall::Commit, fault)) return false;
    return fsync(*fd) == 0;
}

bool DosFiles::close(int16_t handle) {
    int* fd = descriptorOf(handle);
    if (!fd) return false;
    int result = ::close(*fd);
    *fd = -1;
    DosFault fault;
    if (faultDue(DosCall::Close, fault)) return false;
    return result == 0;
}

DosFileId DosFiles::fileId(int16_t handle) {
    int* fd = descriptorOf(handle);
    struct stat info;
    if (!fd || fstat(*fd, &info) != 0) return {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint64_t inode = info.st_ino;
    return {static_cast<uint32_t>(info.st_dev), static_cast<uint32_t>(inode),
            static_cast<uint32_t>(inode >> 32)};
}

// Each editor holds a shared lock on the file it edits; one that cannot have it alone for a
// moment knows another holds one. The lock lives on a descriptor of its own, after the handle.
bool DosFiles::markEdited(int16_t handle) {
    if (editedFile_ >= 0) ::close(editedFile_);
    int* fd = descriptorOf(handle);
    editedFile_ = fd ? fcntl(*fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (editedFile_ < 0) return false;
    bool shared = flock(editedFile_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    flock(editedFile_, LOCK_SH | LOCK_NB);
    return shared;
}

bool DosFiles::keepBeside(const char* name, const void* bytes, uint16_t count, char* kept, uint16_t size) {
    std::string path = resolve(name);
    if (path.empty()) return false;
    KeptFile file = pc::keepBeside(path, static_cast<const uint8_t*>(bytes), count);
    if (file.error) return false;
    copyOut(ownName(file.path), kept, size);
    return true;
}

void DosFiles::keptPagesNotice(const char* name, char* notice, uint16_t size) {
    std::string path = resolve(name);
    std::vector<std::string> kept = path.empty() ? std::vector<std::string>{} : keptBeside(path);
    std::string text;
    if (!kept.empty()) {
        text = kept.size() == 1 ? "A page from an earlier session is kept beside this file.\n"
                                : std::to_string(kept.size()) +
                                      " pages from earlier sessions are kept beside this file.\n";
        const std::string anywhere = "To put the newest back into the file, leave tpedit and run:\n",
                          inFolder = "To put the newest back, leave tpedit and run in the file's folder:\n",
                          last = "Press a key to edit the page as the file holds it now.";
        std::string command = importCommand(kept.front(), absolute(path), true);
        // A command cut short would do something else: the files' own names then, for their
        // folder, the command still alone on its line.
        bool fits = text.size() + anywhere.size() + command.size() + last.size() + 2 < size;
        if (!fits) command = importCommand(ownName(kept.front()), ownName(path), true);
        text += (fits ? anywhere : inFolder) + command + "\n" + last;
    }
    copyOut(text.size() < size ? text : "", notice, size);
}

}  // namespace pc
