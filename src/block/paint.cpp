// Placeholder until the blink toggle and painting land.
#include "block/block.h"

void flashBlock() {}
void paintMode() {}
