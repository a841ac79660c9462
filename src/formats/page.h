// A title page as the command line sees it, and what a reader makes of an art file.
#pragma once
#include <stdint.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/sauce.h"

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

// CP437 text (a SAUCE field) as UTF-8 graphics: no byte of it can act on a terminal.
std::string shownText(const std::string& cp437);

// The part of a larger picture that becomes the page, and a width the user imposes (0: none).
struct Placement {
    int column = 0, row = 0;
    int width = 0;
};

// What a reader made of an art file.
struct Art {
    Page page = blankPage();           // the 34 x 18 cells at the placement; a space in 07h elsewhere
    int width = 0, height = 0;         // the picture's size in cells
    std::string widthFrom;             // where the width came from, for the import summary
    int mappedColours = 0;             // cells drawn in a colour that became the nearest VGA colour
    bool ice = false;                  // bit 7 of an attribute meant a bright background
    std::vector<std::string> ignored;  // what the page cannot keep
    std::optional<Sauce> sauce;
};

// Cells drawn anywhere in a picture; those inside the placement go into the page.
class Canvas {
public:
    Canvas(Art& art, const Placement& placement) : art_(art), placement_(placement) {}
    void put(int column, int row, uint8_t glyph, uint8_t attribute, bool mappedColour = false);
    // The screen cleared: the page is blank again.
    void clear();

private:
    Art& art_;
    Placement placement_;
    std::array<bool, PageColumns * PageRows> mapped_{};
};

// The VGA colour nearest to an RGB colour, among the first `count` (8 for a background that
// may not blink, 16 otherwise); exact tells whether it is that colour.
int nearestVga(uint8_t r, uint8_t g, uint8_t b, int count, bool* exact);

}  // namespace formats
