// The bottom of the editor core: its one state record, the pane with the focus and the fixed
// layout of the screen. Every layer above (screen, input, editor, block, title file) works on
// this state; this header includes none of theirs.
#pragma once
#include <stdint.h>

#include "pc/pc.h"

typedef uint16_t Cell;     // glyph in the low byte, attribute in the high byte
typedef uint16_t KeyCode;  // the codes are in core/keys.h

struct FarAddress {
    uint16_t segment;
    uint16_t offset;
};

constexpr uint16_t ColourBufferSegment = 0xB800;
constexpr uint16_t MonoBufferSegment = 0xB000;

// The text screen.
constexpr int16_t TextColumns = 80, TextRows = 25;
constexpr int16_t TitleRow = 0, TopRuleRow = 1, BottomRuleRow = 23;
constexpr int16_t StatusRow = 24;  // the status line, the prompts and the messages
constexpr int16_t ModifiedColumn = 50;

// A rectangle of screen cells, all four sides inclusive.
struct Rect {
    int16_t left, top, right, bottom;

    constexpr bool contains(int16_t column, int16_t row) const {
        return column >= left && column <= right && row >= top && row <= bottom;
    }
    constexpr int16_t width() const { return static_cast<int16_t>(right - left + 1); }
    constexpr int16_t height() const { return static_cast<int16_t>(bottom - top + 1); }
    // The frame drawn one cell outside.
    constexpr Rect framed() const {
        return {static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1),
                static_cast<int16_t>(right + 1), static_cast<int16_t>(bottom + 1)};
    }
};

// The page is edited in place on the screen.
constexpr int16_t PageRows = 18;
constexpr int16_t PageColumns = 34;
constexpr Rect EditArea{43, 3, 76, 20};
constexpr Rect CharGrid{1, 3, 16, 18};       // the 256 glyphs, 16 to a row
constexpr Rect AttrGrid{22, 3, 37, 10};      // the 128 attributes without the blink bit, 16 to a row
constexpr Rect LegendLines{22, 13, 37, 18};  // one function key a line; a click acts as the key
constexpr Rect EditFrame = EditArea.framed();
constexpr Rect CharFrame = CharGrid.framed();
constexpr Rect AttrFrame = AttrGrid.framed();
constexpr Rect LegendFrame = LegendLines.framed();
constexpr int16_t LegendTextColumn = LegendLines.left + 1;
constexpr Rect LeaveCorner{0, 0, 0, 0};  // a click here leaves, as Esc does
static_assert(EditArea.width() == PageColumns && EditArea.height() == PageRows);
static_assert(CharGrid.width() * CharGrid.height() == 256 && AttrGrid.width() * AttrGrid.height() == 128);

constexpr int PageImageSize = PageRows * PageColumns * 2;  // 1224

// How many steps the history keeps, each a whole page: a build constant, as many as the DOS
// program has room for beside itself and its stack.
#ifndef TPEDIT_HISTORY_STEPS
#define TPEDIT_HISTORY_STEPS 1000
#endif
constexpr int16_t HistorySteps = TPEDIT_HISTORY_STEPS;
static_assert(HistorySteps >= 16);
constexpr int FileNameSize = 40;

enum Pane : int16_t { PaneEdit = 0, PaneAttributes = 1, PaneCharacters = 2 };

struct EditorState {
    FarAddress videoCells = {ColourBufferSegment, 0};  // the text buffer; B000h in video mode 7
    int16_t editCol = 0, editRow = 0;                  // the edit cursor, a cell of EditArea
    int16_t charCol = 0, charRow = 0;  // the character palette's cursor; 0, 0 before the first draw
    Cell selectedCell = 0;             // the palette cell under that cursor, unhighlighted: the glyph
    int16_t attrCol = 0, attrRow = 0;  // the attribute palette's cursor
    uint16_t currentAttr = 0;          // the attribute typed and drawn cells take, never blinking
    Cell attrTable[AttrGrid.height()][AttrGrid.width()] = {};  // each palette cell's attribute
    // The last marked block, in screen cells; all 0 until one is marked, so nothing to paste.
    int16_t blockLeft = 0, blockTop = 0, blockRight = 0, blockBottom = 0;
    Cell blockCells[PageRows][PageColumns] = {};  // the block's true cells, kept for Ctrl+P
    bool blockShown = false;  // the block is highlighted on screen, its true cells in blockCells
    Cell undoCells[PageRows][PageColumns] = {};  // the page as F3 puts it back
    bool undoTaken = false;                      // F3 has a snapshot to put back
    // The history's steps are pages in the ring historyPages, the oldest at historyFirst. The
    // slot of a step holds the page from before it, and once the step is undone the page after.
    int16_t historyFirst = 0;
    int16_t historyCount = 0;     // steps kept
    int16_t historyAt = 0;        // steps that undo can take back; redo gives the rest again
    bool pasteStepTaken = false;  // the paste in hand has its step; a key outside it or a new paste clears it
    uint16_t modifiedCount = 0;   // changes since the last good save, up to FFFFh; only nonzero counts
    // Raised by a left press in a palette or on no target, cleared by the left release; while
    // set, cursor and block moves are held back.
    uint16_t mouseHold = 0;
    uint8_t mousePresent = 0;              // a mouse driver answered at start-up
    int16_t mouseCol = -1, mouseRow = -1;  // the pointer's cell at the last event
    uint8_t lastShiftFlags = 0;            // the flag byte at the last readEvent, bit 7 clear
    bool eventBeganPaste = false;          // readEvent's last key was the first of a host's paste
    bool eventInPaste = false;             // readEvent's last key came from a host's paste
    // The buttons down at the last key, cleared when all are up; while set, a drag makes no arrows.
    uint8_t buttonLatch = 0;
    int16_t motionX = 0, motionY = 0;       // mickeys gathered towards the next drag arrow
    char fileName[FileNameSize] = {};       // the title file's name as typed; empty: none
    char keptFileName[FileNameSize] = {};   // the page's file while F7 asks for another
    uint8_t pageImage[PageImageSize] = {};  // the page as its file holds it, for a load or save
    // The file loaded, and a digest of its page as the load found it or the last save left it:
    // a save goes into that file only, and only over that page.
    DosFileId fileId = {};
    uint64_t pageOnDiskDigest = 0;
    // The rows above the status line while a name is typed there: the echo of a line feed
    // scrolls the whole screen, the page with it, and these bring it back.
    Cell rowsAbovePrompt[StatusRow][TextColumns] = {};
    // What F1's help or a notice at a load covers while it is up: the page's true cells for a
    // host that asks for the page meanwhile (a hang-up), and the screen given back after.
    Cell screenUnderOverlay[TextRows][TextColumns] = {};
    bool overlayShown = false;
};

extern EditorState state;
// Beside the record, which hosts copy and reset whole: the history's pages, read only where
// the record's history fields say a step was kept.
extern Cell historyPages[HistorySteps][PageRows][PageColumns];
extern Pane focusPane;     // the pane the keys go to
extern Pane previousPane;  // the focus as the event in hand found it, whose frame a move redraws

// Everything as before the first start, for a host that starts the editor more than once.
void resetEditorState();
