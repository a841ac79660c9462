// The recovery file: NAME.NFO.save beside NAME.NFO (then .save.1, .save.2, ...), never over
// another file, holding the 1224 bytes of the page in the edit area, committed to disk before
// the user is told where it is.
#include "hosts/recovery.h"

#include <string.h>

#include <string>

#include "pc/machine.h"
#include "text/names.h"
#include "titlefile/titlefile.h"

namespace hosts {

namespace {

// The title file of the page on screen as a path (at the name prompt after F7, the one the page
// came from); the DOS name in the working folder when it is gone.
std::string titleFilePath() {
    char dosName[TitleFileDosNameSize];
    const char* name = state.keptFileName[0] ? state.keptFileName : state.fileName[0] ? state.fileName : "UNNAMED";
    if (!titleFileDosName(name, dosName)) strcpy(dosName, "UNNAMED.NFO");
    std::string path = pc::Machine::current().dosFiles().resolve(dosName);
    return path.empty() ? dosName : path;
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
    std::string original = titleFilePath();
    pc::KeptFile kept = pc::keepBeside(original, page, sizeof page);
    if (kept.error) {
        recovery.failed = true;
        recovery.message = "tpedit: the unsaved changes are lost: cannot write " +
                           text::shellWord(kept.path) + ": " + strerror(kept.error) + "\n";
        return recovery;
    }
    recovery.message = "tpedit: the unsaved changes are in " + text::shellWord(kept.path) + "\n" +
                       "tpedit: to put them back: " + pc::importCommand(kept.path, kept.beside) + "\n";
    return recovery;
}

}  // namespace hosts
