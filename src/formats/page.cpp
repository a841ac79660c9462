// The page and the canvas every reader draws on.
#include "formats/page.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "pc/display.h"
#include "text/cp437.h"
#include "text/names.h"

namespace formats {

Page blankPage() {
    Page page;
    // A page is pairs of bytes, the glyph at the even offset and its attribute after it.
    for (int i = 0; i < PageBytes; i += 2) {
        page[i] = BlankGlyph;
        page[i + 1] = BlankAttribute;
    }
    return page;
}

// May return fewer bytes than asked, or none past the end, without an error, so a caller that
// needs them all has to check the size.
Bytes Source::bytes(uint64_t at, size_t count) const {
    if (at >= size_) return {};
    // Comparing with size_ - at, which the line above keeps positive, avoids the overflow that at
    // + count could have.
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - at));
    if (memory_) return Bytes(memory_ + at, memory_ + at + count);
    Bytes out(count);
    size_t done = 0;
    while (done < count) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads may come
        // in any order. It can also return less than asked, hence the loop.
        ssize_t n = pread(fd_, out.data() + done, count - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(text::shellWord(path_) + ": cannot read: " + strerror(errno));
        if (n == 0) break;  // it was cut short meanwhile
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return out;
}

// Loads a new window around `at`, keeping up to 16 bytes before it: for 100 the window starts at
// 84. A reader can look back that far without another load. An offset with no byte behind it
// throws, so decoding cannot run on past the end.
void SourceWindow::move(uint64_t at) const {
    constexpr uint64_t Behind = 16, Size = 65536;
    start_ = at > Behind ? at - Behind : 0;
    window_ = source_.bytes(start_, Size);
    if (at - start_ >= window_.size()) throw BadInput("cut short while it was read");
}

std::string shownText(const std::string& cp437) {
    std::string out;
    // The unsigned type keeps bytes from 80h up from turning negative before the lookup.
    for (unsigned char c : cp437) text::appendUtf8(out, text::cp437ToUnicode(c));
    return out;
}

Canvas::Canvas(Art& art, const Placement& placement, int width)
    : art_(art), placement_(placement), width_(width) {}

// Gives the stored cells of a picture row, or null when the row is not on the page. They run from
// picture column 0, not the page's, because insert and remove can shift cells from either side
// into view. A row grows only to `reach`, at most width_, and is never shortened here; a reach of
// 0 just looks.
std::vector<Canvas::Cell>* Canvas::line(int row, int reach) {
    int r = row - placement_.row;
    if (r < 0 || r >= PageRows) return nullptr;
    std::vector<Cell>& cells = rows_[static_cast<size_t>(r)];
    size_t want = static_cast<size_t>(std::min(reach, width_));
    if (cells.size() < want) cells.resize(want);
    return &cells;
}

// Copies one stored cell to the page, turning picture coordinates into page ones: with the
// placement at column 10, row 5, the cell at column 12, row 6 lands at column 2, row 1. A column
// past the row's stored end shows as a default cell.
void Canvas::show(int row, int column) {
    int c = column - placement_.column, r = row - placement_.row;
    if (c < 0 || c >= PageColumns || r < 0 || r >= PageRows) return;
    const std::vector<Cell>& cells = rows_[static_cast<size_t>(r)];
    Cell cell = static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : Cell{};
    uint8_t* shown = &art_.page[static_cast<size_t>((r * PageColumns + c) * 2)];
    shown[0] = cell.glyph;
    shown[1] = cell.attribute;
    // A cell drawn twice counts once, for the colour it ends with.
    bool& mapped = mapped_[static_cast<size_t>(r * PageColumns + c)];
    art_.mappedColours += (cell.mapped ? 1 : 0) - (mapped ? 1 : 0);
    mapped = cell.mapped;
}

void Canvas::showRow(int row) {
    // A picture that ends before the page's right edge leaves the page's remaining columns as they
    // were.
    int end = std::min(width_, placement_.column + PageColumns);
    for (int column = placement_.column; column < end; ++column) show(row, column);
}

