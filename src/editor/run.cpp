// The editor's answers to its hosts.
#include "editor/run.h"

#include "block/block.h"
#include "core/state.h"
#include "history/history.h"
#include "screen/screen.h"

static_assert(EditorPageBytes == PageImageSize);

bool editorModified() { return state.modifiedCount != 0; }

const char* editorFileName() { return state.keptFileName[0] ? state.keptFileName : state.fileName; }

void editorPage(uint8_t (&page)[EditorPageBytes]) {
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            Cell cell =
                trueCell(static_cast<int16_t>(EditArea.left + c), static_cast<int16_t>(EditArea.top + r));
            page[(r * PageColumns + c) * 2] = cellGlyph(cell);
            page[(r * PageColumns + c) * 2 + 1] = cellAttribute(cell);
        }
    }
}

bool editorTakePage(const uint8_t (&page)[EditorPageBytes]) {
    if (state.fileName[0] == 0 || state.keptFileName[0] != 0 || state.blockShown || state.overlayShown)
        return false;
    beginChange();
    // Cell for cell, glyph 0 included: this is the page as it was edited, not a file's page,
    // whose glyph 0 a load shows as a blank.
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            const uint8_t* cell = &page[(r * PageColumns + c) * 2];
            writeCell(static_cast<int16_t>(EditArea.left + c), static_cast<int16_t>(EditArea.top + r),
                      makeCell(cell[0], cell[1]));
        }
    }
    showStatus(state.fileName);
    return true;
}
