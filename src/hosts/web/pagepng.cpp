// The PNG row of the format table in the page, which has no libpng: the display model's picture
// of the page, as tpedit export draws it, encoded by the browser.
#include <emscripten.h>
#include <stdlib.h>

#include "formats/png.h"
#include "hosts/web/vgafont_table.h"
#include "hosts/web/web_host.h"

// The PNG of `width` x `height` pixels, R, G, B, A; its bytes in memory from malloc that the
// caller frees, their count in *size.
EM_JS(uint8_t*, webEncodePng, (const uint8_t* rgba, int width, int height, int* size), {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4)), width, height);
    canvas.getContext('2d').putImageData(pixels, 0, 0);
    const text = atob(canvas.toDataURL('image/png').split(',')[1]);
    const out = _malloc(text.length);
    for (let i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i);
    HEAP32[size >> 2] = text.length;
    return out;
});

namespace formats {

Bytes writePngPage(const Page& page, const WriteOptions& options) {
    Picture picture = pagePicture(page, web::vgaFont, options.png, options.ice);
    std::vector<uint8_t> rgba(picture.pixels.size() * 4);
    web::toRgba(picture.pixels.data(), picture.pixels.size(), rgba.data());
    int size = 0;
    uint8_t* png = webEncodePng(rgba.data(), picture.width, picture.height, &size);
    Bytes bytes(png, png + size);
    free(png);
    return bytes;
}

}  // namespace formats
