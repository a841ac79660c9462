// A title page as the command line sees it, and what a reader makes of an art file.
#pragma once
#include <stdint.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/sauce.h"
#include "pc/display.h"

namespace formats {

constexpr int PageColumns = 34;
constexpr int PageRows = 18;
constexpr int PageBytes = PageColumns * PageRows * 2;
constexpr uint8_t BlankGlyph = 0x20, BlankAttribute = 0x07;

using Page = std::array<uint8_t, PageBytes>;
using Bytes = std::vector<uint8_t>;

// A file that cannot be read as what it claims to be; the text says what is wrong with it.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Page blankPage();

// An input as the readers take it: bytes in memory, or an open file read where a reader asks,
// so that a reader holds of a file no more than the page needs, however large the file is.
class Source {
public:
    Source(const Bytes& bytes) : memory_(bytes.data()), size_(bytes.size()) {}  // NOLINT: implicit
    // An open regular file of `size` bytes, named `path` in messages.
    Source(int fd, uint64_t size, std::string path) : fd_(fd), size_(size), path_(std::move(path)) {}
    uint64_t size() const { return size_; }
    // The bytes in memory, null for a file.
    const uint8_t* memory() const { return memory_; }
    // Up to `count` bytes from `at`: fewer only where the file ends. std::runtime_error when a
    // file cannot be read.
    Bytes bytes(uint64_t at, size_t count) const;

private:
    const uint8_t* memory_ = nullptr;
    int fd_ = -1;
    uint64_t size_;
    std::string path_;
};

// The SAUCE record at the end of a source, read from its last bytes alone.
SauceSplit splitSauce(const Source& file);

// A source's bytes by their index, through a window that follows a reader going front to back
// (and a few bytes back): what a reader holds of a file is the window, not the file.
class SourceWindow {
public:
    explicit SourceWindow(const Source& source) : source_(source) {}
    uint8_t operator[](uint64_t at) const {
        if (at < start_ || at - start_ >= window_.size()) move(at);
        return window_[static_cast<size_t>(at - start_)];
    }

private:
    void move(uint64_t at) const;
    const Source& source_;
    mutable Bytes window_;
    mutable uint64_t start_ = 0;
};

// CP437 text (a SAUCE field) as UTF-8 graphics: no byte of it can act on a terminal.
std::string shownText(const std::string& cp437);

// The part of a larger picture that becomes the page, and a width the user imposes (0: none).
struct Placement {
    int column = 0, row = 0;
    int width = 0;
};

// A font an art file brings, and how many of the page's cells draw with each of its glyphs.
struct ArtFont {
    int height = 16;
    Bytes glyphs;               // `height` bytes a glyph, 256 or 512 glyphs
    std::vector<int> pageUses;  // a count for each glyph
};

// What a reader made of an art file.
struct Art {
    Page page = blankPage();           // the 34 x 18 cells at the placement; a space in 07h elsewhere
    int width = 0, height = 0;         // the picture's size in cells
    std::string widthFrom;             // where the width came from, for the import summary
    bool widthGuessed = false;         // widthFrom is a guess that --width can correct
    int mappedColours = 0;             // cells drawn in a colour that became the nearest VGA colour
    bool ice = false;                  // bit 7 of an attribute meant a bright background
    bool cellsOnPage = false;          // some cell fell on the page
    bool cellsLeftOut = false;         // some cell fell outside it
    std::vector<std::string> ignored;  // what the page cannot keep
    std::optional<Sauce> sauce;
    std::optional<ArtFont> font;
};

// What the page cannot keep of the art: its notes, and the font's with the number of page cells
// whose glyph it redraws when `vga` (the VGA font) is there to compare with.
std::vector<std::string> notes(const Art& art, const pc::VgaFont* vga);

// Cells drawn anywhere in a picture `width` cells wide; those inside the placement go into the
// page. The rows the page shows are kept whole, because editing a row moves cells into it.
class Canvas {
public:
    Canvas(Art& art, const Placement& placement, int width);
    // True when the cell is on the page.
    bool put(int column, int row, uint8_t glyph, uint8_t attribute, bool mappedColour = false);
    // Blank cells in `attribute` over columns [from, to) of rows [top, bottom). Erasing is not
    // drawing: the art's size stays.
    void erase(int top, int bottom, int from, int to, uint8_t attribute, bool mappedColour);
    // `count` blank cells at `column`, the rest of the row moved right (off its end).
    void insert(int row, int column, int count, uint8_t attribute, bool mappedColour);
    // `count` cells at `column` taken out, the rest of the row moved left, blanks at its end.
    void remove(int row, int column, int count, uint8_t attribute, bool mappedColour);
    // The screen cleared: the page is blank again.
    void clear();
    // The first row from `row` on that the page keeps, or INT_MAX for none: in the other rows a
    // cell drawn only makes the art larger.
    int keptRowFrom(int row) const;

private:
    struct Cell {
        uint8_t glyph = BlankGlyph, attribute = BlankAttribute;
        bool mapped = false;
    };
    // The kept row, at least `reach` cells long (the cells past its end are untouched blanks),
    // or null for a row the page does not show.
    std::vector<Cell>* line(int row, int reach);
    // A kept cell, copied to the page when it is there.
    void show(int row, int column);
    void showRow(int row);

    Art& art_;
    Placement placement_;
    int width_;
    std::array<std::vector<Cell>, PageRows> rows_;
    std::array<bool, PageColumns * PageRows> mapped_{};
};

// The VGA colour nearest to an RGB colour, among the first `count` (8 for a background that
// may not blink, 16 otherwise); exact tells whether it is that colour.
int nearestVga(uint8_t r, uint8_t g, uint8_t b, int count, bool* exact);

// A file's 16 palette entries given VGA colours one to one, with the least total distance, so
// that distinct entries stay distinct. Without iCE colours entries 0-7 are backgrounds too and
// stay among the first 8.
struct PaletteMapping {
    std::array<uint8_t, 16> vga;
    std::array<bool, 16> exact;  // the entry is that VGA colour
    double farthest = 0;         // the largest distance an entry moved, in RGB
};
PaletteMapping mapPalette(const std::array<pc::Rgb, 16>& palette, bool ice);
// The width of a character file (ANSI, PCBoard, TND): --width, else SAUCE's TInfo1, else 80;
// `art.widthFrom` says which, `format` naming the last.
int characterWidth(const Placement& placement, Art& art, const char* format);
// A palette entry as files store it: red, green and blue of 6 bits each.
pc::Rgb sixBitColour(const uint8_t* rgb);
// Notes the palette when it is not the VGA's: how far its farthest entry moved.
void notePalette(const PaletteMapping& palette, Art& art);
// An attribute of a file with its own palette as the page's: each colour through the mapping.
// With iCE colours bit 7 is part of the background, which may have become a dark one.
uint8_t paletteAttribute(uint8_t attribute, const PaletteMapping& palette, bool ice, bool* mapped);

}  // namespace formats
