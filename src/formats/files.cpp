// File access for the command line. Every write is committed to the disk before success is
// reported: a title file in place, as the editor saves it, and anything else through a new
// file renamed over the old one.
#include "formats/files.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "files/durable.h"
#include "pc/dosfiles.h"
#include "text/names.h"

namespace formats {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(shownName(path) + ": " + what);
}

[[noreturn]] void failErrno(const std::string& path, const char* doing) {
    fail(path, std::string(doing) + ": " + strerror(errno));
}

bool containsNfo(const std::string& name) {
    for (size_t i = 0; i + 4 <= name.size(); ++i) {
        if (strncasecmp(name.c_str() + i, ".NFO", 4) == 0) return true;
    }
    return false;
}

// Every byte, from where a file just opened starts.
void writeAll(int fd, const char* data, size_t size, const std::string& path) {
    if (!files::writeAll(fd, data, size)) failErrno(path, "cannot write");
}

}  // namespace

std::string shownName(const std::string& name) {
    return name == StandardInputName || name == StandardOutputName ? name : text::shellWord(name);
}

std::string titleFileName(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return containsNfo(base) ? name : name + ".NFO";
}

std::string findInput(const std::string& name, Format& format) {
    std::optional<Format> byExtension = formatOfExtension(name);
    if (byExtension && formatInfo(*byExtension).read) {
        format = *byExtension;
        return pc::resolveDosName(name.c_str());
    }
    format = Format::TitlePage;
    return pc::resolveDosName(titleFileName(name).c_str());
}

namespace {

// Everything `fd` holds, at most `limit` bytes.
Bytes readAll(int fd, const std::string& name, size_t limit) {
    Bytes bytes;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failErrno(name, "cannot read");
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > limit)
            fail(name, "more than " + std::to_string(limit >> 20) + " MiB, more than art holds");
    }
}

}  // namespace

InputFile::InputFile(const std::string& path) : source_(open(path)) {}

InputFile::~InputFile() { close(fd_); }

Source InputFile::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) failErrno(path, "cannot open");
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd_);
        fail(path, "not a regular file");
    }
    return Source(fd_, static_cast<uint64_t>(info.st_size), path);
}

Bytes readStandardInput() { return readAll(STDIN_FILENO, StandardInputName, MaxStandardInput); }

void writeStandardOutput(const std::string& data) {
    if (!files::writeAll(STDOUT_FILENO, data.data(), data.size()))
        failErrno(StandardOutputName, "cannot write");
}

namespace {

std::string folderPrefix(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the kernel would follow the symlink `link` (fs.protected_symlinks): in a folder that
// all may write and only owners delete from (/tmp), only the follower's own links and the folder
// owner's, so that no other user's link can point a write at the follower's files.
bool mayFollow(const std::string& link) {
    struct stat linkInfo, folderInfo;
    std::string folder = folderPrefix(link);
    if (lstat(link.c_str(), &linkInfo) != 0 || stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0)
        return false;
    bool shared = (folderInfo.st_mode & S_ISVTX) && (folderInfo.st_mode & S_IWOTH);
    return !shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}

// Where a write to `path` lands: the file a symlink, or a chain of them, names; the links stay.
std::string followLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) return at;
        if (!mayFollow(at)) fail(path, "another user's symlink in a folder all may write; not followed");
        target[n] = '\0';
        at = target[0] == '/' ? std::string(target) : folderPrefix(at) + target;
    }
    fail(path, "too many symbolic links");
}

// The owner and group of the file replaced where this user may give them: the group alone where
// only that is permitted (a group of the user's), neither where neither is.
void keepOwner(int fd, const struct stat& replaced) {
    if (fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
    [[maybe_unused]] int groupOnly = fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
}

}  // namespace

void writeAtomically(const std::string& name, const std::string& data) {
    std::string path = followLinks(name);
    struct stat replaced;
    bool replacing = stat(path.c_str(), &replaced) == 0;
    if (replacing && !S_ISREG(replaced.st_mode)) fail(name, "not a regular file; not replaced");
    size_t slash = path.rfind('/');
    std::string temporary =
        folderPrefix(path) + "." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) failErrno(name, "cannot create a file beside it");
    try {
        writeAll(fd, data.data(), data.size(), name);
        mode_t mode;
        if (replacing) {
            keepOwner(fd, replaced);
            mode = replaced.st_mode & 07777;  // after the owner: a change of owner clears set-id bits
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0) failErrno(name, "cannot set the permissions");
        if (fsync(fd) != 0) failErrno(name, "cannot commit");
        if (close(fd) != 0) {
            fd = -1;
            failErrno(name, "cannot write");
        }
        fd = -1;
        if (rename(temporary.c_str(), path.c_str()) != 0) failErrno(name, "cannot replace");
    } catch (...) {
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        throw;
    }
    // The folder is not committed: a crash before it reaches the disk leaves the old file or
    // none, never a part of the new one.
}

void writeTitlePage(const std::string& path, const Page& page, bool create) {
    const char* bytes = reinterpret_cast<const char*>(page.data());
    if (create) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) fail(path, "exists already; not replaced");
        if (fd < 0) failErrno(path, "cannot create");
        try {
            writeAll(fd, bytes, page.size(), path);
            if (fsync(fd) != 0) failErrno(path, "cannot commit");
        } catch (...) {
            close(fd);
            unlink(path.c_str());
            throw;
        }
        if (close(fd) != 0) {
            unlink(path.c_str());
            failErrno(path, "cannot write");
        }
        files::commitFolderOf(path);
        return;
    }
    // O_NONBLOCK so that a FIFO cannot hang the open; only a regular file is written.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) failErrno(path, "cannot open");
    try {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) fail(path, "not a regular file");
        if (info.st_size < static_cast<off_t>(page.size())) {
            fail(path, "not a title file: " + std::to_string(info.st_size) + " bytes, needs at least " +
                           std::to_string(page.size()));
        }
        writeAll(fd, bytes, page.size(), path);
        if (fsync(fd) != 0) failErrno(path, "cannot commit");
    } catch (...) {
        close(fd);
        throw;
    }
    if (close(fd) != 0) failErrno(path, "cannot write");
}

std::string createTitleFile(const std::string& name, const Page& page) {
    std::string path = titleFileName(name);
    if (!pc::resolveDosName(path.c_str()).empty()) fail(path, "exists already; not replaced");
    writeTitlePage(path, page, true);
    return path;
}

void makeFolders(const std::string& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        if (!folder.empty() && mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            failErrno(folder, "cannot make the folder");
        if (end == std::string::npos) break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) fail(path, "not a folder");
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace formats
