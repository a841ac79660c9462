#include "formats/pngloader.h"

#include "modules/modules.h"

namespace formats {

bool pagePngFromModule(const PngRequest& request, Bytes* png, std::string* error) {
    using PagePng = bool (*)(const PngRequest*, Bytes*, std::string*);
    static std::string loadError;
    static PagePng run =
        reinterpret_cast<PagePng>(modules::findFunction("tpedit-png.so", "tpeditPagePng", &loadError));
    if (run == nullptr) {
        *error = "the PNG export cannot be loaded: " + loadError;
        return false;
    }
    return run(&request, png, error);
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
