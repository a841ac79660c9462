// The XBin reader over the files other tools write and the faults found in the wild, and the
// writer's compression.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// Width and height go out low byte first, and the flags byte is at offset 10, where the
// compression test below looks for it. Nothing compares the size given here with the cells
// appended, which lets a row cut a file short.
Bytes xbinHeader(uint16_t width, uint16_t height, uint8_t fontSize, uint8_t flags) {
    return {'X',
            'B',
            'I',
            'N',
            0x1A,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            fontSize,
            flags};
}

std::vector<ReaderCase> readerCases() {
    Bytes palette;
    // Reds only, rising by 4 in six-bit steps. The palette row uses entries 15 (red 60) and 7 (red
    // 28), which are both closest to dark red, colour 4. As no two entries may share a colour, the
    // stronger red takes 12 and the other gets 4.
    for (int i = 0; i < 16; ++i) palette = palette + Bytes{static_cast<uint8_t>(i * 4), 0, 0};
    // In the SAUCE row FileSize is 11, the header alone. Without splitting off the record first,
    // its 128 bytes and the EOF byte would pass for 64 cells, and the message would not say 0.
    return {
        {"truncated XBin row",
         Format::XBin,
         xbinHeader(34, 18, 16, 4) + Bytes{0xC0 | 63, 'A', 7, 0x00 | 5, 'B'},
         {},
         {},
         "not a complete XBin file"},
        {"truncated raw XBin",
         Format::XBin,
         xbinHeader(34, 18, 16, 0) + Bytes(100, 'x'),
         {},
         {},
         "not a complete XBin file: 50 of its 612 cells"},
        {"XBin with SAUCE and no cells: the record is not read as cells",
         Format::XBin,
         xbinHeader(34, 18, 16, 0) + Bytes{0x1A} + sauceRecord(SauceXBin, 0, 34, 0, 11),
         {},
         {},
         "not a complete XBin file: 0 of its 612 cells"},
        {"XBin header too short",
         Format::XBin,
         bytesOf("XBIN") + Bytes{0x1A, 34, 0},
         {},
         {},
         "not an XBin file: header is 7 bytes, needs 11"},
        {"XBin run across a row end",
         Format::XBin,
         xbinHeader(2, 2, 16, 4) + Bytes{0xC0 | 3, 'R', 0x4E},
         {},
         {{0, 0, 'R', 0x4E}, {1, 1, 'R', 0x4E}, {2, 0, 0x20, 7}}},
        {"XBin font size 0 with a font",
         Format::XBin,
         xbinHeader(1, 1, 0, 2) + Bytes(4096, 0xFF) + Bytes{'F', 0x2F},
         {},
         {{0, 0, 'F', 0x2F}},
         "",
         false,
         0,
         "font"},
        {"XBin palette mapped to VGA",
         Format::XBin,
         xbinHeader(2, 1, 16, 1) + palette + Bytes{'P', 0x0F, 'Q', 0x07},
         {},
         {{0, 0, 'P', 0x0C}, {1, 0, 'Q', 0x04}},
         "",
         false,
         2,
         "palette"},
        {"iCE XBin whose palette makes a bright background dark",
         Format::XBin,
         xbinHeader(1, 1, 16, 9) +
             [] {
                 // With everything else black, entry 9 is the only colour here that needs mapping;
                 // it goes to blue, so the background 9 of the cell 0x90 becomes 1.
                 Bytes palette(48, 0);
                 palette[9 * 3 + 2] = 40;  // entry 9 is nearly VGA blue
                 return palette;
             }() +
             Bytes{'D', 0x90},
         {},
         {{0, 0, 'D', 0x10}},
         "",
         true,
         1,
         "palette"},
        {"iCE XBin",
         Format::XBin,
         xbinHeader(1, 1, 16, 8) + Bytes{'K', 0x9F},
         {},
         {{0, 0, 'K', 0x9F}},
         "",
         true},
    };
}

// The VGA palette as XBin stores it, six bits a channel, with `changes` (entry, r, g, b) made.
Bytes vgaPalette6(const std::vector<std::array<uint8_t, 4>>& changes = {}) {
    Bytes palette;
    for (int i = 0; i < 16; ++i) {
        pc::Rgb c = pc::vgaPalette[i];
        // Eight bits to six: 170 becomes 42, 85 becomes 21 and 255 becomes 63.
        palette = palette + Bytes{static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
                                  static_cast<uint8_t>(c.b >> 2)};
    }
    // The new values must already be six-bit ones, as they are stored without a shift. Three bytes
    // per entry put entry 4 at offset 12.
    for (const auto& [entry, r, g, b] : changes) {
        palette[entry * 3u] = r;
        palette[entry * 3u + 1] = g;
        palette[entry * 3u + 2] = b;
    }
    return palette;
}

