// What the page asks of the editor between two of its waits: the page as a save would write
// it, and the page in a format of the command line's table, by its own writers.
#include <emscripten.h>
#include <string.h>

#include <exception>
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
// without options, with SAUCE dated `date` (CCYYMMDD); its byte count in *size, -1 with the
// reason in the bytes when it cannot be made. The bytes stay until the next export.
EMSCRIPTEN_KEEPALIVE const uint8_t* webExport(const char* word, int date, int* size) {
    formats::Page page;
    uint8_t bytes[EditorPageBytes];
    editorPage(bytes);
    memcpy(page.data(), bytes, page.size());
    formats::WriteOptions options;
    options.date = std::to_string(date);
    options.onePage = true;
    std::optional<formats::Format> format = formats::formatOfWord(word, true);
    try {
        if (!format) throw std::runtime_error(std::string("no format is called ") + word);
        exported = formats::formatInfo(*format).write(page, options);
        *size = static_cast<int>(exported.size());
    } catch (const std::exception& error) {
        exported.assign(error.what(), error.what() + strlen(error.what()));
        *size = -1;
    }
    return exported.data();
}
}
