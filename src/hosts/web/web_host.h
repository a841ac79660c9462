// The web host: the emulated PC's screen, keyboard, mouse and speaker in a browser page. The
// page (page.js) owns the canvas, the events and the files; this side turns them into what the
// PC sees and suspends at every idle point until the page has something or a deadline comes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "hosts/pckeyboard.h"
#include "hosts/picture.h"
#include "pc/host.h"

namespace web {

// The display model's 0xAARRGGBB pixels as a canvas holds them: R, G, B, A bytes.
void toRgba(const uint32_t* argb, size_t count, uint8_t* rgba);

class WebHost : public pc::Host {
public:
    WebHost();

    uint64_t nowMicros() override;
    uint8_t startSecond() override { return startSecond_; }
    void present(const pc::Frame& frame) override;
    void tone(uint32_t hertz) override;
    void copyGlyphs(const uint8_t* glyphs, int columns, int rows) override;
    void wait(uint64_t deadlineMicros, bool forInput, pc::InputQueue& input) override;
    [[noreturn]] void breakProgram() override;

private:
    void draw();
    uint64_t handOutBlinks(uint64_t now);
    void showFile();
    void takeEvents(pc::InputQueue& input);

    double startMillis_;
    uint8_t startSecond_;
    hosts::PcKeyboard keyboard_;
    uint8_t locks_ = 0;                           // the lock flags the flag byte holds
    hosts::Picture screen_;                       // the picture as the display model draws it
    std::vector<uint8_t> rgba_;                   // a part of it as the canvas takes it
    std::vector<uint32_t> phasePixels_;           // cells drawn in the phases the page shows itself,
    std::vector<uint32_t> otherPixels_;           // and in the phases they take turns with
    uint16_t bottomRow_[pc::ScreenColumns] = {};  // the cells the page was told of last
    bool fileShown_ = false;
    std::string shownName_;  // what the page was told of the title file
    bool shownModified_ = false;
    // Where the page's pointer was last, in virtual screen units; the mouse driver starts in the
    // middle.
    int pointerX_ = pc::VirtualWidth / 2, pointerY_ = pc::VirtualHeight / 2;
};

}  // namespace web