// The width and height grow for cells off the page too, so they measure the whole picture. The
// result tells whether the position is on the page, which readIdf uses to count the glyphs in
// view.
bool Canvas::put(int column, int row, uint8_t glyph, uint8_t attribute, bool mappedColour) {
    if (column + 1 > art_.width) art_.width = column + 1;
    if (row + 1 > art_.height) art_.height = row + 1;
    int c = column - placement_.column, r = row - placement_.row;
    bool onPage = c >= 0 && c < PageColumns && r >= 0 && r < PageRows;
    (onPage ? art_.cellsOnPage : art_.cellsLeftOut) = true;
    std::vector<Cell>* cells = line(row, column + 1);
    if (cells && column < width_) {
        (*cells)[static_cast<size_t>(column)] = {glyph, attribute, mappedColour};
        show(row, column);
    }
    return onPage;
}

// The end row and column are exclusive. The art's width and height stay as they are.
void Canvas::erase(int top, int bottom, int from, int to, uint8_t attribute, bool mappedColour) {
    from = std::max(from, 0);
    to = std::min(to, width_);
    // Past a row's end the cells are such blanks already.
    bool untouched = attribute == BlankAttribute && !mappedColour;
    // The rows are clipped to the page first, which is why line cannot return null inside the
    // loop.
    for (int row = std::max(top, placement_.row); row < std::min(bottom, placement_.row + PageRows); ++row) {
        std::vector<Cell>* cells = line(row, untouched ? 0 : to);
        int end = std::min(to, static_cast<int>(cells->size()));
        for (int column = from; column < end; ++column) {
            (*cells)[static_cast<size_t>(column)] = {BlankGlyph, attribute, mappedColour};
            show(row, column);
        }
    }
}

void Canvas::insert(int row, int column, int count, uint8_t attribute, bool mappedColour) {
    std::vector<Cell>* cells = line(row, 0);
    bool untouched = attribute == BlankAttribute && !mappedColour;
    // Plain blanks put in beyond the stored cells would only push other blanks along, so there is
    // nothing to do.
    if (!cells || column >= width_ || (untouched && static_cast<size_t>(column) >= cells->size())) return;
    // The row has to reach `column` before the insertion, or begin() + column would lie past its
    // end.
    cells = line(row, column);
    // With a width of 80, inserting 5 at column 78 puts in 2; what is pushed past the width is
    // dropped below.
    count = std::min(count, width_ - column);
    cells->insert(cells->begin() + column, static_cast<size_t>(count),
                  Cell{BlankGlyph, attribute, mappedColour});
    if (cells->size() > static_cast<size_t>(width_)) cells->resize(static_cast<size_t>(width_));
    showRow(row);
}

// Cells to the right of the removed ones move left. With plain blanks the row simply gets shorter,
// as its missing end reads as blank; other blanks have to be stored, so the row is grown to its
// full width and its last `count` cells filled.
void Canvas::remove(int row, int column, int count, uint8_t attribute, bool mappedColour) {
    std::vector<Cell>* cells = line(row, 0);
    if (!cells || column >= width_) return;
    count = std::min(count, width_ - column);
    size_t size = cells->size();
    if (static_cast<size_t>(column) < size)
        cells->erase(cells->begin() + column,
                     cells->begin() + static_cast<long>(std::min(size, static_cast<size_t>(column + count))));
    if (attribute != BlankAttribute || mappedColour) {
        // The blanks that come in at the row's end are not untouched ones.
        cells = line(row, width_);
        std::fill(cells->end() - count, cells->end(), Cell{BlankGlyph, attribute, mappedColour});
    }
    showRow(row);
}

// The per-cell flags and the count of mapped colours are reset together, since show subtracts one
// for each flag it finds set and a stale flag would take the count below zero. The art's size is
// kept.
void Canvas::clear() {
    art_.page = blankPage();
    art_.mappedColours = 0;
    mapped_.fill(false);
    for (std::vector<Cell>& cells : rows_) cells.clear();
}

// The first row from `row` on that the page shows: the page's top row for one above it, the row
// itself within it, and the largest int below it, where nothing more can be seen.
int Canvas::keptRowFrom(int row) const {
    if (row < placement_.row) return placement_.row;
    return row < placement_.row + PageRows ? row : std::numeric_limits<int>::max();
}

