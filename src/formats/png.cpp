// PNG of the page, through libpng's simplified API:
//   the page drawn into the top left of an 80 x 25 frame exactly as the window draws the screen,
//   and cut out: 34 x 18 cells of 9 (or 8) x 16 dots, each dot `scale` pixels square, lines
//   repeated for 4:3
//   8-bit palette indices into the 16 VGA colours, a 17th transparent when asked
// A sheet is such pages in a grid, a gap around each, with a row of the VGA font under each.
#include "formats/png.h"

#include <png.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>

#include "text/vgafont.h"

namespace formats {

namespace {

// Cells (glyph, attribute pairs, `columns` x `rows` of at most a screen) drawn into the top left
// of an 80 x 25 frame exactly as the window draws the screen, and cut out.
Picture cellsPicture(const uint8_t* cells, int columns, int rows, const pc::VgaFont& font,
                     const PngOptions& options, bool ice) {
    pc::Frame frame{};
    for (int i = 0; i < pc::ScreenColumns * pc::ScreenRows; ++i)
        frame.cells[i] = BlankAttribute << 8 | BlankGlyph;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            size_t at = static_cast<size_t>((row * columns + column) * 2);
            frame.cells[row * pc::ScreenColumns + column] =
                static_cast<uint16_t>(cells[at + 1] << 8 | cells[at]);
        }
    }
    frame.cursorRow = pc::ScreenRows;  // off the screen: no cursor
    int screenWidth = pc::pixelWidth(options.dots);
    std::vector<uint32_t> screen(static_cast<size_t>(screenWidth) * pc::PixelHeight);
    pc::renderFrame(frame, font, options.dots, {true, false}, screen.data(), screenWidth,
                    ice ? pc::BlinkBit::BrightBackground : pc::BlinkBit::Blinks);

    int width = columns * options.dots, height = rows * pc::GlyphRows;
    Picture picture;
    picture.width = width * options.scale;
    // 4:3 for the whole screen, as the window stretches it: 720 x 540 or 640 x 480 for 400 lines.
    int stretchedHeight =
        options.aspect ? static_cast<int>(
                             std::lround(static_cast<double>(height) * screenWidth * 3 / 4 / pc::PixelHeight))
                       : height;
    picture.height = stretchedHeight * options.scale;
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    uint32_t black = pc::vgaArgb(0);
    for (int y = 0; y < picture.height; ++y) {
        int sourceY = static_cast<int>(static_cast<int64_t>(y) * height / picture.height);
        for (int x = 0; x < picture.width; ++x) {
            uint32_t pixel = screen[static_cast<size_t>(sourceY * screenWidth + x / options.scale)];
            if (options.transparent && pixel == black) pixel = 0;
            picture.pixels[static_cast<size_t>(y * picture.width + x)] = pixel;
        }
    }
    return picture;
}

void paste(const Picture& part, int left, int top, Picture& into) {
    for (int y = 0; y < part.height; ++y) {
        std::copy_n(&part.pixels[static_cast<size_t>(y * part.width)], part.width,
                    &into.pixels[static_cast<size_t>((top + y) * into.width + left)]);
    }
}

// The VGA font, rasterised once a run. A run's only page needs only its own glyphs (`used`),
// which is most of the time a one-page export takes; a font of all the glyphs serves every
// page after it.
const pc::VgaFont* vgaFont(int dots, const std::bitset<256>* used, std::string* error) {
    static std::optional<pc::VgaFont> font;
    static int fontDots = 0;
    static bool fontWhole = false;
    if (font && fontDots == dots && fontWhole) return &*font;
    font.emplace();
    if (!text::loadVgaFont(text::vgaFontPath(dots), &*font, error, used)) {
        font.reset();
        return nullptr;
    }
    fontDots = dots;
    fontWhole = used == nullptr;
    return &*font;
}

bool encoded(const Picture& picture, Bytes* png, std::string* error) {
    *png = writePng(picture);
    if (png->empty()) *error = "the PNG cannot be made";
    return !png->empty();
}

}  // namespace

