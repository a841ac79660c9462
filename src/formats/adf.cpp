// ADF (Artworx):
//   version u8 · palette 64 x RGB, 6 bits each (192 bytes; the 16 colours are entries 0-5, 20, 7
//   and 56-63, as the EGA's) · font 256 x 16 bytes · glyph, attribute pairs, 80 columns
//   attributes: 16 foregrounds on 16 backgrounds, no blink
#include <limits.h>

#include <algorithm>

#include "formats/formats.h"

namespace formats {

namespace {

constexpr size_t PaletteAt = 1, FontAt = 193, CellsAt = 4289;
constexpr int Columns = 80;
constexpr uint8_t ColourEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Art readAdf(const Source& file, const Placement& placement) {
    if (file.size() < CellsAt) {
        throw BadInput("not an ADF file: " + std::to_string(file.size()) +
                       " bytes, less than its palette and font take (4289)");
    }
    Bytes head = file.bytes(0, CellsAt);
    if (head.size() < CellsAt) throw BadInput("cut short while it was read");
    Art art;
    SauceSplit split = splitSauce(file);
    art.sauce = split.sauce;
    art.ignored = split.notes;
    art.ice = true;
    art.widthFrom = "the ADF format";
    if (placement.width > 0 && placement.width != Columns)
        art.ignored.push_back("--width (ADF is 80 columns)");
    std::array<pc::Rgb, 16> colours;
    for (size_t i = 0; i < 16; ++i) colours[i] = sixBitColour(&head[PaletteAt + 3 * ColourEntries[i]]);
    PaletteMapping palette = mapPalette(colours, true);
    notePalette(palette, art);
    art.font = ArtFont{pc::GlyphRows, Bytes(head.begin() + FontAt, head.end()), std::vector<int>(256, 0)};
    // A record inside the palette or the font is not one; one right after them leaves no cells.
    uint64_t end = split.dataLength >= CellsAt ? split.dataLength : file.size();
    if ((end - CellsAt) % 2 != 0) art.ignored.push_back("an odd byte at the end of the data");
    Canvas canvas(art, placement, Columns);
    // Only the rows the page shows are read.
    uint64_t cells = (end - CellsAt) / 2;
    uint64_t first = std::min<uint64_t>(cells, static_cast<uint64_t>(placement.row) * Columns);
    uint64_t last = std::min<uint64_t>(cells, static_cast<uint64_t>(placement.row + PageRows) * Columns);
    Bytes rows = file.bytes(CellsAt + first * 2, static_cast<size_t>(last - first) * 2);
    if (rows.size() < (last - first) * 2) throw BadInput("cut short while it was read");
    for (uint64_t cell = first; cell < last; ++cell) {
        size_t at = static_cast<size_t>(cell - first) * 2;
        uint8_t glyph = rows[at];
        bool mapped = false;
        uint8_t attribute = paletteAttribute(rows[at + 1], palette, true, &mapped);
        if (canvas.put(static_cast<int>(cell % Columns), static_cast<int>(cell / Columns), glyph, attribute,
                       mapped))
            ++art.font->pageUses[glyph];
    }
    art.cellsLeftOut = art.cellsLeftOut || first > 0 || last < cells;
    art.width = Columns;
    art.height = static_cast<int>(std::min<uint64_t>((cells + Columns - 1) / Columns, INT_MAX));
    return art;
}

}  // namespace formats
