// The PNG export: sizes for each option, the picture decoded back from the file, colour 0 left
// transparent, and bit 7 as blink or as a bright background. The window comparison is in the
// window host's tests, where the real font is at hand.
#include "formats/png.h"

#include <gtest/gtest.h>

#include "formats_support.h"

namespace {

using namespace formats;
using formats_test::decode;

// A font whose every glyph is a solid 8 x 16 block but for glyph 20h, which is empty.
pc::VgaFont blockFont() {
    pc::VgaFont font;
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int line = 0; line < pc::GlyphRows; ++line) font.rows[glyph][line] = glyph == 0x20 ? 0 : 0xFF;
    }
    return font;
}

TEST(Png, SizeFollowsDotsScaleAndAspect) {
    struct Size {
        PngOptions options;
        int width, height;
    };
    const Size sizes[] = {
        {{9, 1, false, false}, 306, 288}, {{8, 1, false, false}, 272, 288}, {{9, 3, false, false}, 918, 864},
        {{9, 1, true, false}, 306, 389},  {{8, 2, true, false}, 544, 692},
    };
    Page page = formats_test::randomPage(1);
    for (const Size& size : sizes) {
        Picture picture = pagePicture(page, blockFont(), size.options, false);
        EXPECT_EQ(picture.width, size.width);
        EXPECT_EQ(picture.height, size.height);
        Picture back = decode(writePng(picture));
        EXPECT_EQ(back.width, picture.width);
        EXPECT_EQ(back.pixels, picture.pixels) << size.width << " x " << size.height;
    }
}

TEST(Png, ScaleRepeatsEachPixelAndAspectRepeatsLines) {
    Page page = formats_test::randomPage(2);
    Picture one = pagePicture(page, blockFont(), {9, 1, false, false}, false);
    Picture three = pagePicture(page, blockFont(), {9, 3, false, false}, false);
    for (int y = 0; y < three.height; y += 7) {
        for (int x = 0; x < three.width; x += 5) {
            ASSERT_EQ(three.pixels[static_cast<size_t>(y * three.width + x)],
                      one.pixels[static_cast<size_t>(y / 3 * one.width + x / 3)]);
        }
    }
    Picture stretched = pagePicture(page, blockFont(), {9, 1, true, false}, false);
    // The last line of a stretched row still belongs to that row.
    EXPECT_EQ(stretched.pixels[static_cast<size_t>(stretched.height - 1) * 306], one.pixels[287 * 306]);
}

TEST(Png, ColourZeroTransparentAndBlinkBit) {
    Page page = blankPage();
    page[0] = 0x20;
    page[1] = 0x00;  // black space
    page[2] = 'X';
    page[3] = 0x9E;  // yellow on blue, blinking
    PngOptions transparent{9, 1, false, true};
    Picture picture = decode(writePng(pagePicture(page, blockFont(), transparent, false)));
    EXPECT_EQ(picture.pixels[0], 0u) << "colour 0 is transparent";
    EXPECT_EQ(picture.pixels[9], pc::vgaArgb(14)) << "a blinking glyph in the phase that shows it";
    Picture ice = pagePicture(page, {}, {9, 1, false, false}, true);
    EXPECT_EQ(ice.pixels[9], pc::vgaArgb(9)) << "bit 7 as a bright background";
    EXPECT_EQ(ice.pixels[0], pc::vgaArgb(0));
}

// A name longer than the page is wide keeps its start and its end, so that names that differ
// only there stay apart, with a blank cell each side between neighbours.
TEST(Sheet, LongNamesKeepTheirStartAndEnd) {
    pc::VgaFont font;  // each glyph's lines are its own code: no two glyphs look alike
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int line = 0; line < pc::GlyphRows; ++line) font.rows[glyph][line] = static_cast<uint8_t>(glyph);
    }
    struct Label {
        std::string name, shown;
    };
    const Label labels[] = {
        {"collection of the year 2024, part 1.NFO", "collection of ...024, part 1.NFO"},
        {"collection of the year 2024, part 2.NFO", "collection of ...024, part 2.NFO"},
        {std::string(32, 'n'), std::string(32, 'n')},
        {std::string(33, 'm'), std::string(14, 'm') + "..." + std::string(15, 'm')},
    };
    std::vector<SheetPage> pages;
    for (const Label& label : labels) pages.push_back({blankPage(), label.name, false});
    PngOptions options{9, 1, false, false};
    Picture sheet = sheetPicture(pages, 4, font, options);
    for (size_t i = 0; i < std::size(labels); ++i) {
        SCOPED_TRACE(labels[i].name);
        Page expected = blankPage();
        size_t start = (PageColumns - labels[i].shown.size()) / 2;
        for (size_t c = 0; c < labels[i].shown.size(); ++c)
            expected[(start + c) * 2] = static_cast<uint8_t>(labels[i].shown[c]);
        Picture row = pagePicture(expected, font, options, false);
        int left = SheetGap + static_cast<int>(i) * (row.width + SheetGap), top = SheetGap + row.height;
        for (int y = 0; y < pc::GlyphRows; ++y) {
            for (int x = 0; x < row.width; ++x) {
                ASSERT_EQ(sheet.pixels[static_cast<size_t>((top + y) * sheet.width + left + x)],
                          row.pixels[static_cast<size_t>(y * row.width + x)])
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
