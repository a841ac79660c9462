// The editor's one state record, the screen layout and main loop, the edit area, the row and
// column shifts and the two palettes.
#pragma once
#include <stdint.h>

#include "screen/screen.h"

constexpr int16_t PageRows = 18;
constexpr int16_t PageColumns = 34;
constexpr int16_t EditLeft = 43, EditTop = 3, EditRight = 76, EditBottom = 20;
constexpr int PageImageSize = PageRows * PageColumns * 2;  // 1224
constexpr int FileNameSize = 40;

enum Pane : int16_t { PaneEdit = 0, PaneAttributes = 1, PaneCharacters = 2 };

struct EditorState {
    FarAddress videoCells = {ColourBufferSegment, 0};
    int16_t editCol = 0, editRow = 0;
    int16_t charCol = 0, charRow = 0;
    Cell selectedCell = 0;
    int16_t attrCol = 0, attrRow = 0;
    uint16_t currentAttr = 0;
    Cell attrTable[8][16] = {};
    int16_t blockLeft = 0, blockTop = 0, blockRight = 0, blockBottom = 0;
    Cell blockCells[PageRows][PageColumns] = {};
    Cell undoCells[PageRows][PageColumns] = {};
    bool undoTaken = false;  // F3 has a snapshot to put back
    uint16_t modifiedCount = 0;
    uint16_t mouseHold = 0;
    uint8_t mousePresent = 0;
    int16_t mouseCol = -1, mouseRow = -1;
    uint8_t lastShiftFlags = 0;
    bool eventBeganPaste = false;  // readEvent's last key was the first of a host's paste
    uint8_t buttonLatch = 0;
    int16_t motionX = 0, motionY = 0;
    char fileName[FileNameSize] = {};
    uint8_t pageImage[PageImageSize] = {};
};

extern EditorState state;
extern Pane focusPane;
extern Pane previousPane;

// Runs the editor from start-up to its end; argv[1], when given, names the title file.
int runEditor(int argc, const char* const* argv);

int16_t inRect(int16_t column, int16_t row, int16_t top, int16_t left, int16_t bottom, int16_t right);
void drawTitle();
void drawLegend();
void showStatus(const char* name);
void editPaneFrame(int16_t attribute);
void attrPaneFrame(int16_t attribute);
void charPaneFrame(int16_t attribute);
void switchPane(int16_t from, int16_t to);
void homeEditCursor(int16_t attribute);
KeyCode legendKey(KeyCode event);

// Edit area.
void putCellAtCursor(int16_t glyph, int16_t attribute);
void moveEditCursor(KeyCode key);
void editPaneKey(KeyCode key);
bool isNavigationKey(KeyCode key);    // an arrow, Home or End, base or keypad form
KeyCode navigationBase(KeyCode key);  // the base code of a keypad form
// Moves a grid cursor for an arrow, Home, End (either form), PgUp or PgDn, clamped to the grid;
// any other key leaves it.
void moveGridCursor(KeyCode key, int16_t* column, int16_t* row, int16_t left, int16_t top, int16_t right,
                    int16_t bottom);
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
