// The help screen. Its lines are a table of two columns under headings; a key's name stands out
// from what it does.
#include "help/help.h"

#include "core/keys.h"
#include "input/input.h"
#include "screen/screen.h"

namespace {

struct HelpLine {
    const char* keys;  // a heading when `what` is empty
    const char* what;
};

// Headings stand in a column's first cell, keys one cell in, what they do after KeysWidth more.
constexpr int16_t FirstRow = 2, TerminalNoteRow = 22, KeysWidth = 15;
constexpr int16_t LeftHeading = 0, RightHeading = 40;
constexpr int16_t LeftWhatWidth = RightHeading - 2 - (LeftHeading + 1 + KeysWidth);  // two blanks between
constexpr int16_t RightWhatWidth = TextColumns - (RightHeading + 1 + KeysWidth);
constexpr int16_t HeadingAttr = 0x0E, KeysAttr = 0x0F, TextAttr = 7, FrameAttr = 2;

// "LShift" and "RShift" are the left and the right Shift key; "\x18\x19\x1a\x1b" the arrows.
constexpr HelpLine leftLines[] = {
    {"Moving", ""},
    {"arrows", "move the cursor"},
    {"Home End", "ends; twice: corners"},
    {"left click", "put the cursor there"},
    {"grey-+ Ctrl\x1b\x1a", "focus: palettes, page"},
    {"Typing", ""},
    {"a key", "typed in the colour"},
    {"Enter Bksp", "next row / blank left"},
    {"Ins Del", "insert / delete a cell"},
    {"PgDn PgUp", "insert / delete a row"},
    {"  with LShift", "glyphs only"},
    {"  with RShift", "colours only"},
    {"F4", "blink at the cursor"},
    {"Palettes", ""},
    {"LShift+arrows", "glyph palette cursor"},
    {"RShift+arrows", "colour palette cursor"},
    {"LShift+Enter", "type the chosen glyph"},
    {"RShift+Enter", "recolour at the cursor"},
    {"click", "choose glyph, colour"},
    {"right drag", "paint glyph in colour"},
};

constexpr HelpLine rightLines[] = {
    {"Blocks", ""},
    {"Ctrl+B, drag", "mark a block, then:"},
    {"a key", "fill it with that glyph"},
    {"F5 F6", "frame it: single, double"},
    {"Ins Del PgUpDn", "shift its cells / rows"},
    {"F4", "blink it"},
    {"click palette", "fill it / recolour it"},
    {"Ctrl+C Ctrl+X", "keep it / cut it"},
    {"Esc", "let go of it"},
    {"Ctrl+P", "paste the kept block"},
    {"F3", "undo block, paste, paint"},
    {"Files", ""},
    {"F7 F8", "open another / save"},
    {"Esc, click \xfe", "leave (asks to save)"},
    {"click legend", "acts as its key"},
    {"Beside the PC", ""},
    {"F1", "this help"},
    {"F9 Shift+F9", "undo / redo any edit"},
    {"paste text", "the terminal's own paste"},
    {"Ctrl+Shift+V", "paste: window, web page"},
};

constexpr const char* terminalLines[] = {
    "In a terminal without the kitty keyboard protocol: Shift+key means LShift and",
    "Alt+key means RShift (Alt+Enter recolours). tpedit --keys shows what it sends.",
};

constexpr int16_t textLength(const char* text) {
    int16_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Each column's lines stay inside its half of the screen, under its own rows.
template <int16_t Count>
constexpr bool fitsColumn(const HelpLine (&lines)[Count], int16_t whatWidth) {
    for (const HelpLine& line : lines) {
        if (textLength(line.keys) >= KeysWidth || textLength(line.what) > whatWidth) return false;
    }
    return FirstRow + Count <= TerminalNoteRow;
}
static_assert(fitsColumn(leftLines, LeftWhatWidth) && fitsColumn(rightLines, RightWhatWidth));
static_assert(textLength(terminalLines[0]) <= TextColumns && textLength(terminalLines[1]) <= TextColumns);

const char goingBack[] = "Any key or click goes back.";

void drawColumn(int16_t column, const HelpLine* lines, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
        int16_t row = static_cast<int16_t>(FirstRow + i);
        if (lines[i].what[0] == '\0') {
            putText(column, row, lines[i].keys, HeadingAttr);
            continue;
        }
        putText(static_cast<int16_t>(column + 1), row, lines[i].keys, KeysAttr);
        putText(static_cast<int16_t>(column + 1 + KeysWidth), row, lines[i].what, TextAttr);
    }
}

void drawHelp() {
    clearScreen();
    putText(0, TitleRow, helpTitle, FrameAttr);
    drawFrame(0, TopRuleRow, TextColumns - 1, TopRuleRow, 7, 0);
    drawColumn(LeftHeading, leftLines, sizeof leftLines / sizeof *leftLines);
    drawColumn(RightHeading, rightLines, sizeof rightLines / sizeof *rightLines);
    for (int16_t i = 0; i < 2; ++i)
        putText(0, static_cast<int16_t>(TerminalNoteRow + i), terminalLines[i], TextAttr);
    putText(0, StatusRow, goingBack, FrameAttr);
    setCursor(sizeof goingBack - 1, StatusRow);
}

// A click is a press and the release after it, both taken here, so that the screen underneath
// gets neither; a release of a button held from before, and the drag arrows of a held button,
// are passed over. Such a left release still ends a hold, as it does everywhere, or the cursor
// would stay held after the help.
void waitForKeyOrClick() {
    bool pressed = false;
    for (;;) {
        KeyCode event = readEvent(EventKeyboard | EventMouse);
        if (!isButtonEvent(event)) {
            if (!pressed) return;
        } else if ((event & 0xFFF8) == KeyButtonPress) {
            pressed = true;
        } else if (pressed) {
            return;
        } else if (event == KeyLeftRelease) {
            state.mouseHold = 0;
        }
    }
}

}  // namespace

void showHelp() {
    coverScreen();
    int16_t cursorCol, cursorRow;
    getCursor(&cursorCol, &cursorRow);
    const int16_t mouseCol = state.mouseCol, mouseRow = state.mouseRow;
    int16_t pointerX = 0, pointerY = 0;
    if (state.mousePresent) mouseGetState(&pointerX, &pointerY);

    drawHelp();
    waitForKeyOrClick();

    uncoverScreen();
    setCursor(cursorCol, cursorRow);
    if (state.mousePresent) mouseSetPosition(pointerX, pointerY);
    state.mouseCol = mouseCol;
    state.mouseRow = mouseRow;
}
