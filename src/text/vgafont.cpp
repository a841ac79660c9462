// Rasterising the VGA font with FreeType: the outlines sit on a whole-pixel grid at 16 pixels
// an em, so a monochrome render gives back the ROM bitmap exactly.
#include "text/vgafont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/cp437.h"

namespace text {

namespace {

constexpr int Baseline = 12;  // rows above the baseline in a 16-row cell

struct Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

void copyBitmap(const FT_GlyphSlot slot, uint8_t* rows) {
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        int row = Baseline - slot->bitmap_top + static_cast<int>(y);
        if (row < 0 || row >= pc::GlyphRows) continue;
        const uint8_t* line = bitmap.buffer + static_cast<int>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            int column = slot->bitmap_left + static_cast<int>(x);
            if (column < 0 || column >= 8) continue;  // a 9-dot font's 9th column follows a rule
            if (line[x / 8] & (0x80 >> (x % 8))) rows[row] |= static_cast<uint8_t>(0x80 >> column);
        }
    }
}

}  // namespace

const char* vgaFontPath(int dots) {
    return dots == 8 ? "/usr/share/fonts/pc/Px_IBM_VGA8.ttf" : "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";
}

bool loadVgaFont(const char* path, pc::VgaFont* font, std::string* error, const std::bitset<256>* wanted) {
    Library ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        *error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(ft.library, path, 0, &ft.face) != 0 ||
        FT_Set_Pixel_Sizes(ft.face, 0, pc::GlyphRows) != 0) {
        *error = std::string("cannot load the VGA font ") + path + " (Debian package fonts-pc)";
        return false;
    }
    *font = pc::VgaFont{};
    for (int glyph = 1; glyph < 256; ++glyph) {
        if (wanted && !wanted->test(static_cast<size_t>(glyph))) continue;
        FT_UInt index = FT_Get_Char_Index(ft.face, cp437ToUnicode(static_cast<uint8_t>(glyph)));
        if (index == 0) continue;
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
            *error = std::string("cannot render glyph ") + std::to_string(glyph) + " of " + path;
            return false;
        }
        copyBitmap(ft.face->glyph, font->rows[glyph]);
    }
    return true;
}

}  // namespace text
