// What the fixed parts of the screen look like, for tests that compare whole rows and frames.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"

namespace testing_support {

using Cells = std::vector<uint16_t>;

inline Cells rowCells(const scripted::ScriptedHost& h, int row) {
    Cells cells;
    for (int c = 0; c < 80; ++c) cells.push_back(h.cell(c, row));
    return cells;
}

// The 18 x 34 cells of the edit area, top row first.
inline Cells editArea(const scripted::ScriptedHost& h) {
    Cells cells;
    for (int r = 3; r <= 20; ++r) {
        for (int c = 43; c <= 76; ++c) cells.push_back(h.cell(c, r));
    }
    return cells;
}

// The cells of the first 1224 bytes of a file, exactly as stored.
inline Cells pageCells(const std::vector<uint8_t>& file) {
    Cells cells;
    for (int i = 0; i < 1224; i += 2) cells.push_back(static_cast<uint16_t>(file[i] | file[i + 1] << 8));
    return cells;
}

// Changes a cell of the edit area as an edit would, while the editor waits for input.
inline void editCell(scripted::ScriptedHost& h, int column, int row, uint16_t cell) {
    uint16_t offset = static_cast<uint16_t>(row * 160 + column * 2);
    h.machine().poke8(state.videoCells.segment, offset, static_cast<uint8_t>(cell));
    h.machine().poke8(state.videoCells.segment, static_cast<uint16_t>(offset + 1),
                      static_cast<uint8_t>(cell >> 8));
    ++state.modifiedCount;
}

// Writes text into a row of cells from a column, in one attribute.
inline void putCells(Cells& row, int column, const std::string& text, uint8_t attribute) {
    for (unsigned char ch : text) row[column++] = static_cast<uint16_t>(ch | attribute << 8);
}

// Row 24 as the status line leaves a row that held only attribute-7 blanks (a prompt, a
// question) after it.
inline Cells statusRow(const std::string& name, int row, int column, bool modified) {
    Cells cells(80, 0x0720);
    putCells(
        cells, 0,
        "File:" + name + "     Row:" + std::to_string(row) + "  Column:" + std::to_string(column) + "      ",
        2);
    putCells(cells, 50, std::string(modified ? "modified" : " ") + std::string(15, ' '), 4);
    return cells;
}

// The status line's glyphs and the attributes of its two fields, whatever blanks an earlier
// status line left in other attributes.
inline void expectStatusText(const scripted::ScriptedHost& h, const std::string& name, int row, int column,
                             bool modified) {
    Cells expected = statusRow(name, row, column, modified), shown = rowCells(h, 24);
    for (int c = 0; c < 80; ++c) {
        EXPECT_EQ(shown[c] & 0xFF, expected[c] & 0xFF) << "glyph at column " << c;
        if ((expected[c] >> 8) != 7) {
            EXPECT_EQ(shown[c] >> 8, expected[c] >> 8) << "attribute at column " << c;
        }
    }
}

// A row holding a text from column 0 and blanks to the end, all in one attribute.
inline Cells lineRow(const std::string& text, uint8_t attribute) {
    Cells cells(80, static_cast<uint16_t>(' ' | attribute << 8));
    putCells(cells, 0, text, attribute);
    return cells;
}

// A single-line frame, every one of its cells in the attribute.
inline void expectFrame(const scripted::ScriptedHost& h, int left, int top, int right, int bottom,
                        uint8_t attribute) {
    std::string wrong;
    auto at = [&](int c, int r, uint8_t glyph) {
        if (h.cell(c, r) != (glyph | attribute << 8)) {
            wrong += " (" + std::to_string(c) + ", " + std::to_string(r) + ")";
        }
    };
    at(left, top, 0xDA);
    at(right, top, 0xBF);
    at(left, bottom, 0xC0);
    at(right, bottom, 0xD9);
    for (int c = left + 1; c < right; ++c) {
        at(c, top, 0xC4);
        at(c, bottom, 0xC4);
    }
    for (int r = top + 1; r < bottom; ++r) {
        at(left, r, 0xB3);
        at(right, r, 0xB3);
    }
    EXPECT_EQ(wrong, "") << "cells not in the frame (" << left << ", " << top << ")-(" << right << ", "
                         << bottom << ") of attribute " << int(attribute);
}

}  // namespace testing_support
