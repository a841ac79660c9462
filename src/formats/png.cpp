// PNG of the page, through libpng's simplified API: 8-bit palette indices into the 16 VGA
// colours, a 17th transparent when asked. The pictures themselves are picture.cpp's.
#include "formats/png.h"

#include <png.h>

#include <bitset>
#include <optional>

#include "text/vgafont.h"

namespace formats {

namespace {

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
