// DOS file semantics on a POSIX file system: open existing regular files only, binary, never
// create or truncate; names matched without regard to case, component by component.
#include "pc/dosfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace

std::string resolveDosName(const char* name, const std::string& directory) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return {};
    std::string resolved = path[0] == '/' ? "/" : directory;
    if (path[0] != '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
    size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        bool last = end == path.size();
        if (!component.empty()) {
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

DosFiles::~DosFiles() {
    for (int fd : descriptors_) {
        if (fd >= 0) ::close(fd);
    }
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
    int flags = (mode == DosWrite ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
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

int32_t DosFiles::seek(int16_t handle, int32_t offset, DosSeekFrom from) {
    int* fd = descriptorOf(handle);
    DosFault fault;
    if (!fd || faultDue(DosCall::Seek, fault)) return -1;
    off_t position = lseek(*fd, offset, from == DosSeekEnd ? SEEK_END : SEEK_SET);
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

}  // namespace pc
