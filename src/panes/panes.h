// The three panes and the legend: the layout drawn, the cursors of the edit area and the
// palettes, the two palettes' handlers and the row and column shifts. Block mode and the title
// file build on these; the edit area's handler and the main loop (editor/) sit above them all.
#pragma once
#include <stdint.h>

#include "core/state.h"
#include "screen/screen.h"

// Layout.
void drawTitle();
void drawLegend();
void editPaneFrame(int16_t attribute);
void attrPaneFrame(int16_t attribute);
void charPaneFrame(int16_t attribute);
void switchPane(int16_t from, int16_t to);
void homeEditCursor(int16_t attribute);
KeyCode legendKey(KeyCode event);

// Cursors.
void putCellAtCursor(int16_t glyph, int16_t attribute);
void moveEditCursor(KeyCode key);
bool isNavigationKey(KeyCode key);    // an arrow, Home or End, base or keypad form
KeyCode navigationBase(KeyCode key);  // the base code of a keypad form
// Moves a grid cursor for an arrow, Home, End (either form), PgUp or PgDn, clamped to the grid;
// any other key leaves it.
void moveGridCursor(KeyCode key, int16_t* column, int16_t* row, const Rect& grid);
// With a Shift key held a navigation key moves another pane's cursor: hands the key to the mover of
// each Shift key that is down and tells whether either was.
bool moveByShift(KeyCode key, void (*leftShiftMover)(KeyCode), void (*rightShiftMover)(KeyCode));

// Row and column shifting.
enum LayerMode : int16_t { LayerWhole = 0, LayerGlyphs = 1, LayerAttributes = 2 };
LayerMode readLayerMode();
void insertCells(int16_t column, int16_t row, int16_t count, int16_t fillGlyph, int16_t fillAttr);
void deleteCells(int16_t column, int16_t row, int16_t count, int16_t fillGlyph, int16_t fillAttr);
void insertRows(int16_t left, int16_t top, int16_t span, int16_t count);
void deleteRows(int16_t left, int16_t top, int16_t span, int16_t count);

// Character palette.
void drawCharPalette(int16_t glyphAttr, int16_t frameAttr);
void selectCharacter(int16_t code);
void moveCharCursor(KeyCode key);
int16_t charPaneKey(KeyCode key);

// Attribute palette.
void drawAttrPalette(int16_t frameAttr);
void markAttrCursor(int16_t glyph);
void moveAttrCursor(KeyCode key);
int16_t attrPaneKey(KeyCode key);