// Each palette entry gets a VGA colour of its own, as close as all of them can be together.
TEST(XBin, PaletteEntriesStayDistinct) {
    // Entry 8 is dark grey exactly and keeps colour 8, so entry 0 has to stay black. Its distance
    // is the root of 3 x 48 x 48, about 83, the number the note must give.
    Bytes darkGrey0 = vgaPalette6({{0, 12, 12, 12}});  // (48,48,48): nearer to colour 8 than to black
    // An exact match under another number: the cell 0x14 has foreground 4, now blue, and
    // background 1, now red, and must come back as 0x41.
    Bytes swapped = vgaPalette6({{1, 42, 0, 0}, {4, 0, 0, 42}});  // blue and red trade places
    const ReaderCase cases[] = {
        {"entries 0 and 8 both grey",
         Format::XBin,
         xbinHeader(2, 1, 16, 1) + darkGrey0 + Bytes{'a', 0x08, 'b', 0x70},
         {},
         {{0, 0, 'a', 0x08}, {1, 0, 'b', 0x70}},
         "",
         false,
         2,
         "the farthest 83 away"},
        {"entries 0 and 8 both grey, iCE",
         Format::XBin,
         xbinHeader(2, 1, 16, 9) + darkGrey0 + Bytes{'a', 0x08, 'b', 0x80},
         {},
         {{0, 0, 'a', 0x08}, {1, 0, 'b', 0x80}},
         "",
         true,
         2,
         "the farthest 83 away"},
        {"a palette that reorders the VGA colours",
         Format::XBin,
         xbinHeader(1, 1, 16, 1) + swapped + Bytes{'c', 0x14},
         {},
         {{0, 0, 'c', 0x41}}},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

// A file cut short is read as far as the page needs it.
TEST(XBin, CutShortAfterThePageRows) {
    Bytes twentyRows;
    // 0xC1 repeats one pair twice, which is a whole row of this two-column art in three bytes.
    for (int i = 0; i < 20; ++i) twentyRows = twentyRows + Bytes{0xC1, 'R', 0x1E};
    Bytes rawRows = pageBytes('r', 0x2E);
    // 18 rows of two cells take 72 bytes; the extra one is a glyph without its attribute.
    rawRows.resize(2 * 2 * 18 + 1);
    // The same twenty rows are accepted or refused by where the page starts. From row 0 it needs
    // rows 0 to 17, which are there, and the shortage becomes a note. From row 15 it needs rows
    // past the twentieth, so the file is refused.
    const ReaderCase cases[] = {
        {"compressed, 20 of 30 rows",
         Format::XBin,
         xbinHeader(2, 30, 16, 4) + twentyRows,
         {},
         {{1, 17, 'R', 0x1E}, {2, 17, 0x20, 7}},
         "",
         false,
         0,
         "the cells end after row 20 of 30"},
        {"raw, 18 of 30 rows and half a cell",
         Format::XBin,
         xbinHeader(2, 30, 16, 0) + rawRows,
         {},
         {{1, 17, 'r', 0x2E}},
         "",
         false,
         0,
         "the cells end after row 18 of 30"},
        {"compressed, the page's rows not all there",
         Format::XBin,
         xbinHeader(2, 30, 16, 4) + twentyRows,
         {0, 15, 0},
         {},
         "not a complete XBin file: the compressed cells end in row 21 of 30"},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

TEST(XBin, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

// Shapes four rows so that each run type pays off somewhere, then decodes the run bytes by hand,
// as a round trip alone would not show which types the writer chose.
TEST(XBin, UsesEachRunTypeAndCompressesOnlyWhenSmaller) {
    Page page = blankPage();
    // Row 0: one pair repeated; row 1: one glyph in many colours; row 2: one colour under many
    // glyphs; row 3: nothing repeats.
    for (int c = 0; c < PageColumns; ++c) {
        // A cell's glyph is at (row * 34 + column) * 2 and its attribute one byte later.
        page[static_cast<size_t>((1 * 34 + c) * 2 + 1)] = static_cast<uint8_t>(c);
        page[static_cast<size_t>((1 * 34 + c) * 2)] = 0xDB;
        page[static_cast<size_t>((2 * 34 + c) * 2)] = static_cast<uint8_t>('A' + c);
        page[static_cast<size_t>((3 * 34 + c) * 2)] = static_cast<uint8_t>('a' + c);
        page[static_cast<size_t>((3 * 34 + c) * 2 + 1)] = static_cast<uint8_t>(c + 1);
    }
    Bytes file = writeXBin(page, {});
    // Asserted because the walk below would take raw cells for run bytes.
    ASSERT_EQ(file[10] & 4, 4) << "compressed";
    // Walk the rows' runs and collect their types.
    std::set<int> types;
    // The first run follows the 11-byte header directly; a palette or font written in between
    // would have to be skipped here.
    size_t at = 11;
    for (int row = 0; row < PageRows; ++row) {
        int done = 0;
        while (done < PageColumns) {
            // The top two bits are the type and the low six the length less one, so 0xE1 is type 3
            // over 34 cells.
            int type = file[at] >> 6, length = (file[at] & 63) + 1;
            types.insert(type);
            // Type 0 stores whole pairs, type 3 a single pair, and types 1 and 2 one shared byte
            // and a byte per cell. For 34 cells that is 69, 3 or 36 bytes with the run byte.
            at += 1 + (type == 0 ? 2 * length : type == 3 ? 2 : 1 + length);
            done += length;
            // The reader accepts a run that crosses a row end, but the writer must not produce
            // one.
            ASSERT_LE(done, PageColumns) << "a run crosses the end of row " << row;
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(readXBin(file, {}).page, page);

    Page noise = randomPage(7);
    Bytes raw = writeXBin(noise, {});
    EXPECT_EQ(raw[10] & 4, 0) << "random cells stay raw";
    // Header, raw cells, EOF byte and SAUCE record, 1364 bytes: the default options add a record
    // but no comment block.
    EXPECT_EQ(raw.size(), 11u + 1224u + 1u + 128u);
}

}  // namespace
