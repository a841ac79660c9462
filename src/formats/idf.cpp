// IDF (iCE Draw):
//   04h "1.4" · x1, y1, x2, y2 u16 (LE): the picture is x2 + 1 columns wide
//   cells: glyph, attribute pairs; a pair 01h 00h starts a run: count u16, then the pair that
//   is repeated
//   font 256 x 16 bytes · palette 16 x RGB, 6 bits each: the last 4144 bytes (before SAUCE)
//   attributes: 16 foregrounds on 16 backgrounds, no blink
#include <algorithm>

#include "formats/formats.h"

namespace formats {

namespace {

constexpr size_t HeaderSize = 12, FontSize = 4096, PaletteSize = 48;

}  // namespace

Art readIdf(const Source& source, const Placement& placement) {
    SourceWindow file(source);  // the cells are decoded front to back through it
    if (source.size() < HeaderSize || file[0] != 0x04 || file[1] != '1' || file[2] != '.' || file[3] != '4')
        throw BadInput("not an IDF file: it does not start with 04h and 1.4");
    Art art;
    SauceSplit split = splitSauce(source);
    art.sauce = split.sauce;
    art.ignored = split.notes;
    uint64_t end = split.dataLength;
    if (end < HeaderSize + FontSize + PaletteSize) {
        throw BadInput("not a complete IDF file: " + std::to_string(end) +
                       " bytes, less than its header, font and palette take (4156)");
    }
    int width = (file[8] | file[9] << 8) + 1;
    art.ice = true;
    art.widthFrom = "the IDF header";
    if (placement.width > 0 && placement.width != width)
        art.ignored.push_back("--width (IDF says its own width)");
    uint64_t fontAt = end - FontSize - PaletteSize, paletteAt = end - PaletteSize;
    Bytes paletteBytes = source.bytes(paletteAt, PaletteSize);
    if (paletteBytes.size() < PaletteSize) throw BadInput("cut short while it was read");
    std::array<pc::Rgb, 16> colours;
    for (size_t i = 0; i < 16; ++i) colours[i] = sixBitColour(&paletteBytes[3 * i]);
    PaletteMapping palette = mapPalette(colours, true);
    notePalette(palette, art);
    art.font = ArtFont{pc::GlyphRows, source.bytes(fontAt, FontSize), std::vector<int>(256, 0)};
    Canvas canvas(art, placement, width);
    size_t cell = 0;
    auto put = [&](uint8_t glyph, uint8_t attribute) {
        bool mapped = false;
        uint8_t shown = paletteAttribute(attribute, palette, true, &mapped);
        if (canvas.put(static_cast<int>(cell % static_cast<size_t>(width)),
                       static_cast<int>(cell / static_cast<size_t>(width)), glyph, shown, mapped))
            ++art.font->pageUses[glyph];
        ++cell;
    };
    // Nothing below this row reaches the page: a long run stops there.
    size_t lastCell = static_cast<size_t>(placement.row + PageRows) * static_cast<size_t>(width);
    for (uint64_t at = HeaderSize; at + 1 < fontAt;) {
        if (file[at] == 0x01 && file[at + 1] == 0x00) {
            if (at + 6 > fontAt) {
                art.ignored.push_back("a run cut short at the end of the cells");
                break;
            }
            size_t count = file[at + 2] | file[at + 3] << 8;
            size_t drawn = std::min(count, cell < lastCell ? lastCell - cell : 0);
            for (size_t i = 0; i < drawn; ++i) put(file[at + 4], file[at + 5]);
            cell += count - drawn;
            at += 6;
        } else {
            put(file[at], file[at + 1]);
            at += 2;
        }
    }
    art.width = width;
    art.height = std::max(
        art.height, static_cast<int>((cell + static_cast<size_t>(width) - 1) / static_cast<size_t>(width)));
    return art;
}

}  // namespace formats
