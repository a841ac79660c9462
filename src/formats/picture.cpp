// The page's picture: drawn into the top left of an 80 x 25 frame exactly as the window draws
// the screen, and cut out: 34 x 18 cells of 9 (or 8) x 16 dots, each dot `scale` pixels square,
// lines repeated for 4:3. A sheet is such pages in a grid, a gap around each, with a row of the
// VGA font under each. Without libpng, so that the web page draws the picture too.
#include <algorithm>
#include <cmath>

#include "formats/png.h"

namespace formats {

namespace {

// The height in pixels of `rows` rows of cells: 4:3 for the whole screen, as the window
// stretches it (720 x 540 or 640 x 480 for 400 lines).
int rowsHeight(int rows, const PngOptions& options) {
    int height = rows * pc::GlyphRows;
    if (options.aspect)
        height = static_cast<int>(std::lround(static_cast<double>(height) * pc::pixelWidth(options.dots) * 3 /
                                              4 / pc::PixelHeight));
    return height * options.scale;
}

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

    int height = rows * pc::GlyphRows;
    Picture picture;
    picture.width = columns * options.dots * options.scale;
    picture.height = rowsHeight(rows, options);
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

// The name under a page, with a blank cell each side so that neighbours' names stay apart; a
// longer one keeps its start and its end (where names of one collection differ) around "...".
std::string sheetLabel(const std::string& name) {
    constexpr size_t room = PageColumns - 2, start = (room - 3) / 2;
    if (name.size() <= room) return name;
    return name.substr(0, start) + "..." + name.substr(name.size() - (room - 3 - start));
}

void paste(const Picture& part, int left, int top, Picture& into) {
    for (int y = 0; y < part.height; ++y) {
        std::copy_n(&part.pixels[static_cast<size_t>(y * part.width)], part.width,
                    &into.pixels[static_cast<size_t>((top + y) * into.width + left)]);
    }
}

}  // namespace

Picture pagePicture(const Page& page, const pc::VgaFont& font, const PngOptions& options, bool ice) {
    return cellsPicture(page.data(), PageColumns, PageRows, font, options, ice);
}

SheetSize sheetSize(int count, int columns, const PngOptions& options) {
    int64_t gap = SheetGap * options.scale, rows = (count + columns - 1) / columns;
    int64_t pageWidth = PageColumns * options.dots * options.scale,
            pageHeight = rowsHeight(PageRows, options) + rowsHeight(1, options);
    return {columns * pageWidth + (columns + 1) * gap, rows * pageHeight + (rows + 1) * gap};
}

Picture sheetPicture(const std::vector<SheetPage>& pages, int columns, const pc::VgaFont& font,
                     const PngOptions& options) {
    int gap = SheetGap * options.scale;
    SheetSize size = sheetSize(static_cast<int>(pages.size()), columns, options);
    Picture sheet;
    for (size_t i = 0; i < pages.size(); ++i) {
        Picture page = pagePicture(pages[i].page, font, options, pages[i].ice);
        // The label centred under the page.
        uint8_t label[PageColumns * 2];
        std::string text = sheetLabel(pages[i].label);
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
            sheet.width = static_cast<int>(size.width);
            sheet.height = static_cast<int>(size.height);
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

}  // namespace formats
