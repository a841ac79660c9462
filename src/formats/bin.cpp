// BIN: glyph and attribute pairs, row after row, with no header; the width comes from SAUCE.
#include <algorithm>

#include "formats/formats.h"

namespace formats {

namespace {

// The page's 34 is even, so SAUCE can say it (FileType holds width / 2); TInfo1/2 are not in
// the record's rules for BIN, but renderers that read the width from TInfo1 need them.
Sauce binSauce(const WriteOptions& options) {
    Sauce sauce;
    sauce.title = options.title;
    sauce.author = options.author;
    sauce.group = options.group;
    sauce.date = options.date;
    sauce.dataType = SauceBinaryText;
    sauce.fileType = PageColumns / 2;
    sauce.tinfo[0] = PageColumns;
    sauce.tinfo[1] = PageRows;
    sauce.flags = static_cast<uint8_t>(SauceLetters9 | SauceAspectLegacy | (options.ice ? SauceNonBlink : 0));
    sauce.font = "IBM VGA";
    return sauce;
}

}  // namespace

Bytes writeBin(const Page& page, const WriteOptions& options) {
    Bytes out(page.begin(), page.end());
    if (options.sauce) appendSauce(out, binSauce(options));
    return out;
}

Art readBin(const Bytes& file, const Placement& placement) {
    SauceSplit split = splitSauce(file.data(), file.size());
    Art art;
    art.sauce = split.sauce;
    art.ignored = split.notes;
    size_t length = split.dataLength;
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
        width = length == static_cast<size_t>(PageBytes) ? PageColumns
                : length % 320 != 0 && length % 160 == 0 ? 80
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
    // The data may hold 1Ah as a glyph or an attribute: it ends only where SAUCE says.
    size_t cells = length / 2;
    for (size_t i = 0; i < cells; ++i) {
        canvas.put(static_cast<int>(i % static_cast<size_t>(width)),
                   static_cast<int>(i / static_cast<size_t>(width)), file[2 * i], file[2 * i + 1]);
    }
    art.width = std::max(art.width, width);
    return art;
}

Art readTitlePage(const Bytes& file, const Placement& placement) {
    if (file.size() < static_cast<size_t>(PageBytes))
        throw BadInput("not a title file: " + std::to_string(file.size()) + " bytes, needs at least " +
                       std::to_string(PageBytes));
    Art art;
    art.widthFrom = "the title page";
    Canvas canvas(art, placement, PageColumns);
    for (int i = 0; i < PageBytes / 2; ++i)
        canvas.put(i % PageColumns, i / PageColumns, file[2 * i], file[2 * i + 1]);
    return art;
}

}  // namespace formats
