#include "core/state.h"

EditorState state;
Pane focusPane = PaneEdit;
Pane previousPane = PaneEdit;

void resetEditorState() {
    state = EditorState{};
    focusPane = previousPane = PaneEdit;
}
