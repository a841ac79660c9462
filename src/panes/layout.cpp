// The fixed screen layout: the title, the rules, the pane frames with the focus and the legend.
#include <string.h>

#include "input/input.h"
#include "panes/panes.h"

namespace {

const char banner[] = "Pelko Title Page Editor  v2.0";

// Fixed 15-byte slots, one a legend line.
const char legendTexts[6][15] = {
    "F3: Undo Block", "F4: Flash     ", "F5: Single box",
    "F6: Double box", "F7: File      ", "F8: Save      ",
};
// Runs parallel to legendTexts: legendKey picks by line number, so both must keep the same order.
const KeyCode legendKeys[6] = {KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8};

void paneFrame(int16_t pane, int16_t attribute) {
    switch (pane) {
        case PaneEdit: editPaneFrame(attribute); break;
        case PaneAttributes: attrPaneFrame(attribute); break;
        case PaneCharacters: charPaneFrame(attribute); break;
        default: break;
    }
}

}  // namespace

void drawTitle() {
    // sizeof counts the banner's terminator, and the 2 makes room for the mark and space put in
    // front when there is a mouse.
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

void editPaneFrame(int16_t attribute) {
    // 7 is what switchPane gives the pane gaining the focus, so the cursor returns to the edit
    // position only then.
    if (attribute == 7) setCursor(state.editCol, state.editRow);
    drawFrame(EditFrame, attribute, 0);
}

void attrPaneFrame(int16_t attribute) { drawFrame(AttrFrame, attribute, 0); }

void charPaneFrame(int16_t attribute) {
    setCursor(state.editCol, state.editRow);
    drawFrame(CharFrame, attribute, 0);
}

// The old pane is dimmed first, so if both are the same pane it ends up with the focus colour.
void switchPane(int16_t from, int16_t to) {
    paneFrame(from, 2);
    paneFrame(to, 7);
}

void homeEditCursor(int16_t attribute) {
    editPaneFrame(attribute);
    // Must follow editPaneFrame, which may set the cursor to the old position, and precede
    // placeMouse, which reads the cursor to place the pointer.
    setCursor(EditArea.left, EditArea.top);
    placeMouse();
    state.editCol = EditArea.left;
    state.editRow = EditArea.top;
}

// Turns a left click on a legend line into that line's function key: the third line gives index 2,
// KeyF5. Other events pass through unchanged.
KeyCode legendKey(KeyCode event) {
    if (event == KeyLeftPress && LegendLines.contains(state.mouseCol, state.mouseRow)) {
        return legendKeys[state.mouseRow - LegendLines.top];
    }
    return event;
}
