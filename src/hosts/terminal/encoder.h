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
    // Where the terminal's cursor stands and the colours it writes with (the SGR colours, which
    // reverse video swaps); -1: not known.
    struct Pen {
        int column, row, fg, bg;
        bool reversed;
    };
    // The pen after a run written as it is or under reverse video, whichever writes less.
    static Pen penAfter(const Run& run, bool reversed);
    void colours(const Pen& to, std::string& out);
    int colourLength(const Pen& from, const Pen& to) const;
    void moveTo(int column, int row, std::string& out);
    int moveLength(const Pen& from, int column, int row) const;  // the bytes moveTo writes from there
    // The runs in the order, and each in the colours, that write the fewest bytes, the cursor's
    // last move included.
    void orderRuns(const pc::Frame& frame, bool cursorShown);
    void orderRunsByColour();

    std::string foregrounds_[16], backgrounds_[16];  // SGR parameters of each colour
    std::vector<Run> runs_;                          // this frame's changed cells
    std::vector<int> order_;                         // the order runs_ go out in
    std::vector<bool> reversed_;                     // runs_ that go out under reverse video
    int originColumn_ = 0, originRow_ = 0, rowLeftOut_ = -1;
    bool known_ = false;  // shown_ and the terminal agree
    std::array<Shown, pc::ScreenColumns * pc::ScreenRows> shown_{};
    Pen pen_{};  // the terminal's cursor and colours
    bool cursorVisible_ = false;
    int shownCursorColumn_ = -1, shownCursorRow_ = -1;
};

}  // namespace term
