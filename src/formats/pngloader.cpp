// tpedit's way to the PNG module: part of tpedit itself, so that tpedit links no libpng.
#include <stdexcept>

#include "formats/png.h"
#include "modules/modules.h"

namespace formats {

namespace {

// Function is the pointer type the caller expects. The cast checks nothing, so each using
// declaration below must match, parameter by parameter, the function exported under that name in
// pngmodule.cpp.
template <typename Function>
Function pngFunction(const char* name) {
    std::string error;
    auto found = reinterpret_cast<Function>(modules::findFunction("tpedit-png.so", name, &error));
    if (found == nullptr) throw std::runtime_error("the PNG export cannot be loaded: " + error);
    return found;
}

}  // namespace

Bytes writePngPage(const Page& page, const WriteOptions& options) {
    using PagePng = bool (*)(const Page*, const WriteOptions*, Bytes*, std::string*);
    // Looked up once and kept. When the lookup throws, the static stays uninitialised, so the next
    // call tries again.
    static PagePng run = pngFunction<PagePng>("tpeditPagePng");
    Bytes png;
    std::string error;
    // The module reports failure by its return value and `error`; here that becomes the exception
    // callers expect.
    if (!run(&page, &options, &png, &error)) throw std::runtime_error(error);
    return png;
}

Bytes writeSheet(const std::vector<SheetPage>& pages, int columns, const WriteOptions& options) {
    using SheetPng = bool (*)(const std::vector<SheetPage>*, int, const WriteOptions*, Bytes*, std::string*);
    static SheetPng run = pngFunction<SheetPng>("tpeditSheetPng");
    Bytes png;
    std::string error;
    if (!run(&pages, columns, &options, &png, &error)) throw std::runtime_error(error);
    return png;
}

bool vgaFontFromModule(pc::VgaFont* font, std::string* error) {
    using VgaFont = bool (*)(pc::VgaFont*, std::string*);
    // This function promises false and a text, so the loader's exception is turned into those
    // here.
    try {
        return pngFunction<VgaFont>("tpeditVgaFont")(font, error);
    } catch (const std::runtime_error& failed) {
        *error = failed.what();
        return false;
    }
}

}  // namespace formats
