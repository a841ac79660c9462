// ADF (Artworx):
//   version u8 · palette 64 x RGB, 6 bits each (192 bytes; the 16 colours are entries 0-5, 20, 7
//   and 56-63, as the EGA's) · font 256 x 16 bytes · glyph, attribute pairs, 80 columns
//   attributes: 16 foregrounds on 16 backgrounds, no blink
#include "formats/formats.h"

namespace formats {

namespace {

constexpr size_t PaletteAt = 1, FontAt = 193, CellsAt = 4289;
constexpr int Columns = 80;
constexpr uint8_t ColourEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Art readAdf(const Bytes& file, const Placement& placement) {
    if (file.size() < CellsAt) {
        throw BadInput("not an ADF file: " + std::to_string(file.size()) +
                       " bytes, less than its palette and font take (4289)");
    }
    Art art;
    SauceSplit split = splitSauce(file.data(), file.size());
    art.sauce = split.sauce;
    art.ignored = split.notes;
    art.ice = true;
    art.widthFrom = "the ADF format";
    if (placement.width > 0 && placement.width != Columns)
        art.ignored.push_back("--width (ADF is 80 columns)");
    std::array<pc::Rgb, 16> colours;
    for (size_t i = 0; i < 16; ++i) colours[i] = sixBitColour(&file[PaletteAt + 3 * ColourEntries[i]]);
    PaletteMapping palette = mapPalette(colours, true);
    notePalette(palette, art);
    art.font = ArtFont{pc::GlyphRows, Bytes(file.begin() + FontAt, file.begin() + CellsAt),
                       std::vector<int>(256, 0)};
    // A record inside the palette or the font is not one; one right after them leaves no cells.
    size_t end = split.dataLength >= CellsAt ? split.dataLength : file.size();
    if ((end - CellsAt) % 2 != 0) art.ignored.push_back("an odd byte at the end of the data");
    Canvas canvas(art, placement, Columns);
    for (size_t i = 0; i < (end - CellsAt) / 2; ++i) {
        uint8_t glyph = file[CellsAt + 2 * i];
        bool mapped = false;
        uint8_t attribute = paletteAttribute(file[CellsAt + 2 * i + 1], palette, true, &mapped);
        if (canvas.put(static_cast<int>(i % Columns), static_cast<int>(i / Columns), glyph, attribute,
                       mapped))
            ++art.font->pageUses[glyph];
    }
    art.width = Columns;
    return art;
}

}  // namespace formats
