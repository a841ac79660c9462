// The title page is the first 1224 bytes of the database file; nothing else in it is read or
// written, and no file is ever created, shortened or lengthened.
#include "titlefile/titlefile.h"

#include <string.h>

#include "input/input.h"

namespace {

const char namePrompt[] = "Enter Corvanet name:";
const char saveQuestion[] = "save changes? <Y/N>:";

void emptyFileName() { memset(state.fileName, 0, sizeof state.fileName); }

// The echo of a line feed (Ctrl+Enter) scrolls the whole screen up, and with it the edit area,
// which is the page itself.
void keepRowsAbovePrompt() {
    for (int16_t r = 0; r < StatusRow; ++r) {
        for (int16_t c = 0; c < TextColumns; ++c) state.rowsAbovePrompt[r][c] = readCell(c, r);
    }
}

// Takes back a scroll made by the echo: the prompt row goes down again and the rows above it
// return. Only a scroll changes the row above the prompt while the prompt is up. An echo that
// ran past the row's end (Tabs expand to blanks) would go on over the prompt from column 0:
// it stays in the row's last column instead. `echoColumn` is where the echo began.
void undoEchoScroll(int16_t echoColumn) {
    constexpr int16_t above = StatusRow - 1;
    bool scrolled = false;
    for (int16_t c = 0; c < TextColumns; ++c) {
        scrolled = scrolled || readCell(c, above) != state.rowsAbovePrompt[above][c];
    }
    if (!scrolled) return;
    for (int16_t c = 0; c < TextColumns; ++c) writeCell(c, StatusRow, readCell(c, above));
    for (int16_t r = 0; r < StatusRow; ++r) {
        for (int16_t c = 0; c < TextColumns; ++c) writeCell(c, r, state.rowsAbovePrompt[r][c]);
    }
    int16_t column, row;
    getCursor(&column, &row);
    if (column < echoColumn) setCursor(TextColumns - 1, StatusRow);
}

// Reads the name typed at the prompt into fileName; false when the user pressed Esc.
bool typeFileName() {
    putLine(0, StatusRow, namePrompt, 7);
    setCursor(sizeof namePrompt - 1, StatusRow);
    keepRowsAbovePrompt();
    int length = 0;
    int16_t echoColumn[FileNameSize];  // where each character's echo began
    for (;;) {
        int16_t column, row;
        getCursor(&column, &row);
        Cell echoRow[TextColumns];
        for (int16_t c = 0; c < TextColumns; ++c) echoRow[c] = readCell(c, StatusRow);
        uint8_t ch = dosReadCharEcho();
        undoEchoScroll(column);
        if (ch == 0) {
            // A cursor or function key, whose scan code DOS gives next: no part of a name. It is
            // refused and the echo of both bytes taken back.
            dosReadCharEcho();
            undoEchoScroll(column);
            for (int16_t c = 0; c < TextColumns; ++c) writeCell(c, StatusRow, echoRow[c]);
            setCursor(column, StatusRow);
            refuseAtPrompt();
            continue;
        }
        if (ch == 13) break;
        if (ch == 27) {
            // The status line that follows does not reach the end of a long typed name.
            putLine(0, StatusRow, "", 7);
            return false;
        }
        if (ch == 8) {
            // Backspace takes the last character back and rubs out its echo, as DOS's line
            // input does; the echo itself only stepped the cursor left.
            int16_t from = length > 0 ? echoColumn[--length] : static_cast<int16_t>(sizeof namePrompt - 1);
            for (int16_t c = from; c < column; ++c) writeCell(c, StatusRow, makeCell(' ', 7));
            setCursor(from, StatusRow);
            continue;
        }
        echoColumn[length] = column;
        state.fileName[length++] = static_cast<char>(ch);
        if (length == FileNameSize - 1) break;
    }
    state.fileName[length] = '\0';
    return true;
}

// Writes the page over the start of the file and makes it durable; false on any shortfall.
bool writePage(int16_t handle) {
    // The page is written over bytes the file already has, never past its end.
    int32_t length = dosSeek(handle, 0, DosSeekEnd);
    if (length < PageImageSize || dosSeek(handle, 0, DosSeekSet) != 0) return false;
    screenToImage();
    if (dosWrite(handle, state.pageImage, PageImageSize) != PageImageSize) return false;
    return dosCommit(handle);
}

}  // namespace

