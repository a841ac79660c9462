// The title page is the first 1224 bytes of the database file; nothing else in it is read or
// written, and no file is ever created, shortened or lengthened.
#include "titlefile/titlefile.h"

#include <stdio.h>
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

enum class SaveOutcome { Saved, Failed, Replaced, ChangedOnDisk };

// FNV-1a over the page: any one byte changed always changes it, and more by chance once in 2^64.
uint64_t pageDigest(const uint8_t* page) {
    uint64_t digest = 14695981039346656037ull;
    for (int i = 0; i < PageImageSize; ++i) digest = (digest ^ page[i]) * 1099511628211ull;
    return digest;
}

bool sameFile(const DosFileId& a, const DosFileId& b) {
    return a.device == b.device && a.inodeLow == b.inodeLow && a.inodeHigh == b.inodeHigh;
}

// Writes the page over the start of the file and makes it durable, but only into the file that
// was loaded and only over the page this editor loaded or saved last.
SaveOutcome writePage(int16_t handle) {
    if (!sameFile(dosFileId(handle), state.fileId)) return SaveOutcome::Replaced;
    uint8_t onDisk[PageImageSize];
    int16_t got = dosRead(handle, onDisk, PageImageSize);
    if (got < 0) return SaveOutcome::Failed;
    // A whole page read also shows that the write cannot lengthen the file.
    if (got != PageImageSize || pageDigest(onDisk) != state.pageOnDiskDigest)
        return SaveOutcome::ChangedOnDisk;
    if (dosSeek(handle, 0, DosSeekSet) != 0) return SaveOutcome::Failed;
    screenToImage();
    bool written = dosWrite(handle, state.pageImage, PageImageSize) == PageImageSize && dosCommit(handle);
    // After a failed write the file holds the page before, this one or some of each: what it
    // holds is this editor's to write over at the next save.
    bool reread = !written && dosSeek(handle, 0, DosSeekSet) == 0 &&
                  dosRead(handle, onDisk, PageImageSize) == PageImageSize;
    state.pageOnDiskDigest = pageDigest(reread ? onDisk : state.pageImage);
    return written ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// A message of ours that names the file, fitted to the row: `format` names it with its first
// %s; where the row has no room for that, `shortFormat` goes without the name, then with only
// the end of `kept`.
using Message = char[TextColumns + 1];
const char* namedMessage(Message& message, const char* format, const char* shortFormat,
                         const char* kept = "") {
    int length = snprintf(message, sizeof message, format, state.fileName, kept);
    if (length > TextColumns) length = snprintf(message, sizeof message, shortFormat, kept);
    if (length > TextColumns) {
        size_t room = TextColumns - (length - strlen(kept)) - 3;
        char tail[TextColumns];
        strcpy(tail, "...");
        strcat(tail, kept + strlen(kept) - room);
        snprintf(message, sizeof message, shortFormat, tail);
    }
    return message;
}

// Another program wrote the page since this editor loaded or saved it: the page on screen goes
// into a new file beside it, and the file stays as the other left it.
void keepChangedPage() {
    char work[TitleFileDosNameSize];
    titleFileDosName(state.fileName, work);
    screenToImage();
    char kept[TitleFileDosNameSize + 16];
    Message message;
    if (dosKeepBeside(work, state.pageImage, PageImageSize, kept, sizeof kept)) {
        fileError(namedMessage(message, "Error: %s changed on disk; page kept in %s",
                               "Error: changed on disk; page kept in %s", kept));
    } else {
        fileError(namedMessage(message, "Error: %s changed on disk; nothing saved",
                               "Error: changed on disk; nothing saved"));
    }
}

constexpr int16_t NoticeWidth = TextColumns - 2;

// How much of `line` goes on one row of a notice: up to its end or the row's.
size_t noticeRow(const char* line) {
    size_t length = 0;
    while (length < static_cast<size_t>(NoticeWidth) && line[length] != '\0' && line[length] != '\n')
        ++length;
    return length;
}

// Text in a frame over the middle of the screen, its lines wrapped at the frame, until a key is
// pressed; the screen and the cursor are then as they were.
void showNotice(const char* text) {
    constexpr int16_t MostRows = 12, Top = NoticeTop, Attribute = NoticeAttribute;
    int16_t rows = 0;
    for (const char* line = text; *line != '\0' && rows < MostRows; ++rows) {
        line += noticeRow(line);
        if (*line == '\n') ++line;
    }
    int16_t bottom = static_cast<int16_t>(Top + rows + 1), column, row;
    getCursor(&column, &row);
    coverScreen();
    const char* line = text;
    for (int16_t r = Top + 1; r < bottom; ++r) {
        char part[NoticeWidth + 1];
        size_t length = noticeRow(line);
        memcpy(part, line, length);
        part[length] = '\0';
        line += length;
        if (*line == '\n') ++line;
        putLine(0, r, "", Attribute);
        putText(1, r, part, Attribute);
        if (r == bottom - 1) setCursor(static_cast<int16_t>(1 + length), r);
    }
    drawFrame(0, Top, TextColumns - 1, bottom, Attribute, 1);
    readEvent(EventKeyboard);
    uncoverScreen();
    setCursor(column, row);
}

}  // namespace

