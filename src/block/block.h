// Block mode, the one-level undo, copy and paste, the blink toggle and mouse painting.
#pragma once
#include "screen/screen.h"

void blockMode();
void restoreBlock();
void redrawBlockCells();
// The start of every change to a marked block: the true cells back, then the change with the undo.
void beginBlockChange();
// A cell of the edit area as the page holds it: under a marked block's highlight, its true cell;
// under the help or a notice, the cell they cover.
Cell trueCell(int16_t column, int16_t row);

void saveUndo();
void restoreUndo();
// A change F3 can take back: the snapshot first, then the change.
void beginChangeWithUndo();
void pasteBlock();

void flashBlock();
void paintMode();
