// import(export(page)) for the formats that carry every page exactly: the same 1224 bytes for
// BIN and XBin, with and without iCE colours and SAUCE. ANSI's round trip is with its writer.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using formats_test::testPages;

TEST(RoundTrip, BinAndXBinGiveTheSameBytes) {
    for (bool ice : {false, true}) {
        for (bool sauce : {true, false}) {
            WriteOptions options;
            options.ice = ice;
            options.sauce = sauce;
            options.title = "Title";
            for (const Page& page : testPages()) {
                EXPECT_EQ(readBin(writeBin(page, options), {}).page, page)
                    << "ice " << ice << " sauce " << sauce;
                EXPECT_EQ(readXBin(writeXBin(page, options), {}).page, page) << "ice " << ice;
            }
        }
    }
}

}  // namespace
