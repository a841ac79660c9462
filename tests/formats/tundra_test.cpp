// The TND reader: its records, 24-bit colours as the nearest VGA colour, rows of 80.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// Puts the 9-byte header before the records. This is why the SAUCE row claims a FileSize of 13: 9
// bytes and four glyphs.
Bytes tundra(const Bytes& records) { return bytesOf("\x18TUNDRA24") + records; }

std::vector<ReaderCase> readerCases() {
    // A colour takes four bytes, an unused one and then red, green, blue. The odd one, (100, 0,
    // 0), is 70 from dark red and 100 from black, so it becomes colour 4.
    Bytes red = {0, 0xAA, 0, 0}, blue = {0, 0, 0, 0xAA}, brightBlue = {0, 0x55, 0x55, 0xFF},
          odd = {0, 100, 0, 0};
    // Record 02 sets the foreground, 04 the background and 06 both, in that order, and a plain
    // glyph keeps what was set. So b is red on blue, 0x14, and p repeats it. The 01 after 06 is
    // that record's glyph, not the start of a position record.
    Bytes colours =
        Bytes{0x02, 'r'} + red + Bytes{0x04, 'b'} + blue + Bytes{'p', 0x06, 0x01} + red + brightBlue;
    // Row before column, high byte first: m lands in column 5 of row 2.
    Bytes moved = Bytes{0x01, 0, 0, 0, 2, 0, 0, 0, 5, 'm'};
    Bytes wrap(81, 'w');
    Bytes sub = {0x1A};
    return {
        {"TND colour records, and a glyph 01h inside one",
         Format::Tundra,
         tundra(colours),
         {},
         {{0, 0, 'r', 0x04}, {1, 0, 'b', 0x14}, {2, 0, 'p', 0x14}, {3, 0, 0x01, 0x94}},
         "",
         true,
         0,
         "",
         80},
        {"TND starts black on black",
         Format::Tundra,
         tundra({'k'}),
         {},
         {{0, 0, 'k', 0x00}},
         "",
         true,
         0,
         ""},
        {"TND position record", Format::Tundra, tundra(moved), {}, {{5, 2, 'm', 0x00}}, "", true},
        {"TND rows of 80",
         Format::Tundra,
         tundra(wrap),
         {},
         {{0, 1, 'w', 0x00}, {1, 1, 0x20, 0x07}},
         "",
         true},
        {"TND rows of SAUCE's width",
         Format::Tundra,
         tundra(Bytes(4, 'w')) + sub + sauceRecord(SauceCharacter, 8, 3, 0, 13),
         {},
         {{2, 0, 'w', 0x00}, {0, 1, 'w', 0x00}},
         "",
         true,
         0,
         "",
         3},
        {"TND colour beyond the 16",
         Format::Tundra,
         tundra(Bytes{0x02, 'o'} + odd),
         {},
         {{0, 0, 'o', 0x04}},
         "",
         true,
         1},
        {"TND record cut short",
         Format::Tundra,
         tundra({'a', 0x06, 'x', 0}),
         {},
         {{0, 0, 'a', 0x00}, {1, 0, 0x20, 0x07}},
         "",
         true,
         0,
         "a record cut short"},
        {"TND of another kind", Format::Tundra, bytesOf("\x18TUNDRA23"), {}, {}, "not a TND file"},
    };
}

TEST(Tundra, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

}  // namespace