Picture pagePicture(const Page& page, const pc::VgaFont& font, const PngOptions& options, bool ice) {
    return cellsPicture(page.data(), PageColumns, PageRows, font, options, ice);
}

Picture sheetPicture(const std::vector<SheetPage>& pages, int columns, const pc::VgaFont& font,
                     const PngOptions& options) {
    int gap = SheetGap * options.scale;
    int rows = (static_cast<int>(pages.size()) + columns - 1) / columns;
    Picture sheet;
    for (size_t i = 0; i < pages.size(); ++i) {
        Picture page = pagePicture(pages[i].page, font, options, pages[i].ice);
        // The label centred under the page, cut to the page's width.
        uint8_t label[PageColumns * 2];
        std::string text = pages[i].label.substr(0, PageColumns);
        int start = (PageColumns - static_cast<int>(text.size())) / 2;
        for (int c = 0; c < PageColumns; ++c) {
            int at = c - start;
            label[2 * c] = at >= 0 && at < static_cast<int>(text.size())
                               ? static_cast<uint8_t>(text[static_cast<size_t>(at)])
                               : BlankGlyph;
            label[2 * c + 1] = BlankAttribute;
        }
        Picture name = cellsPicture(label, PageColumns, 1, font, options, false);
        if (i == 0) {
            sheet.width = columns * page.width + (columns + 1) * gap;
            sheet.height = rows * (page.height + name.height) + (rows + 1) * gap;
            sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height),
                                options.transparent ? 0 : pc::vgaArgb(0));
        }
        int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        int left = gap + column * (page.width + gap), top = gap + row * (page.height + name.height + gap);
        paste(page, left, top, sheet);
        paste(name, left, top + page.height, sheet);
    }
    return sheet;
}

Bytes writePng(const Picture& picture) {
    // The picture holds palette colours only, so it is written as palette indices.
    uint8_t colourMap[17 * 4];
    for (int i = 0; i < 16; ++i) {
        uint32_t argb = pc::vgaArgb(i);
        colourMap[i * 4] = static_cast<uint8_t>(argb >> 16);
        colourMap[i * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        colourMap[i * 4 + 2] = static_cast<uint8_t>(argb);
        colourMap[i * 4 + 3] = 255;
    }
    // Entry 16: the transparent colour.
    colourMap[64] = colourMap[65] = colourMap[66] = colourMap[67] = 0;
    bool transparent = false;
    std::vector<uint8_t> indices(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint32_t pixel = picture.pixels[i];
        int index = 16;
        if (pixel != 0) {
            for (index = 0; index < 16 && pc::vgaArgb(index) != pixel; ++index) {
            }
            if (index == 16) return {};  // not a palette colour: nothing here draws one
        } else {
            transparent = true;
        }
        indices[i] = static_cast<uint8_t>(index);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = transparent ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = transparent ? 17 : 16;
    // RGB colour maps are read three bytes an entry.
    uint8_t rgbMap[16 * 3];
    for (int i = 0; i < 16; ++i) {
        rgbMap[i * 3] = colourMap[i * 4];
        rgbMap[i * 3 + 1] = colourMap[i * 4 + 1];
        rgbMap[i * 3 + 2] = colourMap[i * 4 + 2];
    }
    const void* map = transparent ? static_cast<const void*>(colourMap) : static_cast<const void*>(rgbMap);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), picture.width, map)) return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), picture.width, map))
        return {};
    out.resize(size);
    return out;
}

bool pagePng(const Page& page, const WriteOptions& options, Bytes* png, std::string* error) {
    std::bitset<256> used;
    for (int i = 0; i < PageBytes; i += 2) used.set(page[static_cast<size_t>(i)]);
    const pc::VgaFont* font = vgaFont(options.png.dots, options.onePage ? &used : nullptr, error);
    return font && encoded(pagePicture(page, *font, options.png, options.ice), png, error);
}

bool sheetPng(const std::vector<SheetPage>& pages, int columns, const WriteOptions& options, Bytes* png,
              std::string* error) {
    const pc::VgaFont* font = vgaFont(options.png.dots, nullptr, error);
    return font && encoded(sheetPicture(pages, columns, *font, options.png), png, error);
}

}  // namespace formats