// Considers only the first `count` VGA colours, and on a tie keeps the lowest index. Squared
// distances order the colours as real ones do, and their maximum, 3 x 255 x 255 = 195075, is well
// under the starting value.
int nearestVga(uint8_t r, uint8_t g, uint8_t b, int count, bool* exact) {
    int best = 0, bestDistance = 1 << 30;
    for (int index = 0; index < count; ++index) {
        pc::Rgb c = pc::vgaPalette[index];
        int dr = c.r - r, dg = c.g - g, db = c.b - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    if (exact) *exact = bestDistance == 0;
    return best;
}

namespace {

double distance(const pc::Rgb& a, const pc::Rgb& b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    // The root matters here, unlike in nearestVga: assign adds distances up, and a least sum of
    // squares could choose another pairing.
    return std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
}

// Entries [first, first + count) onto VGA colours [first, first + count), one to one with the
// least total distance, by the Hungarian method (rows are entries, columns colours, 1-based).
void assign(const std::array<pc::Rgb, 16>& palette, int first, int count, PaletteMapping& out) {
    constexpr double Infinite = std::numeric_limits<double>::infinity();
    double cost[17][17] = {};
    for (int entry = 1; entry <= count; ++entry) {
        for (int colour = 1; colour <= count; ++colour)
            cost[entry][colour] =
                distance(palette[static_cast<size_t>(first + entry - 1)], pc::vgaPalette[first + colour - 1]);
    }
    // The potentials keep cost minus both of them at zero or more for each pair, and at exactly
    // zero for the pairs chosen. That is what makes the finished pairing the cheapest.
    double rowPotential[17] = {}, columnPotential[17] = {};
    int entryOf[17] = {}, previous[17] = {};  // entryOf[colour]: the entry that has it, 0 for none
    for (int entry = 1; entry <= count; ++entry) {
        // Grow a path of tight edges from `entry` to a free colour, then flip it.
        entryOf[0] = entry;
        int colour = 0;
        double slack[17];
        bool used[17] = {};
        std::fill(slack, slack + 17, Infinite);
        do {
            used[colour] = true;
            int from = entryOf[colour], next = 0;
            double delta = Infinite;
            // slack[c] is the least reduced cost of reaching colour c from the entries on the
            // path's tree so far, and previous[c] the colour it was reached from.
            for (int c = 1; c <= count; ++c) {
                if (used[c]) continue;
                double reduced = cost[from][c] - rowPotential[from] - columnPotential[c];
                if (reduced < slack[c]) {
                    slack[c] = reduced;
                    previous[c] = colour;
                }
                if (slack[c] < delta) {
                    delta = slack[c];
                    next = c;
                }
            }
            // Moving the potentials by delta keeps the chosen pairs at zero and brings the nearest
            // unreached colour to zero as well, so the tree can grow to it.
            for (int c = 0; c <= count; ++c) {
                if (used[c]) {
                    rowPotential[entryOf[c]] += delta;
                    columnPotential[c] -= delta;
                } else {
                    slack[c] -= delta;
                }
            }
            colour = next;
        } while (entryOf[colour] != 0);
        // Walking back, each colour takes the entry of the one before it. If entry 2 wants colour
        // 1, held by entry 1, and the path goes 0, 1, 2, then colour 2 gets entry 1 and colour 1
        // gets entry 2.
        for (; colour != 0; colour = previous[colour]) entryOf[colour] = entryOf[previous[colour]];
    }
    for (int colour = 1; colour <= count; ++colour) {
        int entry = entryOf[colour];
        double moved = cost[entry][colour];
        // Back to 0-based indexes: with first = 8, entry 1 on colour 3 becomes vga[8] = 10.
        out.vga[static_cast<size_t>(first + entry - 1)] = static_cast<uint8_t>(first + colour - 1);
        out.exact[static_cast<size_t>(first + entry - 1)] = moved == 0;
        out.farthest = std::max(out.farthest, moved);
    }
}

}  // namespace

// Without iCE colours a background has only three bits, so each half is matched within itself:
// entries 0 to 7 must stay on colours 0 to 7 or they could not be backgrounds. With them all 16
// can trade places.
PaletteMapping mapPalette(const std::array<pc::Rgb, 16>& palette, bool ice) {
    PaletteMapping mapping;
    if (ice) {
        assign(palette, 0, 16, mapping);
    } else {
        assign(palette, 0, 8, mapping);
        assign(palette, 8, 8, mapping);
    }
    return mapping;
}

// The user's width wins over the SAUCE record's, and that over 80. The reader must have set
// art.sauce before calling; a recorded width of 0 counts as none.
int characterWidth(const Placement& placement, Art& art, const char* format) {
    if (placement.width > 0) {
        art.widthFrom = "--width";
        return placement.width;
    }
    if (art.sauce && art.sauce->dataType == SauceCharacter && art.sauce->tinfo[0] > 0) {
        art.widthFrom = "SAUCE";
        return art.sauce->tinfo[0];
    }
    art.widthFrom = std::string("the ") + format + " default";
    return 80;
}

pc::Rgb sixBitColour(const uint8_t* rgb) {
    // The top two bits are repeated at the bottom so that the range is filled: 63 becomes 255,
    // where a plain shift would stop at 252, and 42 becomes 170.
    auto widen = [](uint8_t v) { return static_cast<uint8_t>((v & 63) << 2 | (v & 63) >> 4); };
    return {widen(rgb[0]), widen(rgb[1]), widen(rgb[2])};
}

// A palette that only reorders the VGA colours has a farthest distance of 0 and is not mentioned,
// as nothing is lost.
void notePalette(const PaletteMapping& palette, Art& art) {
    if (palette.farthest > 0) {
        art.ignored.push_back("a palette (one VGA colour for each entry; the farthest " +
                              std::to_string(std::lround(palette.farthest)) + " away in RGB)");
    }
}

// `palette` must come from mapPalette with the same `ice`. With it, background 1 mapped to 12
// under foreground 15 kept as 15 gives CFh, bit 7 carrying the bright half. Without it, bit 7 is
// blink and is passed through unchanged.
uint8_t paletteAttribute(uint8_t attribute, const PaletteMapping& palette, bool ice, bool* mapped) {
    int fg = attribute & 15, bg = attribute >> 4;
    if (!ice) bg &= 7;
    int newFg = palette.vga[fg], newBg = palette.vga[bg];
    *mapped = !palette.exact[fg] || !palette.exact[bg];
    bool bit7 = ice ? newBg >= 8 : (attribute & 0x80) != 0;
    return static_cast<uint8_t>(newFg | (newBg & 7) << 4 | (bit7 ? 0x80 : 0));
}

std::vector<std::string> notes(const Art& art, const pc::VgaFont* vga) {
    std::vector<std::string> all = art.ignored;
    if (!art.font) return all;
    const ArtFont& font = *art.font;
    bool twoHalves = font.pageUses.size() > 256;
    std::string note = twoHalves ? "a font of 512 glyphs" : "a font";
    std::string detail = twoHalves ? "the second half shown as the first; " : "";
    if (!vga) {
        all.push_back(note + " (" + detail + "not compared with the VGA font)");
        return all;
    }
    // A glyph of another height is another glyph, unless both are empty.
    int redrawn = 0;
    // Only glyphs the page uses are compared, and each difference counts by cells: a redrawn glyph
    // used in 12 cells adds 12. In a font of 512, glyph 321 is held against VGA glyph 65, the one
    // shown for it.
    for (size_t glyph = 0; glyph < font.pageUses.size(); ++glyph) {
        if (font.pageUses[glyph] == 0) continue;
        const uint8_t* theirs = &font.glyphs[glyph * static_cast<size_t>(font.height)];
        const uint8_t* ours = vga->rows[glyph & 255];
        bool same = font.height == pc::GlyphRows
                        ? std::equal(theirs, theirs + font.height, ours)
                        : std::all_of(theirs, theirs + font.height, [](uint8_t b) { return b == 0; }) &&
                              std::all_of(ours, ours + pc::GlyphRows, [](uint8_t b) { return b == 0; });
        if (!same) redrawn += font.pageUses[glyph];
    }
    all.push_back(note + " (" + detail + std::to_string(redrawn) +
                  " of the page's cells use glyphs it redraws)");
    return all;
}

}  // namespace formats
