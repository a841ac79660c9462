// The recovery file: NAME.NFO.save beside NAME.NFO (then .save.1, .save.2, ...), made with
// O_EXCL so that no other file is ever replaced, holding the 1224 bytes of the page in the edit
// area, committed to disk before the user is told where it is.
#include "hosts/recovery.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "pc/machine.h"
#include "titlefile/titlefile.h"

namespace hosts {

namespace {

constexpr int MostTries = 1000;

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The title file of the page on screen as a path (at the name prompt after F7, the one the page
// came from); the DOS name in the working folder when it is gone.
std::string titleFilePath() {
    char dosName[TitleFileDosNameSize];
    const char* name = state.keptFileName[0] ? state.keptFileName : state.fileName[0] ? state.fileName : "UNNAMED";
    if (!titleFileDosName(name, dosName)) strcpy(dosName, "UNNAMED.NFO");
    std::string path = pc::Machine::current().dosFiles().resolve(dosName);
    return path.empty() ? dosName : path;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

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

// The folder's entry for the new file is committed too, or a crash could lose the name.
void commitFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

Recovery saveUnsavedPage() {
    Recovery recovery;
    if (state.modifiedCount == 0) return recovery;
    uint8_t page[PageImageSize];
    pc::Machine& machine = pc::Machine::current();
    for (int r = 0; r < PageRows; ++r) {
        for (int c = 0; c < PageColumns; ++c) {
            int column = EditArea.left + c, row = EditArea.top + r;
            // A marked block shows its highlight; the page has its true cells.
            bool inBlock = state.blockShown && column >= state.blockLeft && column <= state.blockRight &&
                           row >= state.blockTop && row <= state.blockBottom;
            uint16_t cell = inBlock ? state.blockCells[r][c] : machine.cell(column, row);
            page[(r * PageColumns + c) * 2] = static_cast<uint8_t>(cell);
            page[(r * PageColumns + c) * 2 + 1] = static_cast<uint8_t>(cell >> 8);
        }
    }
    std::string original = absolute(titleFilePath());
    std::string path = original + ".save";
    int fd = -1;
    for (int n = 1; n <= MostTries; ++n) {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
        path = original + ".save." + std::to_string(n);
    }
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        bool written = writeAll(fd, page, sizeof page) && fsync(fd) == 0;
        if (!written) error = errno ? errno : EIO;
        if (close(fd) != 0 && written) error = errno;
        if (error) unlink(path.c_str());
    }
    if (error) {
        recovery.failed = true;
        recovery.message = "tpedit: the unsaved changes are lost: cannot write " + path + ": " + strerror(error) + "\n";
        return recovery;
    }
    commitFolder(path);
    recovery.message = "tpedit: the unsaved changes are in " + path + "\n" +
                       "tpedit: to put them back: tpedit import " + shellQuoted(path) + " " + shellQuoted(original) +
                       "\n";
    return recovery;
}

}  // namespace hosts