// The name keeps its case: DOS matches names without regard to it anyway, and where a folder
// holds both TITLE.NFO and title.nfo the one typed is the one meant.
bool titleFileDosName(const char* name, char (&work)[TitleFileDosNameSize]) {
    size_t length = strlen(name);
    if (length > sizeof work - 5) return false;
    char upper[TitleFileDosNameSize];
    for (size_t i = 0; i <= length; ++i) {
        char ch = name[i];
        upper[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    strcpy(work, name);
    if (strstr(upper, ".NFO") == nullptr) strcat(work, ".NFO");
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
                bool loaded = dosRead(handle, state.pageImage, PageImageSize) == PageImageSize;
                bool shared = false;
                if (loaded) {
                    state.fileId = dosFileId(handle);
                    state.pageOnDiskDigest = pageDigest(state.pageImage);
                    shared = dosMarkEdited(handle);
                }
                dosClose(handle);
                if (loaded) {
                    // The page shown is what its file holds: nothing is unsaved, even while the
                    // notes below wait (after F7 declined to save the page before).
                    state.modifiedCount = 0;
                    imageToScreen();
                    showStatus(state.fileName);
                    setCursor(EditArea.left, EditArea.top);
                    Message note;
                    if (shared)
                        flashMessage(namedMessage(note, "Note: %s is open in another tpedit too",
                                                  "Note: open in another tpedit too"));
                    // Pages that earlier sessions kept beside the file are told before it is edited.
                    char work[TitleFileDosNameSize], notice[640];
                    titleFileDosName(state.fileName, work);
                    dosKeptPagesNotice(work, notice, sizeof notice);
                    if (notice[0] != '\0') showNotice(notice);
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
        int16_t handle = openTitleFile(state.fileName, DosReadWrite);
        if (handle < 0) {
            fileError("Error: File not found");
            result = 0;
        } else {
            SaveOutcome outcome = writePage(handle);
            if (!dosClose(handle) && outcome == SaveOutcome::Saved) outcome = SaveOutcome::Failed;
            switch (outcome) {
                case SaveOutcome::Saved:
                    setCursor(state.editCol, state.editRow);
                    state.modifiedCount = 0;
                    break;
                case SaveOutcome::Failed: fileError("Error: File write error"); break;
                case SaveOutcome::Replaced: {
                    Message message;
                    fileError(namedMessage(message, "Error: %s was replaced; nothing saved",
                                           "Error: file replaced; nothing saved"));
                    break;
                }
                case SaveOutcome::ChangedOnDisk: keepChangedPage(); break;
            }
            if (outcome != SaveOutcome::Saved) result = 0;
        }
    }
    showStatus(state.fileName);
    return result;
}
