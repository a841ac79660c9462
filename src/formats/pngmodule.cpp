// The PNG export as a module that tpedit loads only to write a PNG, so that every other run
// maps neither libpng nor FreeType and what they bring.
#include "formats/png.h"

extern "C" __attribute__((visibility("default"))) bool tpeditPagePng(const formats::Page* page,
                                                                     const formats::WriteOptions* options,
                                                                     formats::Bytes* png,
                                                                     std::string* error) {
    return formats::pagePng(*page, *options, png, error);
}
