// Placeholder until the row and column shifts land.
#include "editor/editor.h"

LayerMode readLayerMode() { return LayerWhole; }
void insertCells(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void deleteCells(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void insertRows(int16_t, int16_t, int16_t, int16_t) {}
void deleteRows(int16_t, int16_t, int16_t, int16_t) {}