bool titleFileDosName(const char* name, char (&work)[TitleFileDosNameSize]) {
    size_t length = strlen(name);
    if (length > sizeof work - 5) return false;
    for (size_t i = 0; i <= length; ++i) {
        char ch = name[i];
        work[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    if (strstr(work, ".NFO") == nullptr) strcat(work, ".NFO");
    return true;
}

int16_t openTitleFile(const char* name, DosOpenMode mode) {
    char work[TitleFileDosNameSize];
    return titleFileDosName(name, work) ? dosOpen(work, mode) : -1;
}

void imageToScreen() {
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            const uint8_t* bytes = &state.pageImage[r * PageColumns * 2 + c * 2];
            uint8_t glyph = bytes[0] == 0 ? 0x20 : bytes[0];
            writeCell(static_cast<int16_t>(EditArea.left + c), static_cast<int16_t>(EditArea.top + r),
                      makeCell(glyph, bytes[1]));
        }
    }
}

void screenToImage() {
    for (int16_t r = 0; r < PageRows; ++r) {
        for (int16_t c = 0; c < PageColumns; ++c) {
            Cell cell =
                readCell(static_cast<int16_t>(EditArea.left + c), static_cast<int16_t>(EditArea.top + r));
            uint8_t* bytes = &state.pageImage[r * PageColumns * 2 + c * 2];
            bytes[0] = cellGlyph(cell);
            bytes[1] = cellAttribute(cell);
        }
    }
}

int16_t promptAndLoad() {
    for (;;) {
        const char* message;
        if (state.fileName[0] == '\0' && !typeFileName()) return -2;
        if (state.fileName[0] == '\0') {
            message = "Error: No file name specified";
        } else {
            int16_t handle = openTitleFile(state.fileName, DosRead);
            if (handle < 0) {
                emptyFileName();
                message = "Error: File not found";
            } else {
                int16_t got = dosRead(handle, state.pageImage, PageImageSize);
                dosClose(handle);
                if (got == PageImageSize) {
                    imageToScreen();
                    showStatus(state.fileName);
                    setCursor(EditArea.left, EditArea.top);
                    return 0;
                }
                emptyFileName();
                message = "Error: Incorrect file length";
            }
        }
        fileError(message);
    }
}

KeyCode promptAndSave(KeyCode key) {
    beep(300, 2);
    putLine(0, StatusRow, saveQuestion, 7);
    setCursor(sizeof saveQuestion - 1, StatusRow);
    // Only N or n answers no: a key pressed by mistake must not throw the changes away.
    KeyCode answer;
    uint8_t ch;
    for (;;) {
        answer = readEvent(EventKeyboard);
        ch = static_cast<uint8_t>(answer);
        if (answer == KeyEsc || ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n') break;
        refuseAtPrompt();
    }
    KeyCode result = key;
    if (answer == KeyEsc) {
        setCursor(state.editCol, state.editRow);
        result = 0;
    } else if (ch == 'Y' || ch == 'y') {
        int16_t handle = openTitleFile(state.fileName, DosWrite);
        if (handle < 0) {
            fileError("Error: File not found");
            result = 0;
        } else {
            bool written = writePage(handle);
            if (!dosClose(handle)) written = false;
            if (written) {
                setCursor(state.editCol, state.editRow);
                state.modifiedCount = 0;
            } else {
                fileError("Error: File write error");
                result = 0;
            }
        }
    }
    showStatus(state.fileName);
    return result;
}
