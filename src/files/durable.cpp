/*
 * Pushes a whole buffer through repeated write() calls, and separately syncs a path's parent
 * folder, where failures go unreported.
 */
#include "files/durable.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace files {

bool writeAll(int fd, const void* bytes, size_t length) {
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = write(fd, next, length);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // A zero return sets no errno, so the promised one is supplied here.
            if (n == 0) errno = EIO;
            return false;
        }
        next += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void commitFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace files
