// XBin:
//   "XBIN" 1Ah, width u16, height u16, font height u8 (0 read as 16), flags u8 (LE)
//     flags: 1 palette, 2 font, 4 compressed, 8 non-blink (iCE), 16 512 glyphs
//   palette   16 x RGB, 6 bits each (48 bytes), when flagged
//   font      256 (or 512) x font height bytes, when flagged
//   cells     glyph, attribute pairs; compressed: runs of a counter byte (type in bits 6-7,
//             length - 1 in bits 0-5): 0 raw pairs, 1 one glyph and attributes, 2 one attribute
//             and glyphs, 3 one pair repeated
//   SAUCE     DataType 6, TInfo1/2 width and height
#include <string.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/formats.h"

namespace formats {

namespace {

constexpr int HeaderSize = 11;
enum XBinFlag : uint8_t { HasPalette = 1, HasFont = 2, Compressed = 4, NonBlink = 8, Chars512 = 16 };
enum RunType : uint8_t { RawRun = 0, GlyphRun = 1, AttributeRun = 2, PairRun = 3 };
constexpr int MaxRun = 64;

// The shortest encoding of one row: for each cell, the cheapest way to reach it.
void compressRow(const uint8_t* cells, int width, Bytes& out) {
    struct Step {
        int cost = 1 << 30;
        int from = 0;
        RunType type = RawRun;
    };
    std::array<Step, PageColumns + 1> best{};
    best[0].cost = 0;
    auto glyph = [&](int i) { return cells[2 * i]; };
    auto attribute = [&](int i) { return cells[2 * i + 1]; };
    for (int start = 0; start < width; ++start) {
        bool sameGlyph = true, sameAttribute = true;
        for (int length = 1; length <= MaxRun && start + length <= width; ++length) {
            int last = start + length - 1;
            sameGlyph = sameGlyph && glyph(last) == glyph(start);
            sameAttribute = sameAttribute && attribute(last) == attribute(start);
            auto offer = [&](RunType type, int cost) {
                Step& step = best[static_cast<size_t>(start + length)];
                if (best[static_cast<size_t>(start)].cost + cost < step.cost)
                    step = {best[static_cast<size_t>(start)].cost + cost, start, type};
            };
            offer(RawRun, 1 + 2 * length);
            if (sameGlyph) offer(GlyphRun, 2 + length);
            if (sameAttribute) offer(AttributeRun, 2 + length);
            if (sameGlyph && sameAttribute) offer(PairRun, 3);
        }
    }
    std::vector<int> ends;  // of the runs, last first
    for (int end = width; end > 0; end = best[static_cast<size_t>(end)].from) ends.push_back(end);
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const Step& run = best[static_cast<size_t>(*it)];
        int start = run.from, length = *it - run.from;
        out.push_back(static_cast<uint8_t>(run.type << 6 | (length - 1)));
        switch (run.type) {
            case RawRun:
                for (int i = start; i < start + length; ++i) {
                    out.push_back(glyph(i));
                    out.push_back(attribute(i));
                }
                break;
            case GlyphRun:
                out.push_back(glyph(start));
                for (int i = start; i < start + length; ++i) out.push_back(attribute(i));
                break;
            case AttributeRun:
                out.push_back(attribute(start));
                for (int i = start; i < start + length; ++i) out.push_back(glyph(i));
                break;
            case PairRun:
                out.push_back(glyph(start));
                out.push_back(attribute(start));
                break;
        }
    }
}

std::string tooShort(const char* what, size_t at, size_t size) {
    return std::string("not a complete XBin file: the ") + what + " ends at byte " + std::to_string(size) +
           ", needs " + std::to_string(at);
}

}  // namespace

Bytes writeXBin(const Page& page, const WriteOptions& options) {
    Bytes image;
    for (int row = 0; row < PageRows; ++row)
        compressRow(&page[static_cast<size_t>(row * PageColumns * 2)], PageColumns, image);
    bool compressed = image.size() < page.size();
    Bytes out = {'X', 'B', 'I', 'N', 0x1A, PageColumns, 0, PageRows, 0, 16};
    out.push_back(static_cast<uint8_t>((compressed ? Compressed : 0) | (options.ice ? NonBlink : 0)));
    if (compressed) {
        out.insert(out.end(), image.begin(), image.end());
    } else {
        out.insert(out.end(), page.begin(), page.end());
    }
    appendSauce(out, sauceFor(Format::XBin, options));
    return out;
}

