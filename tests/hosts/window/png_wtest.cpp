// The exported PNG is the window's picture of the same page, pixel for pixel: tpedit export
// beside the window host showing the page in its edit area, on SDL's dummy video driver.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/state.h"
#include "hosts/window/window_host.h"
#include "window_support.h"

namespace {

// The PNG's pixels as 0xAARRGGBB; empty when it cannot be read.
std::vector<uint32_t> readPng(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_BGRA;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    return pixels;
}

TEST(PngExport, EqualsTheWindowPictureOfThePage) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int dots : {9, 8}) {
        SCOPED_TRACE(std::to_string(dots) + " dots");
        windowtest::SampleFolder folder;
        std::string command = std::string(TPEDIT_BINARY_DIR) + "/tpedit export DEMO page.png --dots " +
                              std::to_string(dots);
        ASSERT_EQ(system(command.c_str()), 0);
        int pngWidth = 0, pngHeight = 0;
        std::vector<uint32_t> png = readPng(folder.path("page.png"), &pngWidth, &pngHeight);
        ASSERT_EQ(pngWidth, 34 * dots);
        ASSERT_EQ(pngHeight, 18 * 16);
        ASSERT_EQ(png.size(), static_cast<size_t>(pngWidth * pngHeight));

        window::WindowHost host({dots, false});
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        host.onIdle([&] {
            pc::Frame frame = pc::Machine::current().frame();
            frame.cursorRow = pc::ScreenRows;  // the cursor stands on the page's first cell
            host.present(frame);
            // The export shows blinking cells in their visible phase.
            do {
                shown = host.readPixels(&width, &height);
            } while (!host.shownPhase().blinkOn && (SDL_Delay(10), true));
            throw window::ProgramEnded{0};
        });
        windowtest::runOnDemo(host);
        SDL_Rect rect = host.picture();
        int scale = rect.w / pc::pixelWidth(dots);
        ASSERT_GE(scale, 1);
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < pngHeight; ++y) {
            for (int x = 0; x < pngWidth; ++x) {
                int wx = rect.x + (EditArea.left * dots + x) * scale, wy = rect.y + (EditArea.top * pc::GlyphRows + y) * scale;
                if ((shown[static_cast<size_t>(wy * width + wx)] | 0xFF000000) != png[static_cast<size_t>(y * pngWidth + x)]) {
                    if (wrong++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    }
}

}  // namespace
