// Screen cells, text output, frames and the hardware cursor; the beep, the message and the
// status line.
#pragma once
#include <stdint.h>

#include "core/state.h"

inline Cell makeCell(int16_t glyph, int16_t attribute) {
    return static_cast<Cell>((glyph & 0xFF) | (attribute & 0xFF) << 8);
}
inline uint8_t cellGlyph(Cell cell) { return static_cast<uint8_t>(cell); }
inline uint8_t cellAttribute(Cell cell) { return static_cast<uint8_t>(cell >> 8); }

// The cell at (column, row) of the text buffer; offsets are linear, nothing is clipped.
Cell readCell(int16_t column, int16_t row);
void writeCell(int16_t column, int16_t row, Cell cell);
void writeGlyph(int16_t column, int16_t row, uint8_t glyph);
void writeAttribute(int16_t column, int16_t row, uint8_t attribute);

void putText(int16_t column, int16_t row, const char* text, int16_t attribute);
void putLine(int16_t column, int16_t row, const char* text, int16_t attribute);
void clearScreen();
void setCursor(int16_t column, int16_t row);
void getCursor(int16_t* column, int16_t* row);
int16_t videoMode(uint16_t* modeAndColumns = nullptr);
void drawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attribute, int16_t style);
// Keeps the whole screen before something is drawn over it, and puts it back.
void coverScreen();
void uncoverScreen();
inline void drawFrame(const Rect& box, int16_t attribute, int16_t style) {
    drawFrame(box.left, box.top, box.right, box.bottom, attribute, style);
}

void beep(uint16_t divisor, uint16_t ticks);
void waitSeconds(int16_t count);
void flashMessage(const char* text);
// An action refused: the editor's short tone.
void refuse();
// A key the dialog on row 24 cannot take: a shorter tone.
void refuseAtPrompt();
// A file error: the shorter tone, then the message flashed on row 24.
void fileError(const char* message);
// The status line on row 24: the file's name, the edit cursor's row and column, "modified".
void showStatus(const char* name);
