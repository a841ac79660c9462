// Opening and closing gaps in the edit area: cells of one row shift right or left, rows of a
// column range shift down or up, on whole cells or on one layer chosen by the Shift keys.
#include "input/input.h"
#include "panes/panes.h"

namespace {

// The moves run in place, in an order that never reads a cell the same operation has written.
void moveCell(LayerMode mode, int16_t fromColumn, int16_t fromRow, int16_t toColumn, int16_t toRow) {
    Cell from = readCell(fromColumn, fromRow);
    switch (mode) {
        case LayerWhole: writeCell(toColumn, toRow, from); break;
        case LayerGlyphs: writeGlyph(toColumn, toRow, cellGlyph(from)); break;
        case LayerAttributes: writeAttribute(toColumn, toRow, cellAttribute(from)); break;
    }
}

void blankCell(LayerMode mode, int16_t column, int16_t row) {
    switch (mode) {
        case LayerWhole: writeCell(column, row, makeCell(' ', 7)); break;
        case LayerGlyphs: writeGlyph(column, row, ' '); break;
        case LayerAttributes: writeAttribute(column, row, 7); break;
    }
}

void blankRows(LayerMode mode, int16_t left, int16_t top, int16_t span, int16_t bottom) {
    for (int16_t r = top; r <= bottom; ++r) {
        for (int16_t c = left; c <= left + span; ++c) blankCell(mode, c, r);
    }
}

}  // namespace

LayerMode readLayerMode() {
    uint8_t flags = shiftFlags();
    bool left = (flags & FlagLeftShift) != 0;
    bool right = (flags & FlagRightShift) != 0;
    if (left && right) {
        setShiftFlags(0);
        return LayerWhole;
    }
    if (left) return LayerGlyphs;
    if (right) return LayerAttributes;
    return LayerWhole;
}

void insertCells(int16_t column, int16_t row, int16_t count, int16_t fillGlyph, int16_t fillAttr) {
    LayerMode mode = readLayerMode();
    for (int16_t i = EditArea.right - count; i >= column; --i) moveCell(mode, i, row, i + count, row);
    if (mode != LayerWhole) return;  // the moved layer keeps its old values in the gap
    for (int16_t j = 0; j < count; ++j) writeCell(column + j, row, makeCell(fillGlyph, fillAttr));
}

void deleteCells(int16_t column, int16_t row, int16_t count, int16_t fillGlyph, int16_t fillAttr) {
    LayerMode mode = readLayerMode();
    for (int16_t c = column; c <= EditArea.right - count; ++c) moveCell(mode, c + count, row, c, row);
    if (mode != LayerWhole) return;
    for (int16_t j = 0; j < count; ++j) {
        writeCell(EditArea.right + 1 - count + j, row, makeCell(fillGlyph, fillAttr));
    }
}

void insertRows(int16_t left, int16_t top, int16_t span, int16_t count) {
    LayerMode mode = readLayerMode();
    for (int16_t r = EditArea.bottom; r >= top + count; --r) {
        for (int16_t c = left; c <= left + span; ++c) moveCell(mode, c, r - count, c, r);
    }
    blankRows(mode, left, top, span, top + count - 1);
}

void deleteRows(int16_t left, int16_t top, int16_t span, int16_t count) {
    LayerMode mode = readLayerMode();
    for (int16_t r = top; r <= EditArea.bottom - count; ++r) {
        for (int16_t c = left; c <= left + span; ++c) moveCell(mode, c, r + count, c, r);
    }
    blankRows(mode, left, EditArea.bottom + 1 - count, span, EditArea.bottom);
}
