// The web host: the emulated PC's screen, keyboard, mouse and speaker in a browser page. The
// page (page.js) owns the canvas, the events and the files; this side turns them into what the
// PC sees and suspends at every idle point until the page has something or a deadline comes.
#pragma once
#include <stdint.h>

#include <vector>

#include "hosts/pckeyboard.h"
#include "hosts/picture.h"
#include "pc/host.h"

namespace web {

class WebHost : public pc::Host {
public:
    WebHost();

    uint64_t nowMicros() override;
    uint8_t startSecond() override { return startSecond_; }
    void present(const pc::Frame& frame) override;
    void tone(uint32_t hertz) override;
    void wait(uint64_t deadlineMicros, bool forInput, pc::InputQueue& input) override;
    [[noreturn]] void breakProgram() override;

private:
    void draw();
    void takeEvents(pc::InputQueue& input);

    double startMillis_;
    uint8_t startSecond_;
    hosts::PcKeyboard keyboard_;
    uint8_t locks_ = 0;          // the lock flags the flag byte holds
    hosts::Picture screen_;      // the picture as the display model draws it
    std::vector<uint8_t> rgba_;  // the same as the canvas holds it
    // Where the page's pointer was last, in virtual screen units; the mouse driver starts in the
    // middle.
    int pointerX_ = pc::VirtualWidth / 2, pointerY_ = pc::VirtualHeight / 2;
};

}  // namespace web
