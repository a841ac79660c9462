// The table of formats: what a file name's extension names, and the SAUCE record each writer
// appends, read back from the file it writes.
#include "formats/formats.h"

#include <gtest/gtest.h>

#include "formats_support.h"

namespace {

using namespace formats;

TEST(Formats, ExtensionsNameTheirFormatInAnyCase) {
    struct Case {
        const char* name;
        std::optional<Format> format;
    };
    const Case cases[] = {
        {"art.ans", Format::Ansi},      {"ART.XB", Format::XBin},   {"a.b/page.Bin", Format::Bin},
        {"page.png", Format::Png},      {"page.txt", Format::Text}, {"DEMO.NFO", std::nullopt},
        {"dir.ans/page", std::nullopt}, {"ans", std::nullopt},      {"page.gif", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(formatOfExtension(c.name), c.format) << c.name;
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
        ASSERT_TRUE(split.sauce);
        const Sauce& sauce = *split.sauce;
        EXPECT_EQ(sauce.title, "Maps");
        EXPECT_EQ(sauce.date, "20261225");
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
