// The ANSI reader over the files other tools write, and the writer: every cell comes back but
// those it reports, and its sequences stay short enough for other readers.
#include <gtest/gtest.h>

#include <set>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

std::vector<ReaderCase> readerCases() {
    Bytes sub = {0x1A};
    Bytes eighty;
    for (int i = 0; i < 81; ++i) eighty.push_back(static_cast<uint8_t>(i == 80 ? 'Z' : 'a'));
    return {
        {"ANSI 80 wide without SAUCE", Format::Ansi, eighty, {}, {{0, 1, 'Z', 7}}, "", false, 0, "", 80},
        {"iCE ANSI by SAUCE flag",
         Format::Ansi,
         bytesOf("\x1b[5;44mI") + sub + sauceRecord(SauceCharacter, 1, 34, SauceNonBlink, 8),
         {},
         {{0, 0, 'I', 0x97}},
         "",
         true},
        {"iCE ANSI by ?33h", Format::Ansi, bytesOf("\x1b[?33h\x1b[105mJ"), {}, {{0, 0, 'J', 0xD7}}, "", true},
        {"ANSI controls: CR ignored, TAB, lone ESC, SUB ends",
         Format::Ansi,
         bytesOf("A\tB\nC\rD\x1b"
                 "E\x1a"
                 "F"),
         {},
         {{0, 0, 'A', 7}, {9, 0, 'B', 7}, {0, 1, 'C', 7}, {1, 1, 'D', 7}, {2, 1, 'E', 7}, {3, 1, 0x20, 7}}},
        {"ANSI immediate wrap at the SAUCE width",
         Format::Ansi,
         bytesOf(std::string(34, 'w') + "\r\nx") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 37),
         {},
         {{33, 0, 'w', 7}, {0, 1, 0x20, 7}, {0, 2, 'x', 7}}},
        {"ANSI SGR: bold, blink, reset, inverse, default colours",
         Format::Ansi,
         bytesOf("\x1b[1;31ma\x1b[0;5;32;44mb\x1b[0m\x1b[7;36mc\x1b[27;39;49md\x1b[93;22me"),
         {},
         {{0, 0, 'a', 0x0C}, {1, 0, 'b', 0x92}, {2, 0, 'c', 0x30}, {3, 0, 'd', 0x07}, {4, 0, 'e', 0x0E}}},
        {"ANSI cursor moves and 2J",
         Format::Ansi,
         bytesOf("zz\x1b[2J\x1b[3;5Hp\x1b[2Aq\x1b[4Cr\x1b[3Ds\x1b[1Bt\x1b[su\x1b[10;1Hv\x1b[uw"),
         {},
         {{0, 0, 0x20, 7},
          {4, 2, 'p', 7},
          {5, 0, 'q', 7},
          {10, 0, 'r', 7},
          {8, 0, 's', 7},
          {9, 1, 't', 7},
          {10, 1, 'w', 7},
          {0, 9, 'v', 7}}},
        {"ANSI unknown sequences skipped",
         Format::Ansi,
         bytesOf("\x1b[1;2;3zA\x1b[?25lB\x1b[KC"),
         {},
         {{0, 0, 'A', 7}, {1, 0, 'B', 7}, {2, 0, 'C', 7}}},
        {"ANSI 24-bit and 256 colours to the nearest VGA colour",
         Format::Ansi,
         bytesOf("\x1b[38;2;250;250;80ma\x1b[38;2;255;255;85mb\x1b[48;5;196mc\x1b[0m\x1b[1;255;85;85td\x1b["
                 "38;5;9me"),
         {},
         {{0, 0, 'a', 0x0E}, {1, 0, 'b', 0x0E}, {2, 0, 'c', 0x4E}, {3, 0, 'd', 0x0C}, {4, 0, 'e', 0x0C}},
         "",
         false,
         2},
        {"ANSI cropped at --from", Format::Ansi, bytesOf("\x1b[6;41Hk"), {40, 5, 0}, {{0, 0, 'k', 7}}},
        {"ANSI --width over SAUCE",
         Format::Ansi,
         bytesOf("abcd") + sub + sauceRecord(SauceCharacter, 1, 80, 0, 4),
         {0, 0, 2},
         {{0, 1, 'c', 7}},
         "",
         false,
         0,
         "",
         2},
        {"ANSI SAUCE naming the VGA font",
         Format::Ansi,
         bytesOf("v") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 1, 0, "", "IBM VGA"),
         {},
         {{0, 0, 'v', 7}}},
    };
}

