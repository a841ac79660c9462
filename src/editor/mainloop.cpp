// Start-up, the event loop and the ending.
#include <string.h>

#include "block/block.h"
#include "editor/editor.h"
#include "help/help.h"
#include "history/history.h"
#include "input/input.h"
#include "panes/panes.h"
#include "titlefile/titlefile.h"

namespace {

void moveFocus(Pane to) {
    focusPane = to;
    switchPane(previousPane, to);
}

Pane paneLeftOf(Pane pane) {
    switch (pane) {
        case PaneEdit: return PaneAttributes;
        case PaneAttributes: return PaneCharacters;
        default: return PaneEdit;
    }
}

Pane paneRightOf(Pane pane) {
    switch (pane) {
        case PaneEdit: return PaneCharacters;
        case PaneAttributes: return PaneEdit;
        default: return PaneAttributes;
    }
}

void placeCursorByFocus() {
    switch (focusPane) {
        case PaneEdit: setCursor(state.editCol, state.editRow); break;
        case PaneAttributes: setCursor(state.attrCol, state.attrRow); break;
        case PaneCharacters: setCursor(state.charCol, state.charRow); break;
    }
}

// F7. Unsaved changes are offered for saving first, so that loading never loses them unasked.
void loadAnotherPage() {
    if (state.modifiedCount != 0 && promptAndSave(KeyF7) == 0) return;
    memcpy(state.keptFileName, state.fileName, sizeof state.keptFileName);
    memset(state.fileName, 0, sizeof state.fileName);
    if (promptAndLoad() != 0) {
        memcpy(state.fileName, state.keptFileName, sizeof state.fileName);
    } else {
        clearHistory();
    }
    memset(state.keptFileName, 0, sizeof state.keptFileName);
    showStatus(state.fileName);
    placeCursorByFocus();
}

void handToFocusedPane(KeyCode event) {
    switch (focusPane) {
        case PaneCharacters:
            if (charPaneKey(event) == 0) moveFocus(PaneEdit);
            break;
        case PaneAttributes:
            if (attrPaneKey(event) == 0) moveFocus(PaneEdit);
            break;
        case PaneEdit:
            editPaneKey(event);
            showStatus(state.fileName);
            break;
    }
}

// A name that does not fit is refused rather than cut: a cut name could name another file.
void takeCommandLineName(const char* name) {
    if (strlen(name) < sizeof state.fileName) {
        strcpy(state.fileName, name);
        return;
    }
    fileError("Error: File not found");
}

void endProgram() {
    hideMouse();
    clearScreen();
}

}  // namespace

int runEditor(int argc, const char* const* argv) {
    clearScreen();
    if (videoMode() == 7) state.videoCells = {MonoBufferSegment, 0};
    mouseInit(EditArea.left, EditArea.top);
    drawTitle();
    drawCharPalette(2, 2);
    drawAttrPalette(2);
    homeEditCursor(7);
    drawLegend();
    if (argc > 1) takeCommandLineName(argv[1]);
    if (promptAndLoad() != 0) {
        endProgram();
        return 0;
    }
    focusPane = PaneEdit;
    for (;;) {
        previousPane = focusPane;
        KeyCode event = legendKey(readEvent(focusPane == PaneAttributes ? 7 : 5));
        // A host's paste is one action, undone as a whole as a block paste is: the snapshot is
        // taken at its first key here that comes before any change of it, for its first keys may
        // have gone to the help or to F7's name prompt.
        if (state.eventInPaste && !state.pasteStepTaken) saveUndo();
        switch (event) {
            case KeyEsc: break;
            case KeyF1: showHelp(); break;
            case KeyF3: restoreUndo(); break;
            case KeyF4: attrPaneKey(KeyF4); break;
            case KeyF7: loadAnotherPage(); break;
            case KeyF8: promptAndSave(KeyF8); break;
            case KeyF9:
                undoStep();
                showStatus(state.fileName);
                break;
            case KeyShiftF9:
                redoStep();
                showStatus(state.fileName);
                break;
            case KeyGreyMinus:
            case KeyCtrlLeft: moveFocus(paneLeftOf(focusPane)); break;
            case KeyGreyPlus:
            case KeyCtrlRight: moveFocus(paneRightOf(focusPane)); break;
            case KeyLeftPress:
                if (LeaveCorner.contains(state.mouseCol, state.mouseRow)) {
                    event = KeyEsc;
                    break;
                }
                handToFocusedPane(event);
                break;
            default: handToFocusedPane(event); break;
        }
        if (event == KeyEsc && state.modifiedCount != 0) event = promptAndSave(KeyEsc);
        if (event == KeyEsc) break;
    }
    endProgram();
    return 0;
}
