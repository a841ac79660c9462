// The table of formats: what a file name's extension names, and the SAUCE record each writer
// appends, read back from the file it writes.
#include "formats/formats.h"

#include <gtest/gtest.h>

#include "formats_support.h"

namespace {

using namespace formats;

// Checks the formats library against tables of rows: file names to formats, a file's bytes to its
// format, and a page through each listed writer to the SAUCE fields it should carry. The first two
// loop with EXPECT, so one bad row is reported by name and the rest still run. The last takes the
// writer from formatInfo and parses its output with splitSauce, so writer and parser must agree.
TEST(Formats, ExtensionsNameTheirFormatInAnyCase) {
    struct Case {
        const char* name;
        std::optional<Format> format;
    };
    // A dot in a folder's name names no format, and neither does a bare "ans" without a dot.
    const Case cases[] = {
        {"art.ans", Format::Ansi},      {"ART.XB", Format::XBin},     {"a.b/page.Bin", Format::Bin},
        {"page.png", Format::Png},      {"page.txt", Format::Text},   {"DEMO.NFO", Format::TitlePage},
        {"dir.ans/page", std::nullopt}, {"ans", std::nullopt},        {"page.gif", std::nullopt},
        {"FILE_ID.DIZ", Format::Ansi},  {"art.asc", Format::Ansi},    {"art.adf", Format::Adf},
        {"art.idf", Format::Idf},       {"art.PCB", Format::PcBoard}, {"art.tnd", Format::Tundra},
    };
    for (const Case& c : cases) EXPECT_EQ(formatOfExtension(c.name), c.format) << c.name;
}

TEST(Formats, ContentSaysTheFormatOfStandardInput) {
    using formats_test::bytesOf;
    using formats_test::sauceRecord;
    using formats_test::operator+;
    struct Case {
        const char* name;
        Bytes file;
        Format format;
    };
    // The SAUCE rows hold filler bytes with no signature, so the record has to decide. "PCBoard
    // codes" also holds an ANSI escape, and @X must win over it. "1.4" is a separate literal
    // because \x04 would otherwise take the 1 as another hex digit.
    const Case cases[] = {
        {"XBin signature", bytesOf("XBIN\x1a") + Bytes(20, 0), Format::XBin},
        {"PNG signature", bytesOf("\x89PNG\r\n"), Format::Png},
        {"BIN by SAUCE", Bytes(160, 0x01) + Bytes{0x1A} + sauceRecord(5, 40, 0, 0, 160), Format::Bin},
        {"ANSI by SAUCE", Bytes(10, 0x02) + Bytes{0x1A} + sauceRecord(1, 1, 80, 0, 10), Format::Ansi},
        {"ASCII by SAUCE", Bytes(10, 0x02) + Bytes{0x1A} + sauceRecord(1, 0, 80, 0, 10), Format::Ansi},
        {"TND signature", bytesOf("\x18TUNDRA24\x02"), Format::Tundra},
        {"IDF signature",
         bytesOf("\x04"
                 "1.4") +
             Bytes(8, 0),
         Format::Idf},
        {"PCBoard by SAUCE", Bytes(10, 0x02) + Bytes{0x1A} + sauceRecord(1, 4, 80, 0, 10), Format::PcBoard},
        {"TND by SAUCE", Bytes(10, 0x02) + Bytes{0x1A} + sauceRecord(1, 8, 80, 0, 10), Format::Tundra},
        {"PCBoard codes", bytesOf("Hi @X1Fthere\x1b[0m"), Format::PcBoard},
        {"text with escapes", bytesOf("\x1b[1;31mHello\r\n\tthere\x1a"), Format::Ansi},
        {"bytes that are not text", Bytes(1224, 0x07), Format::TitlePage},
    };
    for (const Case& c : cases) EXPECT_EQ(formatOfContent(c.file), c.format) << c.name;
}

TEST(Formats, EachWriterAppendsTheSauceItsRulesAsk) {
    struct Case {
        Format format;
        AnsiLayout layout;
        uint8_t dataType, fileType;
        uint16_t width;
        uint8_t flags;  // with iCE asked
        const char* font;
    };
    // One page gives width 34 as a canvas but 80 as a screen. BIN's file type is half its width,
    // so 34 columns give 17. XBin expects no flags or font even with iCE asked.
    const Case cases[] = {
        {Format::Ansi, AnsiLayout::Canvas, 1, 1, 34, 0x0D, "IBM VGA"},
        {Format::Ansi, AnsiLayout::Screen, 1, 1, 80, 0x0D, "IBM VGA"},
        {Format::Bin, AnsiLayout::Canvas, 5, 17, 34, 0x0D, "IBM VGA"},
        {Format::XBin, AnsiLayout::Canvas, 6, 0, 34, 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatInfo(c.format).name);
        WriteOptions options;
        options.ice = true;
        options.layout = c.layout;
        options.title = "Maps";
        options.date = "20261225";
        Bytes file = formatInfo(c.format).write(formats_test::randomPage(3), options);
        SauceSplit split = splitSauce(file.data(), file.size());
        // Must stop the test here, since the next line dereferences the record.
        ASSERT_TRUE(split.sauce);
        const Sauce& sauce = *split.sauce;
        EXPECT_EQ(sauce.title, "Maps");
        EXPECT_EQ(sauce.date, "20261225");
        // The size recorded by the writer must match where splitSauce ends the data, so it can't
        // include the SAUCE record.
        EXPECT_EQ(sauce.fileSize, split.dataLength);
        EXPECT_EQ(sauce.dataType, c.dataType);
        EXPECT_EQ(sauce.fileType, c.fileType);
        EXPECT_EQ(sauce.tinfo[0], c.width);
        EXPECT_EQ(sauce.tinfo[1], 18);
        EXPECT_EQ(sauce.flags, c.flags);
        EXPECT_EQ(sauce.font, c.font);
    }
}

}  // namespace
