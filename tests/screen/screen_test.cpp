// Text output, frames and the hardware cursor on the emulated PC's text buffer.
#include "screen/screen.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "pc/pc.h"
#include "support/host_fixture.h"

namespace {

using testing_support::HostTest;
using Position = std::pair<int, int>;  // column, row
using Changes = std::map<Position, Cell>;

// Checks text output by comparing the whole 80 by 25 screen, so a stray write anywhere fails as
// surely as a missing one. SetUp fills a new host with a known pattern and keeps a snapshot; a
// test then draws and passes expectOnly the cells that should have changed. Tables of cases call
// SetUp again before each case, which renews both the screen and the snapshot. Cells are words
// with the attribute in the high byte and the glyph in the low one.
class ScreenTest : public HostTest {
protected:
    void SetUp() override {
        makeHost();
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                // The letters run diagonally, so each cell differs from its neighbours in the row
                // and column, and text that lands one cell off is noticed.
                writeCell(static_cast<int16_t>(column), static_cast<int16_t>(row),
                          makeCell(static_cast<int16_t>('a' + (column + row) % 26), 0x1E));
            }
        }
        // Must follow the fill, as expectOnly measures changes from this state.
        before = screen();
    }
    Changes screen() {
        Changes cells;
        for (int row = 0; row < 25; ++row) {
            // Read through the host rather than readCell, so that the check does not depend on the
            // screen code's own reading.
            for (int column = 0; column < 80; ++column) cells[{column, row}] = host().cell(column, row);
        }
        return cells;
    }
    // Every cell is as it was before, except those in `changes`.
    void expectOnly(const Changes& changes) {
        Changes expected = before;
        // Assignment replaces the snapshot's cell, so a position listed here must hold its new
        // value, not merely be allowed to differ.
        for (const auto& [at, cell] : changes) expected[at] = cell;
        Changes now = screen();
        int wrong = 0;
        for (const auto& [at, cell] : expected) {
            if (now[at] == cell) continue;
            // Stops after ten reports, so that a wrongly cleared screen does not print 2000
            // failures.
            if (++wrong > 10) break;
            ADD_FAILURE() << "cell (" << at.first << ", " << at.second << ") is " << std::hex << now[at]
                          << ", expected " << cell;
        }
    }
    Changes before;
};

// Both ends are inclusive, so equal rows give a horizontal run, equal columns a vertical one, and
// (0, 0) to (79, 24) the full screen.
Changes line(int fromColumn, int fromRow, int toColumn, int toRow, uint8_t glyph, uint8_t attribute) {
    Changes cells;
    for (int row = fromRow; row <= toRow; ++row) {
        for (int column = fromColumn; column <= toColumn; ++column)
            cells[{column, row}] = makeCell(glyph, attribute);
    }
    return cells;
}

