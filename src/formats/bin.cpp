// BIN (binary text):
//   glyph, attribute   a pair a cell, row after row, no header; the data may hold 1Ah
//   SAUCE              DataType 5, FileType = width / 2 (so widths are even); without it,
//                      160 columns by custom
// A title file is the same for one 34 x 18 page, and its first 1224 bytes are the page.
#include <limits.h>

#include <algorithm>

#include "formats/formats.h"

namespace formats {

Bytes writeBin(const Page& page, const WriteOptions& options) {
    Bytes out(page.begin(), page.end());
    if (options.sauce) appendSauce(out, sauceFor(Format::Bin, options));
    return out;
}

Art readBin(const Source& file, const Placement& placement) {
    SauceSplit split = splitSauce(file);
    Art art;
    art.sauce = split.sauce;
    art.ignored = split.notes;
    uint64_t length = split.dataLength;
    int width = 0;
    if (placement.width > 0) {
        width = placement.width;
        art.widthFrom = "--width";
    } else if (art.sauce && art.sauce->dataType == SauceBinaryText && art.sauce->fileType > 0) {
        width = art.sauce->fileType * 2;
        art.widthFrom = "SAUCE";
    } else {
        // A bare title page; else 160 columns by custom, but an 80 x 25 screen saved without
        // SAUCE is common too.
        width = length == static_cast<uint64_t>(PageBytes) ? PageColumns
                : length % 320 != 0 && length % 160 == 0   ? 80
                                                           : 160;
        art.widthFrom = "its size";
        art.widthGuessed = true;
    }
    if (length % 2 != 0) art.ignored.push_back("an odd byte at the end of the data");
    if (art.sauce) {
        art.ice = art.sauce->flags & SauceNonBlink;
        if (!namesVgaFont(art.sauce->font)) art.ignored.push_back("the font " + shownText(art.sauce->font));
    }
    Canvas canvas(art, placement, width);
    // The data may hold 1Ah as a glyph or an attribute: it ends only where SAUCE says. Only the
    // rows the page shows are read.
    uint64_t cells = length / 2, rowCells = static_cast<uint64_t>(width);
    uint64_t first = std::min(cells, static_cast<uint64_t>(placement.row) * rowCells);
    uint64_t last = std::min(cells, static_cast<uint64_t>(placement.row + PageRows) * rowCells);
    Bytes rows = file.bytes(first * 2, static_cast<size_t>(last - first) * 2);
    if (rows.size() < (last - first) * 2) throw BadInput("cut short while it was read");
    for (uint64_t cell = first; cell < last; ++cell) {
        size_t at = static_cast<size_t>(cell - first) * 2;
        canvas.put(static_cast<int>(cell % rowCells), static_cast<int>(cell / rowCells), rows[at],
                   rows[at + 1]);
    }
    art.cellsLeftOut = art.cellsLeftOut || first > 0 || last < cells;
    art.width = std::max(art.width, width);
    art.height = static_cast<int>(std::min<uint64_t>((cells + rowCells - 1) / rowCells, INT_MAX));
    return art;
}

Art readTitlePage(const Source& file, const Placement& placement) {
    if (file.size() < static_cast<uint64_t>(PageBytes))
        throw BadInput("not a title file: " + std::to_string(file.size()) + " bytes, needs at least " +
                       std::to_string(PageBytes));
    Bytes page = file.bytes(0, PageBytes);
    if (page.size() < static_cast<size_t>(PageBytes)) throw BadInput("cut short while it was read");
    Art art;
    art.widthFrom = "the title page";
    if (placement.width > 0 && placement.width != PageColumns)
        art.ignored.push_back("--width (a title page is 34 columns)");
    Canvas canvas(art, placement, PageColumns);
    for (int i = 0; i < PageBytes / 2; ++i)
        canvas.put(i % PageColumns, i / PageColumns, page[2 * i], page[2 * i + 1]);
    return art;
}

}  // namespace formats
