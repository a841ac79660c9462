// TND (TundraDraw):
//   18h "TUNDRA24" · records, each a command byte:
//     01h row u32, column u32 (big-endian): the cursor goes there
//     02h glyph, 0 R G B: the glyph in a new foreground; 04h the same for the background
//     06h glyph, 0 R G B, 0 R G B: the glyph in a new foreground and background
//     any other byte: a glyph in the colours as they are (black on black at first)
//   rows of 80 cells (or SAUCE's width); colours are 24-bit
#include <string.h>

#include <algorithm>

#include "formats/formats.h"

namespace formats {

namespace {

constexpr size_t HeaderSize = 9;
enum Command : uint8_t { Position = 1, Foreground = 2, Background = 4, Both = 6 };
constexpr int MaxRow = 1 << 16;  // further down nothing can reach the page

uint32_t bigEndian(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

}  // namespace

Art readTundra(const Source& source, const Placement& placement) {
    Bytes header = source.bytes(0, HeaderSize);
    if (header.size() < HeaderSize || header[0] != 24 || memcmp(header.data() + 1, "TUNDRA24", 8) != 0)
        throw BadInput("not a TND file: it does not start with 18h and TUNDRA24");
    SourceWindow file(source);  // the records are read front to back through it
    Art art;
    SauceSplit split = splitSauce(source);
    art.sauce = split.sauce;
    art.ignored = split.notes;
    int width = characterWidth(placement, art, "TND");
    // Backgrounds are colours of their own: bright ones are kept as iCE colours.
    art.ice = true;
    Canvas canvas(art, placement, width);
    int column = 0, row = 0;
    int fg = 0, bg = 0;
    bool fgMapped = false, bgMapped = false;
    auto colour = [](const uint8_t* rgb, bool* mapped) {
        bool exact = false;
        int index = nearestVga(rgb[1], rgb[2], rgb[3], 16, &exact);
        *mapped = !exact;
        return index;
    };
    uint64_t end = split.dataLength;
    uint8_t record[10];
    for (uint64_t at = HeaderSize; at < end;) {
        if (column == width) {
            column = 0;
            row = std::min(row + 1, MaxRow);
        }
        uint8_t command = file[at];
        size_t need = command == Position                              ? 9
                      : command == Foreground || command == Background ? 6
                      : command == Both                                ? 10
                                                                       : 1;
        if (end - at < need) {
            art.ignored.push_back("a record cut short at the end");
            break;
        }
        for (size_t i = 0; i < need; ++i) record[i] = file[at + i];
        if (command == Position) {
            row = static_cast<int>(std::min<uint32_t>(bigEndian(&record[1]), MaxRow));
            column =
                static_cast<int>(std::min<uint32_t>(bigEndian(&record[5]), static_cast<uint32_t>(width)));
            at += need;
            continue;
        }
        uint8_t glyph = command;
        if (command == Foreground || command == Both) fg = colour(&record[2], &fgMapped);
        if (command == Background) bg = colour(&record[2], &bgMapped);
        if (command == Both) bg = colour(&record[6], &bgMapped);
        if (need > 1) glyph = record[1];
        canvas.put(column, row, glyph, static_cast<uint8_t>(fg | (bg & 7) << 4 | (bg & 8) << 4),
                   fgMapped || bgMapped);
        ++column;
        at += need;
    }
    art.width = std::max(art.width, width);
    return art;
}

}  // namespace formats
