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

#include "editor/run.h"
#include "files/durable.h"
#include "pc/machine.h"
#include "titlefile/dosname.h"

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
    const char* name = editorFileName()[0] ? editorFileName() : "UNNAMED";
    if (!titleFileDosName(name, dosName)) strcpy(dosName, "UNNAMED.NFO");
    std::string path = pc::Machine::current().dosFiles().resolve(dosName);
    return path.empty() ? dosName : path;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

}  // namespace

Recovery saveUnsavedPage() {
    Recovery recovery;
    if (!editorModified()) return recovery;
    uint8_t page[EditorPageBytes];
    editorPage(page);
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
        bool written = files::writeAll(fd, page, sizeof page) && fsync(fd) == 0;
        if (!written) error = errno ? errno : EIO;
        if (close(fd) != 0 && written) error = errno;
        if (error) unlink(path.c_str());
    }
    if (error) {
        recovery.failed = true;
        recovery.message =
            "tpedit: the unsaved changes are lost: cannot write " + path + ": " + strerror(error) + "\n";
        return recovery;
    }
    files::commitFolderOf(path);
    recovery.message = "tpedit: the unsaved changes are in " + path + "\n" +
                       "tpedit: to put them back: tpedit import " + shellQuoted(path) + " " +
                       shellQuoted(original) + "\n";
    return recovery;
}

}  // namespace hosts
