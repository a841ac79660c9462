// The PNG export as a module that tpedit loads only to write a PNG, so that every other run
// maps neither libpng nor FreeType and what they bring.
#include "formats/png.h"
#include "text/vgafont.h"

#define TPEDIT_EXPORT extern "C" __attribute__((visibility("default")))

TPEDIT_EXPORT bool tpeditPagePng(const formats::Page* page, const formats::WriteOptions* options,
                                 formats::Bytes* png, std::string* error) {
    return formats::pagePng(*page, *options, png, error);
}

TPEDIT_EXPORT bool tpeditSheetPng(const std::vector<formats::SheetPage>* pages, int columns,
                                  const formats::WriteOptions* options, formats::Bytes* png,
                                  std::string* error) {
    return formats::sheetPng(*pages, columns, *options, png, error);
}

TPEDIT_EXPORT bool tpeditVgaFont(pc::VgaFont* font, std::string* error) {
    return text::loadVgaFont(text::vgaFontPath(8), font, error);
}