Changes operator+(Changes a, const Changes& b) {
    // insert keeps the left operand's cell where both hold a position. The closed frame's parts do
    // not overlap: 4 corners, two runs of 16 and two of 6 make its 48 cells.
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(ScreenTest, DrawFrame) {
    struct Case {
        const char* name;
        int16_t left, top, right, bottom, attribute, style;
        Changes drawn;
    };
    // Style 0 is the single line and 1 the double. A frame one column wide or one row high has no
    // corners, just a straight line; a single cell counts as a column, so it gets the vertical
    // 0xB3. Of attribute 0x1F4E only 0x4E reaches the cells.
    const Case cases[] = {
        {"a closed frame", 21, 12, 38, 19, 2, 0,
         Changes{{{21, 12}, 0x02DA}, {{38, 12}, 0x02BF}, {{21, 19}, 0x02C0}, {{38, 19}, 0x02D9}} +
             line(22, 12, 37, 12, 0xC4, 2) + line(22, 19, 37, 19, 0xC4, 2) + line(21, 13, 21, 18, 0xB3, 2) +
             line(38, 13, 38, 18, 0xB3, 2)},
        {"two rows high",
         50,
         5,
         53,
         6,
         7,
         1,
         {{{50, 5}, 0x07C9},
          {{51, 5}, 0x07CD},
          {{52, 5}, 0x07CD},
          {{53, 5}, 0x07BB},
          {{50, 6}, 0x07C8},
          {{51, 6}, 0x07CD},
          {{52, 6}, 0x07CD},
          {{53, 6}, 0x07BC}}},
        {"two columns wide",
         10,
         10,
         11,
         13,
         0x70,
         0,
         {{{10, 10}, 0x70DA},
          {{11, 10}, 0x70BF},
          {{10, 11}, 0x70B3},
          {{11, 11}, 0x70B3},
          {{10, 12}, 0x70B3},
          {{11, 12}, 0x70B3},
          {{10, 13}, 0x70C0},
          {{11, 13}, 0x70D9}}},
        {"one column wide, single", 60, 4, 60, 9, 7, 0, line(60, 4, 60, 9, 0xB3, 7)},
        {"one column wide, double", 60, 4, 60, 9, 7, 1, line(60, 4, 60, 9, 0xBA, 7)},
        {"one row high, double", 45, 7, 52, 7, 7, 1, line(45, 7, 52, 7, 0xCD, 7)},
        {"one row high, single", 45, 7, 52, 7, 7, 0, line(45, 7, 52, 7, 0xC4, 7)},
        {"one cell", 47, 8, 47, 8, 7, 0, {{{47, 8}, 0x07B3}}},
        {"only the attribute's low byte",
         1,
         1,
         3,
         3,
         0x1F4E,
         1,
         {{{1, 1}, 0x4EC9},
          {{2, 1}, 0x4ECD},
          {{3, 1}, 0x4EBB},
          {{1, 2}, 0x4EBA},
          {{3, 2}, 0x4EBA},
          {{1, 3}, 0x4EC8},
          {{2, 3}, 0x4ECD},
          {{3, 3}, 0x4EBC}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh screen and snapshot, the previous case's frame would be reported as
        // unexpected changes.
        SetUp();
        drawFrame(c.left, c.top, c.right, c.bottom, c.attribute, c.style);
        expectOnly(c.drawn);
    }
}

TEST_F(ScreenTest, PutTextRunsOnIntoTheNextRowAfterColumn79) {
    putText(78, 5, "abc", 0x4F);
    // Cells follow one another in memory: row 5, column 78 is cell 478, so the third character
    // lands in cell 480, which is row 6, column 0.
    expectOnly({{{78, 5}, 0x4F61}, {{79, 5}, 0x4F62}, {{0, 6}, 0x4F63}});
}

TEST_F(ScreenTest, PutTextWithAnEmptyTextWritesNothing) {
    putText(10, 10, "", 0x4F);
    expectOnly({});
}

TEST_F(ScreenTest, PutTextTakesGlyphsAsBytesAndTheAttributesLowByte) {
    // 0xDB and 0xFF would spill ones into the attribute if they were sign-extended, and 0x01 must
    // be stored as a glyph, not acted on as a control code.
    putText(0, 0, "\xDB\x01\xFF", 0x7F1E);
    expectOnly({{{0, 0}, 0x1EDB}, {{1, 0}, 0x1E01}, {{2, 0}, 0x1EFF}});
}

TEST_F(ScreenTest, PutLinePadsTheRowWithBlanks) {
    struct Case {
        const char* name;
        int16_t row;
        std::string text;
        int16_t attribute;
    };
    // The 20 characters leave 60 blanks to write. Of the 85 characters the last 5 are dropped,
    // where putText would run on into row 11.
    const Case cases[] = {
        {"an empty text", 12, "", 4},
        {"20 characters on the last row", 24, "Error: File no found", 4},
        {"a full row", 3, std::string(80, 'z'), 0x1F},
        {"a longer text stops at the row's end", 10, std::string(85, 'y'), 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        putLine(0, c.row, c.text.c_str(), c.attribute);
        Changes changed;
        for (int column = 0; column < 80; ++column) {
            uint8_t glyph =
                column < static_cast<int>(c.text.size()) ? static_cast<uint8_t>(c.text[column]) : ' ';
            changed[{column, c.row}] = makeCell(glyph, c.attribute);
        }
        expectOnly(changed);
    }
}

TEST_F(ScreenTest, ClearScreenBlanksTheWindowTheBiosDataAreaGives) {
    setCursor(30, 9);
    clearScreen();
    expectOnly(line(0, 0, 79, 24, ' ', 7));
    EXPECT_EQ(host().cursorColumn(), 0);
    EXPECT_EQ(host().cursorRow(), 0);

    // Gives a new host, so the two values below must be poked after it.
    SetUp();
    // The byte at 0040:0084 is the last row's number, not the number of rows, so 11 clears twelve
    // rows; 0040:004A holds the column count, so 40 clears columns 0 to 39.
    farPoke8(0x40, 0x84, 11);
    farPoke8(0x40, 0x4A, 40);
    clearScreen();
    expectOnly(line(0, 0, 39, 11, ' ', 7));
}

TEST_F(ScreenTest, TheCursorTakesTheLowBytesAndReadsBackZeroExtended) {
    struct Case {
        int16_t column, row;
        int16_t readColumn, readRow;
    };
    // Positions off the screen are kept, not clamped: 200 and 250 come back as they are, and -1
    // comes back as 255.
    const Case cases[] = {{43, 3, 43, 3}, {0x105, 0x203, 5, 3}, {200, 250, 200, 250}, {-1, -2, 255, 254}};
    for (const Case& c : cases) {
        setCursor(c.column, c.row);
        // The high byte of -7 is 0xFF, so a getCursor that stored only the low byte would give a
        // negative number.
        int16_t column = -7, row = -7;
        getCursor(&column, &row);
        EXPECT_EQ(column, c.readColumn) << c.column << ", " << c.row;
        EXPECT_EQ(row, c.readRow) << c.column << ", " << c.row;
    }
    expectOnly({});
}

TEST_F(ScreenTest, VideoModeWithAndWithoutAnAddress) {
    struct Case {
        bool monochrome;
        int16_t mode;
        uint16_t word;
    };
    // The word is the BIOS answer with the columns in the high byte and the mode in the low one:
    // 0x50 is 80 columns, so mode 3 gives 0x5003.
    for (const Case& c : {Case{false, 3, 0x5003}, Case{true, 7, 0x5007}}) {
        scripted::Options options;
        options.monochrome = c.monochrome;
        makeHost(options);
        EXPECT_EQ(videoMode(), c.mode);
        // A preset that neither case expects, so a word left unwritten fails.
        uint16_t word = 0xABCD;
        EXPECT_EQ(videoMode(&word), c.mode);
        EXPECT_EQ(word, c.word);
    }
}

TEST_F(ScreenTest, CellsGoToTheBufferThatVideoCellsNames) {
    scripted::Options options;
    options.monochrome = true;
    // Replaces the host that SetUp filled, so its letter pattern is gone and expectOnly's snapshot
    // does not apply here.
    makeHost(options);
    state.videoCells = {MonoBufferSegment, 0};
    putText(2, 1, "ok", 0x0F);
    drawFrame(0, 3, 2, 3, 0x07, 0);
    EXPECT_EQ(host().cell(2, 1), 0x0F6F);
    EXPECT_EQ(host().cell(3, 1), 0x0F6B);
    EXPECT_EQ(host().rowText(3, 0, 3), "───");
    EXPECT_EQ(readCell(3, 1), 0x0F6B);
    // Offset 160 + 4 is row 1, column 2, where the "o" went in the other buffer; here the blank
    // 0x0720 must remain.
    EXPECT_EQ(farPeek16(ColourBufferSegment, 160 + 4), 0x0720);
}

}  // namespace
