// tpedit's way to the PNG module: part of tpedit itself, so that tpedit links no libpng.
#include <stdexcept>

#include "formats/formats.h"
#include "modules/modules.h"

namespace formats {

Bytes writePngPage(const Page& page, const WriteOptions& options) {
    using PagePng = bool (*)(const Page*, const WriteOptions*, Bytes*, std::string*);
    static std::string loadError;
    static PagePng run =
        reinterpret_cast<PagePng>(modules::findFunction("tpedit-png.so", "tpeditPagePng", &loadError));
    if (run == nullptr) throw std::runtime_error("the PNG export cannot be loaded: " + loadError);
    Bytes png;
    std::string error;
    if (!run(&page, &options, &png, &error)) throw std::runtime_error(error);
    return png;
}

bool vgaFontFromModule(pc::VgaFont* font, std::string* error) {
    using VgaFont = bool (*)(pc::VgaFont*, std::string*);
    std::string loadError;
    auto load =
        reinterpret_cast<VgaFont>(modules::findFunction("tpedit-png.so", "tpeditVgaFont", &loadError));
    if (load == nullptr) {
        *error = "the PNG module cannot be loaded: " + loadError;
        return false;
    }
    return load(font, error);
}

}  // namespace formats
