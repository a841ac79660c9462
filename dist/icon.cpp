// The desktop icon: the sample title page as the window shows it, centred on a square of black.
//   tpedit_icon PAGE.NFO OUT.png
#include <stdio.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "formats/files.h"
#include "formats/png.h"
#include "text/vgafont.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: tpedit_icon PAGE.NFO OUT.png\n", stderr);
        return 2;
    }
    try {
        formats::InputFile file(argv[1]);
        // Only the first PageBytes are asked for, so whatever follows the page in a longer file is
        // ignored. The size check below must come before copy_n, which reads exactly that many.
        formats::Bytes bytes = file.source().bytes(0, formats::PageBytes);
        if (bytes.size() < formats::PageBytes)
            throw std::runtime_error(std::string(argv[1]) + ": no title page");
        formats::Page page;
        std::copy_n(bytes.begin(), formats::PageBytes, page.begin());
        pc::VgaFont font;
        std::string error;
        if (!text::loadVgaFont(text::vgaFontPath(9), &font, &error)) throw std::runtime_error(error);
        formats::Picture shown = formats::pagePicture(page, font, {}, false);
        // The longer side sets the square, so the picture fits uncut and neither offset is
        // negative. A picture of 720 x 400 would give side 720, left 0 and top 160.
        int side = std::max(shown.width, shown.height);
        formats::Picture icon{side, side,
                              std::vector<uint32_t>(static_cast<size_t>(side) * side, pc::vgaArgb(0))};
        int left = (side - shown.width) / 2, top = (side - shown.height) / 2;
        for (int y = 0; y < shown.height; ++y) {
            // Rows are copied singly because the two pictures differ in row length; in that
            // example row 0 lands at index 160 * 720 = 115200.
            std::copy_n(&shown.pixels[static_cast<size_t>(y) * shown.width], shown.width,
                        &icon.pixels[static_cast<size_t>(top + y) * side + left]);
        }
        formats::Bytes png = formats::writePng(icon);
        // An empty result means encoding failed; throwing here leaves the output path untouched.
        if (png.empty()) throw std::runtime_error("cannot make the PNG");
        formats::writeAtomically(argv[2], std::string(png.begin(), png.end()));
    } catch (const std::exception& failure) {
        fprintf(stderr, "tpedit_icon: %s\n", failure.what());
        return 1;
    }
    return 0;
}
