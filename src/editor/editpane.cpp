// Placeholder: the edit area ignores every event until its handler lands.
#include "editor/editor.h"

void putCellAtCursor(int16_t, int16_t) {}
void moveEditCursor(KeyCode) {}
void editPaneKey(KeyCode) {}
bool isNavigationKey(KeyCode) { return false; }
KeyCode navigationBase(KeyCode key) { return key; }
