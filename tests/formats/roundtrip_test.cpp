// import(export(page)) for every format we write: the same 1224 bytes for BIN and XBin, and for
// ANSI every cell but those reported as unwritable.
#include <gtest/gtest.h>

#include <set>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using formats_test::randomPage;
using formats_test::samplePage;

std::vector<Page> pages() {
    std::vector<Page> all = {samplePage()};
    for (unsigned seed = 1; seed <= 20; ++seed) all.push_back(randomPage(seed));
    return all;
}

TEST(RoundTrip, BinAndXBinGiveTheSameBytes) {
    for (bool ice : {false, true}) {
        for (bool sauce : {true, false}) {
            WriteOptions options;
            options.ice = ice;
            options.sauce = sauce;
            options.title = "Title";
            for (const Page& page : pages()) {
                EXPECT_EQ(readBin(writeBin(page, options), {}).page, page)
                    << "ice " << ice << " sauce " << sauce;
                EXPECT_EQ(readXBin(writeXBin(page, options), {}).page, page) << "ice " << ice;
            }
        }
    }
}

TEST(RoundTrip, AnsiKeepsEveryCellButTheReportedOnes) {
    for (AnsiLayout layout : {AnsiLayout::Canvas, AnsiLayout::Screen}) {
        for (bool dos : {false, true}) {
            WriteOptions options;
            options.layout = layout;
            options.dos = dos;
            for (const Page& page : pages()) {
                std::vector<Substitution> substituted;
                Bytes file = writeAnsi(page, options, substituted);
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

TEST(RoundTrip, AnsiReportsExactlyTheGlyphsItCannotCarry) {
    Page page = blankPage();
    const uint8_t glyphs[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B, 0x41};
    for (size_t i = 0; i < sizeof glyphs; ++i) page[i * 2] = glyphs[i];
    for (bool dos : {false, true}) {
        WriteOptions options;
        options.dos = dos;
        std::vector<Substitution> substituted;
        Bytes file = writeAnsi(page, options, substituted);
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
TEST(RoundTrip, AnsiSequencesStayShort) {
    for (const Page& page : pages()) {
        std::vector<Substitution> substituted;
        Bytes file = writeAnsi(page, {}, substituted);
        for (size_t i = 0; i + 1 < file.size(); ++i) {
            if (file[i] != 0x1B) continue;
            ASSERT_EQ(file[i + 1], '[');
            size_t end = i + 2;
            while (end < file.size() && !(file[end] >= 0x40 && file[end] <= 0x7E)) ++end;
            EXPECT_LE(end - (i + 2) + 1, 14u);
        }
    }
}

TEST(RoundTrip, XBinUsesEachRunTypeAndCompressesOnlyWhenSmaller) {
    Page page = blankPage();
    // Row 0: one pair repeated; row 1: one glyph in many colours; row 2: one colour under many
    // glyphs; row 3: nothing repeats.
    for (int c = 0; c < PageColumns; ++c) {
        page[static_cast<size_t>((1 * 34 + c) * 2 + 1)] = static_cast<uint8_t>(c);
        page[static_cast<size_t>((1 * 34 + c) * 2)] = 0xDB;
        page[static_cast<size_t>((2 * 34 + c) * 2)] = static_cast<uint8_t>('A' + c);
        page[static_cast<size_t>((3 * 34 + c) * 2)] = static_cast<uint8_t>('a' + c);
        page[static_cast<size_t>((3 * 34 + c) * 2 + 1)] = static_cast<uint8_t>(c + 1);
    }
    Bytes file = writeXBin(page, {});
    ASSERT_EQ(file[10] & 4, 4) << "compressed";
    // Walk the rows' runs and collect their types.
    std::set<int> types;
    size_t at = 11;
    for (int row = 0; row < PageRows; ++row) {
        int done = 0;
        while (done < PageColumns) {
            int type = file[at] >> 6, length = (file[at] & 63) + 1;
            types.insert(type);
            at += 1 + (type == 0 ? 2 * length : type == 3 ? 2 : 1 + length);
            done += length;
            ASSERT_LE(done, PageColumns) << "a run crosses the end of row " << row;
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(readXBin(file, {}).page, page);

    Page noise = randomPage(7);
    Bytes raw = writeXBin(noise, {});
    EXPECT_EQ(raw[10] & 4, 0) << "random cells stay raw";
    EXPECT_EQ(raw.size(), 11u + 1224u + 1u + 128u);
}

}  // namespace