Art readXBin(const Source& source, const Placement& placement) {
    SourceWindow file(source);
    if (source.size() < HeaderSize)
        throw BadInput("not an XBin file: header is " + std::to_string(source.size()) + " bytes, needs 11");
    if (source.bytes(0, 5) != Bytes{'X', 'B', 'I', 'N', 0x1A})
        throw BadInput("not an XBin file: it does not start with XBIN");
    Art art;
    SauceSplit split = splitSauce(source);
    art.sauce = split.sauce;
    art.ignored = split.notes;
    int width = file[5] | file[6] << 8, height = file[7] | file[8] << 8;
    int fontSize = file[9] == 0 ? 16 : file[9];
    uint8_t flags = file[10];
    if (width == 0) throw BadInput("not an XBin file: its width is 0");
    if (fontSize > 32)
        throw BadInput("not an XBin file: a font of " + std::to_string(fontSize) + " lines, at most 32");
    art.widthFrom = "the XBin header";
    if (placement.width > 0 && placement.width != width)
        art.ignored.push_back("--width (XBin says its own width)");
    art.ice = flags & NonBlink;
    size_t at = HeaderSize;
    // Each colour index of the file's palette stands for a VGA colour of its own.
    PaletteMapping palette;
    for (int i = 0; i < 16; ++i) {
        palette.vga[i] = static_cast<uint8_t>(i);
        palette.exact[i] = true;
    }
    if (flags & HasPalette) {
        if (source.size() < at + 48) throw BadInput(tooShort("palette", at + 48, source.size()));
        Bytes entries = source.bytes(at, 48);
        std::array<pc::Rgb, 16> colours;
        for (size_t i = 0; i < 16; ++i) colours[i] = sixBitColour(&entries[3 * i]);
        palette = mapPalette(colours, art.ice);
        at += 48;
        notePalette(palette, art);
    }
    bool chars512 = (flags & Chars512) && (flags & HasFont);
    if (flags & HasFont) {
        size_t glyphs = chars512 ? 512 : 256, fontBytes = static_cast<size_t>(fontSize) * glyphs;
        if (source.size() < at + fontBytes) throw BadInput(tooShort("font", at + fontBytes, source.size()));
        art.font = ArtFont{fontSize, source.bytes(at, fontBytes), std::vector<int>(glyphs, 0)};
        at += fontBytes;
    }
    // A record inside the header, palette or font is not one; one right after them leaves no cells.
    uint64_t end = split.dataLength >= at ? split.dataLength : source.size();
    Canvas canvas(art, placement, width);
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height), done = 0;
    size_t needed = 0;  // the cells up to the page's last row
    auto put = [&](uint8_t glyph, uint8_t attribute) {
        if (done >= needed) {
            ++done;
            art.cellsLeftOut = true;
            return;
        }
        bool secondHalf = chars512 && (attribute & 8);
        if (chars512) attribute &= 0xF7;  // bit 3 picked the font, not a colour
        bool mapped = false;
        uint8_t shown = paletteAttribute(attribute, palette, art.ice, &mapped);
        bool onPage = canvas.put(static_cast<int>(done % static_cast<size_t>(width)),
                                 static_cast<int>(done / static_cast<size_t>(width)), glyph, shown, mapped);
        if (onPage && art.font) ++art.font->pageUses[glyph + (secondHalf ? 256u : 0u)];
        ++done;
    };
    // Raw cells are read only up to the page's last row; compressed ones are decoded to their end
    // through the window, to tell a file cut short, and drawn up to that row.
    size_t pageEnd =
        std::min<size_t>(static_cast<size_t>(height), static_cast<size_t>(placement.row) + PageRows);
    needed = std::min(total, pageEnd * static_cast<size_t>(width));
    size_t there = total;
    std::string cutShort;  // why the cells end before the picture does
    if (!(flags & Compressed)) {
        there = static_cast<size_t>(std::min<uint64_t>(total, (end - at) / 2));
        done = std::min(there, static_cast<size_t>(placement.row) * static_cast<size_t>(width));
        art.cellsLeftOut = done > 0;  // the rows above the page, not read
        for (size_t i = done; i < std::min(there, needed); ++i) put(file[at + 2 * i], file[at + 2 * i + 1]);
        if (there < total) cutShort = std::to_string(there) + " of its " + std::to_string(total) + " cells";
    } else {
        // Runs may go on into the next row: writers should not, but some do.
        while (done < total) {
            std::string row = std::to_string(done / static_cast<size_t>(width) + 1);
            if (at >= end) {
                cutShort = "the compressed cells end in row " + row + " of " + std::to_string(height);
                there = done;
                break;
            }
            uint8_t counter = file[at++];
            auto type = static_cast<RunType>(counter >> 6);
            size_t length = (counter & 63) + 1u;
            size_t need = type == RawRun ? 2 * length : type == PairRun ? 2 : 1 + length;
            if (end - at < need) {
                cutShort = "a run in row " + row + " is cut short";
                there = done;
                break;
            }
            if (length > total - done) length = total - done;
            for (size_t i = 0; i < length; ++i) {
                switch (type) {
                    case RawRun: put(file[at + 2 * i], file[at + 2 * i + 1]); break;
                    case GlyphRun: put(file[at], file[at + 1 + i]); break;
                    case AttributeRun: put(file[at + 1 + i], file[at]); break;
                    case PairRun: put(file[at], file[at + 1]); break;
                }
            }
            at += need;
        }
    }
    if (!cutShort.empty()) {
        // Renderers draw what is there: enough when the page's rows are.
        if (there < needed) throw BadInput("not a complete XBin file: " + cutShort);
        art.ignored.push_back("the cells end after row " +
                              std::to_string(there / static_cast<size_t>(width)) + " of " +
                              std::to_string(height) + " (" + cutShort + ")");
    }
    art.cellsLeftOut = art.cellsLeftOut || needed < there;  // raw rows after the page, not read
    art.width = width;
    art.height = height;
    return art;
}

}  // namespace formats
