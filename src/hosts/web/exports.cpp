// What the page asks of the editor between two of its waits: the page as a save would write
// it, and the page in the formats tpedit export writes, by the command line's own writers.
#include <emscripten.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/run.h"
#include "formats/formats.h"
#include "formats/png.h"
#include "hosts/web/vgafont_table.h"
#include "hosts/web/web_host.h"

namespace {

enum ExportFormat : int { ExportAnsi = 0, ExportBin = 1, ExportXBin = 2, ExportText = 3, ExportPicture = 4 };

formats::Page truePage() {
    uint8_t bytes[EditorPageBytes];
    editorPage(bytes);
    formats::Page page;
    memcpy(page.data(), bytes, page.size());
    return page;
}

std::vector<uint8_t> exported;

}  // namespace

extern "C" {

// The page's 1224 bytes, glyph then attribute for each cell.
EMSCRIPTEN_KEEPALIVE const uint8_t* webPage() {
    static uint8_t page[EditorPageBytes];
    editorPage(page);
    return page;
}

// The page in a format (ExportFormat), with SAUCE dated `date` (CCYYMMDD) as tpedit export
// writes it without options; for the picture, its pixels (R, G, B, A) and their width. The bytes
// stay where they are until the next export.
EMSCRIPTEN_KEEPALIVE const uint8_t* webExport(int format, int date, int* size, int* width) {
    formats::Page page = truePage();
    formats::WriteOptions options;
    options.date = std::to_string(date);
    std::vector<formats::Substitution> substituted;
    *width = 0;
    switch (static_cast<ExportFormat>(format)) {
        case ExportAnsi: exported = formats::writeAnsi(page, options, substituted); break;
        case ExportBin: exported = formats::writeBin(page, options); break;
        case ExportXBin: exported = formats::writeXBin(page, options); break;
        case ExportText: {
            std::string text = formats::writeText(page, std::nullopt, false);
            exported.assign(text.begin(), text.end());
            break;
        }
        case ExportPicture: {
            formats::Picture picture = formats::pagePicture(page, web::vgaFont, formats::PngOptions{});
            exported.resize(picture.pixels.size() * 4);
            web::toRgba(picture.pixels.data(), picture.pixels.size(), exported.data());
            *width = picture.width;
            break;
        }
    }
    *size = static_cast<int>(exported.size());
    return exported.data();
}
}
