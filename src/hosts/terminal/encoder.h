// Turns the PC's frames into terminal output: only the cells that changed, CP437 as Unicode
// graphics, the VGA colours at the depth the terminal has, blink, the pointer and the cursor.
#pragma once
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/host.h"
#include "text/colour.h"

namespace term {

// The sequence that asks the terminal to set the system clipboard to `text` (OSC 52); a
// terminal that does not know it passes it over.
std::string clipboardSequence(const std::string& text);

class Encoder {
public:
    explicit Encoder(text::ColourDepth depth);

    // Where the screen's top left cell goes in the terminal, 0-based, and the screen row left
    // out (-1: none), whose cells are never sent and below which rows go one terminal row up;
    // redraws everything.
    void setOrigin(int column, int row, int rowLeftOut = -1);
    // The terminal's contents are unknown (a resize, a return from the background).
    void invalidate();
    // Appends what takes the terminal from the last frame encoded to `frame`, as one
    // synchronized update; nothing when nothing shows differently. `blinkOn`: the blink phase
    // in which blinking glyphs show.
    void encode(const pc::Frame& frame, bool blinkOn, std::string& out);
    // A notice in place of the screen, for a terminal that is too small.
    void notice(int columns, int rows, std::string& out);

private:
    struct Shown {
        uint8_t glyph = 0;
        uint8_t fg = 0, bg = 0;
        bool operator==(const Shown&) const = default;
    };
    // Changed cells side by side in one row and one colour, written left to right.
    struct Run {
        int row, first, last;
        uint8_t fg, bg;
        bool ascii;  // every glyph one cell wide in any terminal
    };
    // Where the terminal's cursor and colours stand; -1: not known.
    struct Pen {
        int column, row, fg, bg;
    };
    void colours(uint8_t fg, uint8_t bg, std::string& out);
    void moveTo(int column, int row, std::string& out);
    int moveLength(const Pen& from, int column, int row) const;  // the bytes moveTo writes from there
    static Pen penAfter(const Run& run);
    int colourLength(const Pen& from, int fg, int bg) const;
    // The runs in the order that writes the fewest bytes, the cursor's last move included.
    void orderRuns(const pc::Frame& frame, bool cursorShown);
    void orderRunsByColour();

    std::string foregrounds_[16], backgrounds_[16];  // SGR parameters of each colour
    std::vector<Run> runs_;                          // this frame's changed cells
    std::vector<int> order_;                         // the order runs_ go out in
    int originColumn_ = 0, originRow_ = 0, rowLeftOut_ = -1;
    bool known_ = false;  // shown_ and the terminal agree
    std::array<Shown, pc::ScreenColumns * pc::ScreenRows> shown_{};
    int fg_ = -1, bg_ = -1;                   // the terminal's current colours, -1: unknown
    int cursorColumn_ = -1, cursorRow_ = -1;  // where output goes next, -1: unknown
    bool cursorVisible_ = false;
    int shownCursorColumn_ = -1, shownCursorRow_ = -1;
};

}  // namespace term
