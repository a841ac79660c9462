// The ADF reader: 80 columns after the palette and the font, backgrounds of 16 colours, the
// file's own palette mapped one to one and its font noted.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

std::vector<ReaderCase> readerCases() {
    Bytes cells(2 * 81 + 2, 0);
    cells[0] = 'A';
    cells[1] = 0x9E;  // yellow on bright blue: no blink in ADF
    cells[2 * 81] = 'B';
    cells[2 * 81 + 1] = 0x4F;
    Bytes dim = adfFile(cells);
    dim[1 + 3 * 1 + 2] = 30;  // entry 1 (blue) darker: still the one blue
    Bytes sub = {0x1A};
    return {
        {"ADF 80 columns, bright backgrounds as iCE colours",
         Format::Adf,
         adfFile(cells),
         {},
         {{0, 0, 'A', 0x9E}, {1, 1, 'B', 0x4F}, {2, 0, 0x00, 0x00}},
         "",
         true,
         0,
         "a font",
         80},
        {"ADF palette not the VGA's", Format::Adf, dim, {}, {{0, 0, 'A', 0x9E}}, "", true, 0, "a palette"},
        {"ADF with SAUCE: the cells end at the record",
         Format::Adf,
         adfFile({'Q', 0x07}) + sub + sauceRecord(0, 0, 0, 0, 4291),
         {},
         {{0, 0, 'Q', 0x07}, {1, 0, 0x20, 0x07}},
         "",
         true,
         0,
         "a font"},
        {"ADF with SAUCE and no cells: the record is not drawn",
         Format::Adf,
         adfFile({}) + sub + sauceRecord(0, 0, 0, 0, 4289),
         {},
         {{0, 0, 0x20, 0x07}, {1, 0, 0x20, 0x07}},
         "",
         true,
         0,
         "a font"},
        {"ADF --width",
         Format::Adf,
         adfFile({'Q', 0x07}),
         {0, 0, 40},
         {{0, 0, 'Q', 0x07}},
         "",
         true,
         0,
         "--width"},
        {"ADF shorter than its font", Format::Adf, Bytes(4000, 0), {}, {}, "not an ADF file: 4000 bytes"},
    };
}

TEST(Adf, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

}  // namespace
