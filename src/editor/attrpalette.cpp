// Placeholder: the attribute palette declines everything until it lands.
#include "editor/editor.h"

void drawAttrPalette(int16_t) {}
void markAttrCursor(int16_t) {}
void moveAttrCursor(KeyCode) {}
int16_t attrPaneKey(KeyCode) { return 0; }
