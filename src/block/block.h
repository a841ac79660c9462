// Block mode, the one-level undo, copy and paste, the blink toggle and mouse painting.
#pragma once
#include "screen/screen.h"

void blockMode();
void restoreBlock();
void redrawBlockCells();

void saveUndo();
void restoreUndo();
void pasteBlock();

void flashBlock();
void paintMode();
