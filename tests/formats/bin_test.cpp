// The BIN reader over the files other tools write, and the title file read as a page.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// Lists byte inputs for the BIN and title-file readers with the cells, notes or error expected of
// each, and hands them one by one to expectRead. The inputs cover a width that has to be guessed,
// an odd byte at the end, a SAUCE font name, a --width that is ignored and a file shorter than a
// page's 1224 bytes.
std::vector<ReaderCase> readerCases() {
    Bytes sub = {0x1A};
    Bytes screen4000(4000, 0x20);
    // The 4000 bytes are 80 x 25 cells of two bytes. Offset 160 starts row 1 only if a row is 80
    // cells wide, so Q at column 0, row 1 confirms the width.
    screen4000[160] = 'Q';
    screen4000[161] = 0x1F;
    return {
        {"BIN 80 x 25 without SAUCE", Format::Bin, screen4000, {}, {{0, 1, 'Q', 0x1F}}, "", false, 0, "", 80},
        {"bare title page BIN",
         Format::Bin,
         pageBytes('t', 0x71),
         {},
         {{33, 17, 't', 0x71}},
         "",
         false,
         0,
         "",
         34},
        {"BIN odd byte at the end",
         Format::Bin,
         Bytes{'a', 7, 'b'},
         {},
         {{0, 0, 'a', 7}, {1, 0, 0x20, 7}},
         "",
         false,
         0,
         "odd byte"},
        {"BIN SAUCE naming another font",
         Format::Bin,
         pageBytes('f', 7) + sub + sauceRecord(SauceBinaryText, 17, 0, 0, 1224, 0, "", "Amiga Topaz 2+"),
         {},
         {{0, 0, 'f', 7}},
         "",
         false,
         0,
         "the font Amiga Topaz 2+"},
        {"title file with --width: 34 columns all the same",
         Format::TitlePage,
         pageBytes('w', 7),
         {0, 0, 10},
         {{33, 0, 'w', 7}},
         "",
         false,
         0,
         "--width (a title page is 34 columns)",
         34},
        {"title file too short",
         Format::TitlePage,
         Bytes(1000, 0),
         {},
         {},
         "not a title file: 1000 bytes, needs at least 1224"},
    };
}

TEST(Bin, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

}  // namespace
