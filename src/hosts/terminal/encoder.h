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
    void colours(uint8_t fg, uint8_t bg, std::string& out);
    void moveTo(int column, int row, std::string& out);

    std::string foregrounds_[16], backgrounds_[16];  // SGR parameters of each colour
    std::vector<int> changes_;  // the cells of this frame that show differently, -1 once sent
    int originColumn_ = 0, originRow_ = 0, rowLeftOut_ = -1;
    bool known_ = false;  // shown_ and the terminal agree
    std::array<Shown, pc::ScreenColumns * pc::ScreenRows> shown_{};
    int fg_ = -1, bg_ = -1;                   // the terminal's current colours, -1: unknown
    int cursorColumn_ = -1, cursorRow_ = -1;  // where output goes next, -1: unknown
    bool cursorVisible_ = false;
    int shownCursorColumn_ = -1, shownCursorRow_ = -1;
};

}  // namespace term
