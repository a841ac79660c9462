// The web host and the page's program. Every call into the page is one of the functions below;
// only webSleep suspends (Asyncify unwinds the editor's stack there and rewinds it when the
// page resolves the promise).
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "editor/run.h"
#include "hosts/timeofday.h"
#include "hosts/web/keycodes.h"
#include "hosts/web/vgafont_table.h"
#include "pc/machine.h"

// What the page queued, oldest first: the kind (0 when nothing is left), and its fields.
enum EventKind : int {
    NoEvent = 0,
    KeyDown = 1,
    KeyUp = 2,
    PointerMove = 3,
    ButtonsNow = 4,
    KeyboardLost = 5
};

EM_JS(int, webNextEvent, (int32_t * fields, char* code, int codeSize), {
    const event = Module.tpeditNextEvent();
    if (!event) return 0;
    HEAP32.set(event.fields, fields >> 2);
    stringToUTF8(event.code || "", code, codeSize);
    return event.kind;
});

// The canvas's rows `top` to `bottom` (inclusive) from `rgba`, R, G, B, A bytes of the whole
// picture.
EM_JS(void, webPaint,
      (const uint8_t* rgba, int width, int height, int top, int bottom, int blinkOn, int cursorOn), {
          Module.tpeditPaint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top, bottom,
                             blinkOn != 0, cursorOn != 0);
      });

EM_JS(void, webTone, (uint32_t hertz), { Module.tpeditTone(hertz); });

// The mouse driver's virtual screen, where the page's pointer events place the pointer.
EM_JS(void, webVirtualScreen, (int width, int height), { Module.tpeditVirtualScreen({width, height}); });

// Resolves when the page queues something or after `milliseconds` (negative: no deadline).
EM_ASYNC_JS(void, webSleep, (double milliseconds, int forInput, int modified),
            { await Module.tpeditSleep(milliseconds, forInput != 0, modified != 0); });

EM_JS(void, webEnded, (int status), { Module.tpeditEnded(status); });

namespace web {

namespace {

constexpr int Dots = 9;

}  // namespace

WebHost::WebHost()
    : startMillis_(emscripten_get_now()), startSecond_(hosts::timeOfDayNow().second), screen_(vgaFont, Dots) {
    rgba_.resize(static_cast<size_t>(screen_.width()) * screen_.height() * 4);
    webVirtualScreen(pc::VirtualWidth, pc::VirtualHeight);
}

uint64_t WebHost::nowMicros() { return static_cast<uint64_t>((emscripten_get_now() - startMillis_) * 1000); }

void WebHost::draw() {
    const std::vector<int>& drawn = screen_.draw(nowMicros(), false);
    // Only the rows of cells drawn go to the canvas: a blinking cursor then costs one cell and
    // one row of cells.
    const int width = screen_.width();
    const int top = drawn.empty() ? 0 : drawn.front() / pc::ScreenColumns * pc::GlyphRows;
    const int bottom = drawn.empty() ? -1 : (drawn.back() / pc::ScreenColumns + 1) * pc::GlyphRows - 1;
    const uint32_t* pixels = screen_.pixels();
    for (int i = top * width; i < (bottom + 1) * width; ++i) {
        uint8_t* out = &rgba_[static_cast<size_t>(i) * 4];
        out[0] = static_cast<uint8_t>(pixels[i] >> 16);
        out[1] = static_cast<uint8_t>(pixels[i] >> 8);
        out[2] = static_cast<uint8_t>(pixels[i]);
        out[3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    pc::BlinkPhase phase = screen_.phase();
    webPaint(rgba_.data(), width, screen_.height(), top, bottom, phase.blinkOn, phase.cursorOn);
}

void WebHost::present(const pc::Frame& frame) {
    screen_.show(frame);
    draw();
}

void WebHost::tone(uint32_t hertz) { webTone(hertz); }

void WebHost::takeEvents(pc::InputQueue& input) {
    int32_t fields[4];
    char code[32];
    for (;;) {
        switch (webNextEvent(fields, code, sizeof code)) {
            case NoEvent: return;
            case KeyDown: {
                // The browser tells the locks only with a key: the flag byte follows them then.
                uint8_t locks = static_cast<uint8_t>(fields[1]);
                if (locks != locks_) keyboard_.syncLocks(locks, input);
                locks_ = locks;
                keyboard_.keyDown(keyOfCode(code), locks, fields[0] != 0, input);
                break;
            }
            case KeyUp: keyboard_.keyUp(keyOfCode(code), input); break;
            case PointerMove: {
                int x = std::clamp(fields[0], 0, pc::VirtualWidth - 1);
                int y = std::clamp(fields[1], 0, pc::VirtualHeight - 1);
                input.push_back(pc::InputEvent::pointer(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                        pc::mickeysAcross(pointerX_, x),
                                                        pc::mickeysDown(pointerY_, y)));
                pointerX_ = x;
                pointerY_ = y;
                break;
            }
            case ButtonsNow:
                input.push_back(pc::InputEvent::buttons(static_cast<uint8_t>(fields[0] & 7)));
                break;
            case KeyboardLost: keyboard_.releaseAll(input); break;
            default: break;
        }
    }
}

void WebHost::wait(uint64_t deadline, bool forInput, pc::InputQueue& input) {
    for (;;) {
        takeEvents(input);
        uint64_t now = nowMicros();
        // Only a blink or cursor phase that shows on screen wakes the page.
        if (screen_.due(now)) draw();
        if (now >= deadline || (forInput && !input.empty())) return;
        uint64_t until = std::min(deadline, screen_.nextChange(now));
        double milliseconds = until == UINT64_MAX ? -1 : static_cast<double>(until - now + 999) / 1000;
        webSleep(milliseconds, forInput, editorModified());
    }
}

// The page ends the run and takes no more input, so the editor waits here for good: DOS does
// not come back from ending a program either.
void WebHost::breakProgram() {
    webEnded(0);
    for (;;) webSleep(-1, false, false);
}

}  // namespace web

int main(int argc, char** argv) {
    web::WebHost host;
    pc::Machine machine(host, hosts::timeOfDayNow().bootTicks);
    int status = runEditor(argc, argv);
    webEnded(status);
    return status;
}
