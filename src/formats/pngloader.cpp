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

}  // namespace formats
