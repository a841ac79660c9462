// Cells go straight into the video buffer; the BIOS only moves the cursor, blanks the screen
// and reports the video mode.
#include "screen/screen.h"

#include "pc/pc.h"

namespace {

// Two bytes a cell, row after row: with 80 columns, column 5 of row 2 lies (2 * 80 + 5) * 2 = 330
// bytes in. A column past the row's end lands in the next row.
uint16_t cellOffset(int16_t column, int16_t row) {
    return static_cast<uint16_t>(state.videoCells.offset + (row * TextColumns + column) * 2);
}

}  // namespace

Cell readCell(int16_t column, int16_t row) {
    return farPeek16(state.videoCells.segment, cellOffset(column, row));
}

// One word write, so glyph and attribute change together.
void writeCell(int16_t column, int16_t row, Cell cell) {
    farPoke16(state.videoCells.segment, cellOffset(column, row), cell);
}

// There is one save area: a second cover before the uncover would overwrite the screen kept by the
// first.
void coverScreen() {
    for (int16_t r = 0; r < TextRows; ++r) {
        for (int16_t c = 0; c < TextColumns; ++c) state.screenUnderOverlay[r][c] = readCell(c, r);
    }
    state.overlayShown = true;
}

void uncoverScreen() {
    for (int16_t r = 0; r < TextRows; ++r) {
        for (int16_t c = 0; c < TextColumns; ++c) writeCell(c, r, state.screenUnderOverlay[r][c]);
    }
    state.overlayShown = false;
}

void writeGlyph(int16_t column, int16_t row, uint8_t glyph) {
    farPoke8(state.videoCells.segment, cellOffset(column, row), glyph);
}

// The attribute is the odd byte of the cell, after the glyph, which stays as it is.
void writeAttribute(int16_t column, int16_t row, uint8_t attribute) {
    farPoke8(state.videoCells.segment, static_cast<uint16_t>(cellOffset(column, row) + 1), attribute);
}

// Leaves the hardware cursor alone, and text longer than the row runs on into the next one.
void putText(int16_t column, int16_t row, const char* text, int16_t attribute) {
    for (const char* p = text; *p != '\0'; ++p) {
        writeCell(column, row, makeCell(static_cast<uint8_t>(*p), attribute));
        ++column;
    }
}

// Pads or cuts the text to a full row's width whatever the column, so it fits one row only from
// column 0; an empty text blanks the row.
void putLine(int16_t column, int16_t row, const char* text, int16_t attribute) {
    char line[TextColumns + 1];
    int i = 0;
    for (; i < TextColumns && text[i] != '\0'; ++i) line[i] = text[i];
    for (; i < TextColumns; ++i) line[i] = ' ';
    line[TextColumns] = '\0';
    putText(column, row, line, attribute);
}

void clearScreen() {
    uint8_t lastRow = farPeek8(BiosDataSegment, BiosLastRow);
    uint8_t columns = farPeek8(BiosDataSegment, BiosTextColumns);
    // Zero lines makes the BIOS blank the whole window. Its corners are inclusive, hence columns -
    // 1, and come from the BIOS data area, so they follow the current text mode.
    biosScrollUp(0, 7, 0, 0, lastRow, static_cast<uint8_t>(columns - 1));
    biosSetCursor(0, 0);
}

void setCursor(int16_t column, int16_t row) {
    biosSetCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void getCursor(int16_t* column, int16_t* row) {
    uint8_t c, r;
    biosGetCursor(&c, &r);
    *column = c;
    *row = r;
}

// The mode is the low byte and the columns the high one: 0x5003 returns 3, and the caller's word,
// if asked for, gets both.
int16_t videoMode(uint16_t* modeAndColumns) {
    uint16_t word = biosVideoMode();
    if (modeAndColumns) *modeAndColumns = word;
    return static_cast<int16_t>(word & 0xFF);
}

namespace {

struct FrameGlyphs {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameGlyphs frameStyles[2] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
};

}  // namespace

void drawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attribute, int16_t style) {
    // Style 1 takes the second set; any other value falls back to the first.
    const FrameGlyphs& g = frameStyles[style == 1 ? 1 : 0];
    bool line = false;
    // A box one column wide becomes a plain vertical line. The loops below leave out the ends, so
    // the ends move out by one: rows 5 to 9 become 4 to 10, and 5 to 9 are drawn. A single cell
    // also comes here.
    if (left == right) {
        --top;
        ++bottom;
        line = true;
    } else if (top == bottom) {
        --left;
        ++right;
        line = true;
    } else {
        writeCell(left, top, makeCell(g.topLeft, attribute));
        writeCell(right, top, makeCell(g.topRight, attribute));
    }
    for (int16_t c = left + 1; c <= right - 1; ++c) writeCell(c, top, makeCell(g.horizontal, attribute));
    for (int16_t r = top + 1; r <= bottom - 1; ++r) {
        writeCell(left, r, makeCell(g.vertical, attribute));
        writeCell(right, r, makeCell(g.vertical, attribute));
    }
    // A line has no corners: its ends were moved out, so corners would land outside the box asked
    // for.
    if (!line) {
        writeCell(left, bottom, makeCell(g.bottomLeft, attribute));
        writeCell(right, bottom, makeCell(g.bottomRight, attribute));
    }
    for (int16_t c = left + 1; c <= right - 1; ++c) writeCell(c, bottom, makeCell(g.horizontal, attribute));
}
