// The page drawn into the top left of an 80 x 25 frame, exactly as the window draws the
// screen, and cut out of the picture. Without libpng, so that the web page draws it too.
#include <cmath>

#include "formats/png.h"

namespace formats {

Picture pagePicture(const Page& page, const pc::VgaFont& font, const PngOptions& options) {
    pc::Frame frame{};
    for (int i = 0; i < pc::ScreenColumns * pc::ScreenRows; ++i)
        frame.cells[i] = BlankAttribute << 8 | BlankGlyph;
    for (int row = 0; row < PageRows; ++row) {
        for (int column = 0; column < PageColumns; ++column) {
            size_t at = static_cast<size_t>((row * PageColumns + column) * 2);
            frame.cells[row * pc::ScreenColumns + column] =
                static_cast<uint16_t>(page[at + 1] << 8 | page[at]);
        }
    }
    frame.cursorRow = pc::ScreenRows;  // off the screen: no cursor
    int screenWidth = pc::pixelWidth(options.dots);
    std::vector<uint32_t> screen(static_cast<size_t>(screenWidth) * pc::PixelHeight);
    pc::renderFrame(frame, font, options.dots, {true, false}, screen.data(), screenWidth,
                    options.ice ? pc::BlinkBit::BrightBackground : pc::BlinkBit::Blinks);

    int width = PageColumns * options.dots, height = PageRows * pc::GlyphRows;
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

}  // namespace formats
