// What the page asks of the editor between two of its waits: the page as a save would write
// it, and the page in a format of the command line's table, by its own writers.
#include <emscripten.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/run.h"
#include "formats/formats.h"

namespace {

std::vector<uint8_t> exported;

}  // namespace

extern "C" {

// The page's 1224 bytes, glyph then attribute for each cell.
EMSCRIPTEN_KEEPALIVE const uint8_t* webPage() {
    static uint8_t page[EditorPageBytes];
    editorPage(page);
    return page;
}

// The page in the format a word names (png, ans, bin, xb, txt), as tpedit export writes it
// without options, with SAUCE dated `date` (CCYYMMDD); its byte count in *size, -1 for a word
// that names none. The bytes stay until the next export.
EMSCRIPTEN_KEEPALIVE const uint8_t* webExport(const char* word, int date, int* size) {
    std::optional<formats::Format> format = formats::formatOfWord(word, true);
    *size = -1;
    if (!format) return nullptr;
    formats::Page page;
    uint8_t bytes[EditorPageBytes];
    editorPage(bytes);
    memcpy(page.data(), bytes, page.size());
    formats::WriteOptions options;
    options.date = std::to_string(date);
    options.onePage = true;
    exported = formats::formatInfo(*format).write(page, options);
    *size = static_cast<int>(exported.size());
    return exported.data();
}
}
