// What a pixel host (the window, the web page) shows: the newest frame at one pixel a dot,
// redrawn only where a cell looks different, and when it next changes by itself (a blink or
// the cursor's phase), for the host's wait.
#pragma once
#include <stdint.h>

#include <vector>

#include "pc/display.h"

namespace hosts {

class Picture {
public:
    // `font` must outlive the picture; it may be loaded after the picture is made.
    Picture(const pc::VgaFont& font, int dots);

    // The frame the PC presents; it shows from the next draw().
    void show(const pc::Frame& frame);
    // Off: blinking cells and the cursor hold still in the phase that shows them (for those who
    // ask the system for reduced motion); from the next draw().
    void setBlinking(bool on) { blinking_ = on; }
    bool hasFrame() const { return hasFrame_; }
    const pc::Frame& frame() const { return frame_; }
    // Whether the phase can change a cell of a frame: the cursor's, or a blinking one.
    static bool changesWithPhase(const pc::Frame& frame, int cell) {
        return pc::cellBlinks(frame.cells[cell]) || cell == frame.cursorCell();
    }
    // The host showed other phases of the frame meanwhile (the web page blinks the picture by
    // itself at rest): the next draw() draws again every cell that a phase changes.
    void phaseShownElsewhere() { phaseElsewhere_ = true; }
    // Brings the pixels up to the frame in its phase at `now` and returns the cells drawn
    // (row * ScreenColumns + column): only those that look different, or all when `whole`.
    const std::vector<int>& draw(uint64_t now, bool whole);
    // Whether what draw() made last looks different by `now` without a new frame.
    bool due(uint64_t now) const { return now >= changeAfter(shownAt_); }
    // The first moment after `now` at which the frame's picture changes by itself; UINT64_MAX
    // when it never does.
    uint64_t nextChange(uint64_t now) const { return changeAfter(now); }

    int dots() const { return dots_; }
    int width() const { return pc::pixelWidth(dots_); }
    int height() const { return pc::PixelHeight; }
    // width() x height(), 0xAARRGGBB, row after row; the buffer stays where it is.
    uint32_t* pixels() { return pixels_.data(); }
    pc::BlinkPhase phase() const { return shownPhase_; }

private:
    uint64_t changeAfter(uint64_t micros) const;

    const pc::VgaFont& font_;
    int dots_;
    std::vector<uint32_t> pixels_;
    std::vector<int> drawn_;
    pc::Frame frame_{};
    bool hasFrame_ = false;
    pc::Frame shownFrame_{};  // what the pixels hold, in shownPhase_
    pc::BlinkPhase shownPhase_;
    bool drawnOnce_ = false;
    bool blinking_ = true;
    bool phaseElsewhere_ = false;
    uint64_t shownAt_ = 0;  // when the pixels were brought up to date
};

}  // namespace hosts
