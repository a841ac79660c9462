// Placeholder until block mode lands.
#include "block/block.h"

void blockMode() {}
void restoreBlock() {}
void redrawBlockCells() {}
