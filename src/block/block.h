// Block mode, the one-level undo, copy and paste, the blink toggle and mouse painting.
#pragma once
#include "screen/screen.h"

void blockMode();
void restoreBlock();
void redrawBlockCells();
// The start of every change to a marked block: counted, the true cells back, the undo taken.
void beginBlockChange();

void saveUndo();
void restoreUndo();
void pasteBlock();

void flashBlock();
void paintMode();
