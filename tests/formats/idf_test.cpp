// The IDF reader: the width from the header, runs, and the font and palette at the file's end.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// Builds IDF files in memory and passes each to expectRead, which reads it from memory and from
// disk and wants the same result. Damage is judged by place: a run cut short keeps the cells
// before it and leaves a note, while a wrong version or missing font refuses the file.
std::vector<ReaderCase> readerCases() {
    // 01 00 opens a run, then come a low-byte-first count and the cell. At width 4 the five x fill
    // columns 1 to 3 of row 0 and 0 to 1 of row 1, so b lands at 2,1.
    Bytes run = {'a', 0x1F, 0x01, 0x00, 5, 0, 'x', 0xC4, 'b', 0x07};  // a, five x, b
    Bytes big = {0x01, 0x00, 0xFF, 0xFF, '#', 0x0A};                  // 65535 cells
    Bytes sub = {0x1A};
    return {
        {"IDF runs wrap at the header's width",
         Format::Idf,
         idfFile(4, run),
         {},
         {{0, 0, 'a', 0x1F},
          {1, 0, 'x', 0xC4},
          {3, 0, 'x', 0xC4},
          {0, 1, 'x', 0xC4},
          {1, 1, 'x', 0xC4},
          {2, 1, 'b', 0x07}},
         "",
         true,
         0,
         "a font",
         4},
        {"IDF run of 65535 cells",
         Format::Idf,
         idfFile(80, big),
         {},
         {{0, 0, '#', 0x0A}, {33, 17, '#', 0x0A}},
         "",
         true,
         0,
         "a font",
         80},
        {"IDF with SAUCE: font and palette before the record",
         Format::Idf,
         idfFile(2, {'Q', 0x70}) + sub + sauceRecord(0, 0, 0, 0, 0),
         {},
         {{0, 0, 'Q', 0x70}},
         "",
         true,
         0,
         "a font"},
        {"IDF run cut short",
         Format::Idf,
         idfFile(2, {'Q', 0x70, 0x01, 0x00, 3}),
         {},
         {{0, 0, 'Q', 0x70}},
         "",
         true,
         0,
         "a run cut short"},
        {"IDF of another version",
         Format::Idf,
         Bytes{0x04, '1', '.', '3', 0, 0, 0, 0, 1, 0, 0, 0},
         {},
         {},
         "not an IDF file"},
        {"IDF without its font",
         Format::Idf,
         Bytes{0x04, '1', '.', '4', 0, 0, 0, 0, 1, 0, 0, 0, 'A', 7},
         {},
         {},
         "not a complete IDF file"},
    };
}

// A fatal failure inside expectRead returns only from that call, so later cases still run.
TEST(Idf, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

}  // namespace
