// The history is a ring of whole pages. A step's slot holds the page from before the step; undo
// swaps it with the page on screen, so that from then on the slot holds the page after the
// step, which redo swaps back.
#include "history/history.h"

#include "core/state.h"
#include "screen/screen.h"

namespace {

using Page = Cell[PageRows][PageColumns];

Page& slot(int16_t step) { return historyPages[(state.historyFirst + step) % HistorySteps]; }

// Only zero means no changes, so the count stops at its top instead of wrapping to it.
void countChange() {
    if (state.modifiedCount != 0xFFFF) ++state.modifiedCount;
}

bool isPageOnScreen(const Page& page) {
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            if (readCell(EditArea.left + c, EditArea.top + r) != page[r][c]) return false;
        }
    }
    return true;
}

void keepPage(Page& page) {
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) page[r][c] = readCell(EditArea.left + c, EditArea.top + r);
    }
}

// Trades the page on screen for `page`; the edit cursor goes to the first cell that changed.
// False when the two were alike.
bool swapPage(Page& page) {
    bool moved = false;
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            const int16_t column = EditArea.left + c, row = EditArea.top + r;
            Cell shown = readCell(column, row);
            if (shown == page[r][c]) continue;
            writeCell(column, row, page[r][c]);
            page[r][c] = shown;
            if (!moved) {
                state.editCol = column;
                state.editRow = row;
                moved = true;
            }
        }
    }
    if (moved) setCursor(state.editCol, state.editRow);
    return moved;
}

void recordStep() {
    state.historyCount = state.historyAt;  // a new action drops the steps undone
    // The last step changed nothing (a glyph typed over the same glyph): this one takes its slot,
    // which holds this page already.
    if (state.historyAt > 0 && isPageOnScreen(slot(static_cast<int16_t>(state.historyAt - 1)))) return;
    if (state.historyCount == HistorySteps) {  // full: the oldest step goes
        state.historyFirst = static_cast<int16_t>((state.historyFirst + 1) % HistorySteps);
        --state.historyCount;
        --state.historyAt;
    }
    keepPage(slot(state.historyAt));
    state.historyCount = ++state.historyAt;
}

}  // namespace

void beginChange() {
    countChange();
    if (state.eventInPaste && state.pasteStepTaken) return;
    recordStep();
    state.pasteStepTaken = state.eventInPaste;
}

// Only the last step can have changed nothing, and only until the next one: it is dropped on
// the way.
void undoStep() {
    while (state.historyAt > 0) {
        --state.historyAt;
        if (swapPage(slot(state.historyAt))) {
            countChange();
            return;
        }
        state.historyCount = state.historyAt;
    }
    refuse();
}

void redoStep() {
    if (state.historyAt == state.historyCount) {
        refuse();
        return;
    }
    countChange();
    swapPage(slot(state.historyAt));
    ++state.historyAt;
}

void clearHistory() { state.historyAt = state.historyCount = 0; }
