// The recovery file: NAME.NFO.save beside NAME.NFO (then .save.1, .save.2, ...), never over
// another file, holding the 1224 bytes of the page in the edit area, committed to disk before
// the user is told where it is.
#include "hosts/recovery.h"

#include <string.h>

#include <string>

#include "editor/run.h"
#include "pc/machine.h"
#include "text/names.h"
#include "titlefile/dosname.h"

namespace hosts {

namespace {

// The title file of the page on screen as a path (at the name prompt after F7, the one the page
// came from); the DOS name in the working folder when it is gone.
std::string titleFilePath() {
    char dosName[TitleFileDosNameSize];
    const char* name = editorFileName()[0] ? editorFileName() : "UNNAMED";
    if (!titleFileDosName(name, dosName)) strcpy(dosName, "UNNAMED.NFO");
    std::string path = pc::Machine::current().dosFiles().resolve(dosName);
    return path.empty() ? dosName : path;
}

}  // namespace

Recovery saveUnsavedPage() {
    Recovery recovery;
    if (!editorModified()) return recovery;
    uint8_t page[EditorPageBytes];
    editorPage(page);
    pc::KeptFile kept = pc::keepBeside(titleFilePath(), page, sizeof page);
    if (kept.error) {
        recovery.failed = true;
        recovery.message = "tpedit: the unsaved changes are lost: cannot write " + text::shellWord(kept.path) +
                           ": " + strerror(kept.error) + "\n";
        return recovery;
    }
    recovery.message = "tpedit: the unsaved changes are in " + text::shellWord(kept.path) + "\n" +
                       "tpedit: to put them back: " + pc::importCommand(kept.path, kept.beside) + "\n";
    return recovery;
}

}  // namespace hosts
