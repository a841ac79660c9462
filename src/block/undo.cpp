// Placeholder until the undo snapshot and paste land.
#include "block/block.h"

void saveUndo() {}
void restoreUndo() {}
void pasteBlock() {}
