// Placeholder: the character palette declines everything until it lands.
#include "editor/editor.h"

void drawCharPalette(int16_t, int16_t) {}
void selectCharacter(int16_t) {}
void moveCharCursor(KeyCode) {}
int16_t charPaneKey(KeyCode) { return 0; }
