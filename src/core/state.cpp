/*
 * Holds the editor's globals; a reset zeroes the history counts, leaving old cells in
 * historyPages.
 */
#include "core/state.h"

EditorState state;
Cell historyPages[HistorySteps][PageRows][PageColumns];
Pane focusPane = PaneEdit;
Pane previousPane = PaneEdit;

void resetEditorState() {
    state = EditorState{};
    focusPane = previousPane = PaneEdit;
}