TEST(Ansi, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

TEST(Ansi, KeepsEveryCellButTheReportedOnes) {
    for (AnsiLayout layout : {AnsiLayout::Canvas, AnsiLayout::Screen}) {
        for (bool dos : {false, true}) {
            WriteOptions options;
            options.layout = layout;
            options.dos = dos;
            for (const Page& page : testPages()) {
                std::vector<Substitution> substituted = ansiSubstitutions(page, options);
                Bytes file = writeAnsi(page, options);
                Page back = readAnsi(file, {}).page;
                std::set<int> reported;
                for (const Substitution& s : substituted) {
                    int cell = s.row * PageColumns + s.column;
                    reported.insert(cell);
                    EXPECT_EQ(page[static_cast<size_t>(cell * 2)], s.glyph);
                    EXPECT_EQ(back[static_cast<size_t>(cell * 2)], s.writtenAs);
                }
                for (int cell = 0; cell < PageColumns * PageRows; ++cell) {
                    size_t at = static_cast<size_t>(cell * 2);
                    if (!reported.count(cell)) {
                        ASSERT_EQ(back[at], page[at]) << "glyph of cell " << cell << " dos " << dos;
                    }
                    ASSERT_EQ(back[at + 1], page[at + 1]) << "attribute of cell " << cell;
                }
            }
        }
    }
}

TEST(Ansi, ReportsExactlyTheGlyphsItCannotCarry) {
    Page page = blankPage();
    const uint8_t glyphs[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B, 0x41};
    for (size_t i = 0; i < sizeof glyphs; ++i) page[i * 2] = glyphs[i];
    for (bool dos : {false, true}) {
        WriteOptions options;
        options.dos = dos;
        std::vector<Substitution> substituted = ansiSubstitutions(page, options);
        Bytes file = writeAnsi(page, options);
        std::set<uint8_t> reported;
        for (const Substitution& s : substituted) reported.insert(s.glyph);
        std::set<uint8_t> expected = {0x09, 0x0A, 0x0D, 0x1A, 0x1B};
        if (dos) expected.insert({0x00, 0x07, 0x08});
        EXPECT_EQ(reported, expected) << "dos " << dos;
        // The data before the EOF byte holds none of them but line ends and escapes that start
        // sequences; the line ends and cell positions are checked by the round trip above.
        size_t dataEnd = file.size() - 129;
        ASSERT_EQ(file[dataEnd], 0x1A);
        for (size_t i = 0; i < dataEnd; ++i) {
            if (file[i] == 0x1B) {
                EXPECT_EQ(file[i + 1], '[');
            }
            if (file[i] == 0x0A || file[i] == 0x0D || file[i] == 0x1B) continue;
            EXPECT_FALSE(expected.count(file[i])) << "byte " << int(file[i]) << " at " << i;
        }
    }
}

// Text-art readers accept no SGR longer than 14 bytes after ESC [.
TEST(Ansi, SequencesStayShort) {
    for (const Page& page : testPages()) {
        Bytes file = writeAnsi(page, {});
        for (size_t i = 0; i + 1 < file.size(); ++i) {
            if (file[i] != 0x1B) continue;
            ASSERT_EQ(file[i + 1], '[');
            size_t end = i + 2;
            while (end < file.size() && !(file[end] >= 0x40 && file[end] <= 0x7E)) ++end;
            EXPECT_LE(end - (i + 2) + 1, 14u);
        }
    }
}

}  // namespace
