// The fixed screen layout, start-up, the event loop and the ending.
#include <stdio.h>
#include <string.h>

#include "block/block.h"
#include "editor/editor.h"
#include "help/help.h"
#include "input/input.h"
#include "titlefile/titlefile.h"

namespace {

const char banner[] = "Pelko Title Page Editor  v2.0";

// Fixed 15-byte slots, one a legend line.
const char legendTexts[6][15] = {
    "F3: Undo Block", "F4: Flash     ", "F5: Single box",
    "F6: Double box", "F7: File      ", "F8: Save      ",
};
const KeyCode legendKeys[6] = {KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8};

void paneFrame(int16_t pane, int16_t attribute) {
    switch (pane) {
        case PaneEdit: editPaneFrame(attribute); break;
        case PaneAttributes: attrPaneFrame(attribute); break;
        case PaneCharacters: charPaneFrame(attribute); break;
        default: break;
    }
}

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
        state.modifiedCount = 0;  // the page is exactly what its file holds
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
    beep(300, 1);
    flashMessage("Error: File not found");
}

void endProgram() {
    hideMouse();
    clearScreen();
}

}  // namespace

void drawTitle() {
    char title[sizeof banner + 2];
    char* end = title;
    if (state.mousePresent) {
        *end++ = static_cast<char>(254);
        *end++ = ' ';
    }
    strcpy(end, banner);
    putText(0, TitleRow, title, 2);
    char rule[TextColumns + 1];
    memset(rule, 196, TextColumns);
    rule[TextColumns] = '\0';
    putText(0, TopRuleRow, rule, 7);
    putText(0, BottomRuleRow, rule, 7);
}

void drawLegend() {
    drawFrame(LegendFrame, 2, 0);
    for (int16_t i = 0; i < LegendLines.height(); ++i) {
        putText(LegendTextColumn, static_cast<int16_t>(LegendLines.top + i), legendTexts[i], 2);
    }
}

void showStatus(const char* name) {
    char text[96];
    snprintf(text, sizeof text, "File:%s     Row:%d  Column:%d      ", name, state.editRow - EditArea.top + 1,
             state.editCol - EditArea.left + 1);
    putText(0, StatusRow, text, 2);
    snprintf(text, sizeof text, "%s               ", state.modifiedCount != 0 ? "modified" : " ");
    putText(ModifiedColumn, StatusRow, text, 4);
}

void editPaneFrame(int16_t attribute) {
    if (attribute == 7) setCursor(state.editCol, state.editRow);
    drawFrame(EditFrame, attribute, 0);
}

void attrPaneFrame(int16_t attribute) { drawFrame(AttrFrame, attribute, 0); }

void charPaneFrame(int16_t attribute) {
    setCursor(state.editCol, state.editRow);
    drawFrame(CharFrame, attribute, 0);
}

void switchPane(int16_t from, int16_t to) {
    paneFrame(from, 2);
    paneFrame(to, 7);
}

void homeEditCursor(int16_t attribute) {
    editPaneFrame(attribute);
    setCursor(EditArea.left, EditArea.top);
    placeMouse();
    state.editCol = EditArea.left;
    state.editRow = EditArea.top;
}

KeyCode legendKey(KeyCode event) {
    if (event == KeyLeftPress && LegendLines.contains(state.mouseCol, state.mouseRow)) {
        return legendKeys[state.mouseRow - LegendLines.top];
    }
    return event;
}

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
        // A paste from the terminal is one action, undone as a whole as a block paste is.
        if (state.eventBeganPaste) saveUndo();
        switch (event) {
            case KeyEsc: break;
            case KeyF1: showHelp(); break;
            case KeyF3: restoreUndo(); break;
            case KeyF4: attrPaneKey(KeyF4); break;
            case KeyF7: loadAnotherPage(); break;
            case KeyF8: promptAndSave(KeyF8); break;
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
