// The pixel hosts' picture: the display model's cells, drawn where they changed.
#include "hosts/picture.h"

#include <stddef.h>

namespace hosts {

Picture::Picture(const pc::VgaFont& font, int dots)
    : font_(font), dots_(dots), pixels_(static_cast<size_t>(pc::pixelWidth(dots)) * pc::PixelHeight) {
    drawn_.reserve(pc::ScreenRows * pc::ScreenColumns);
}

void Picture::show(const pc::Frame& frame) {
    frame_ = frame;
    hasFrame_ = true;
}

const std::vector<int>& Picture::draw(uint64_t now, bool whole) {
    shownAt_ = now;
    pc::BlinkPhase phase = blinking_ ? pc::blinkPhaseAt(now) : pc::BlinkPhase{};
    whole = whole || !drawnOnce_;
    drawn_.clear();
    // With the frame as it was, only the phase can change a cell: the cursor's and blinking
    // ones (a blink costs the host that much, not a look at every cell).
    const bool samePicture = !whole && frame_ == shownFrame_;
    for (int cell = 0; cell < pc::ScreenRows * pc::ScreenColumns; ++cell) {
        bool phased = changesWithPhase(frame_, cell) || changesWithPhase(shownFrame_, cell);
        if (samePicture && !phased) continue;
        if (!whole && !(phaseElsewhere_ && phased) &&
            pc::cellLooksAlike(shownFrame_, shownPhase_, frame_, phase, cell))
            continue;
        pc::renderCell(frame_, font_, dots_, phase, cell % pc::ScreenColumns, cell / pc::ScreenColumns,
                       pixels_.data(), width());
        drawn_.push_back(cell);
    }
    shownFrame_ = frame_;
    shownPhase_ = phase;
    drawnOnce_ = true;
    phaseElsewhere_ = false;
    return drawn_;
}

// Both pixel hosts draw the cursor themselves.
uint64_t Picture::changeAfter(uint64_t micros) const {
    return hasFrame_ && blinking_ ? pc::nextPictureChange(frame_, micros, true) : UINT64_MAX;
}

}  // namespace hosts
