// The web host and the page's program. Every call into the page is one of the functions below;
// only webSleep suspends (Asyncify unwinds the editor's stack there and rewinds it when the
// page resolves the promise).
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "editor/editor.h"
#include "text/cp437.h"
#include "hosts/timeofday.h"
#include "hosts/typedtext.h"
#include "hosts/web/keycodes.h"
#include "hosts/web/vgafont_table.h"
#include "pc/machine.h"

// What the page queued, oldest first: the kind (0 when nothing is left), and its fields.
enum EventKind : int {
    NoEvent = 0,
    KeyDown = 1,  // repeat, locks, the character the layout made (0: none); code: the key's place
    KeyUp = 2,    // code: the key's place
    PointerMove = 3,
    ButtonsNow = 4,
    KeyboardLost = 5,
    TextTyped = 6,  // code points from an input method or an on-screen keyboard (webEventText)
    TextPasted = 7  // code points from the system clipboard (webEventText)
};

// The event taken; a text's length goes in fields[0] and its code points stay for webEventText.
EM_JS(int, webNextEvent, (int32_t * fields, char* code, int codeSize), {
    const event = Module.tpeditNextEvent();
    Module.tpeditText = event && event.text;
    if (!event) return 0;
    HEAP32.set(event.text ? [event.text.length] : event.fields, fields >> 2);
    stringToUTF8(event.code || "", code, codeSize);
    return event.kind;
});

EM_JS(void, webEventText, (int32_t * codePoints), { HEAP32.set(Module.tpeditText, codePoints >> 2); });

EM_JS(void, webCopy, (const char* text), { Module.tpeditCopy(UTF8ToString(text)); });

// The canvas's rows `top` to `bottom` (inclusive) from `rgba`, R, G, B, A bytes of the whole
// picture.
EM_JS(void, webPaint,
      (const uint8_t* rgba, int width, int height, int top, int bottom, int blinkOn, int cursorOn), {
          Module.tpeditPaint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top, bottom,
                             blinkOn != 0, cursorOn != 0);
      });

EM_JS(void, webTone, (uint32_t hertz), { Module.tpeditTone(hertz); });

// A character the PC cannot type: the page rings its bell.
EM_JS(void, webBell, (), { Module.tpeditBell(); });

// Resolves when the page queues something or after `milliseconds` (negative: no deadline).
EM_ASYNC_JS(void, webSleep, (double milliseconds, int forInput, int modified),
            { await Module.tpeditSleep(milliseconds, forInput != 0, modified != 0); });

EM_JS(void, webEnded, (int status), { Module.tpeditEnded(status); });

namespace web {

namespace {

constexpr int Dots = 9;

}  // namespace

WebHost::WebHost() : startMillis_(emscripten_get_now()), startSecond_(hosts::timeOfDayNow().second) {
    pixels_.resize(static_cast<size_t>(pc::pixelWidth(Dots)) * pc::PixelHeight);
    rgba_.resize(pixels_.size() * 4);
}

uint64_t WebHost::nowMicros() { return static_cast<uint64_t>((emscripten_get_now() - startMillis_) * 1000); }

void WebHost::draw() {
    shownAt_ = nowMicros();
    pc::BlinkPhase phase = pc::blinkPhaseAt(shownAt_);
    const int width = pc::pixelWidth(Dots);
    // Only the cells that look different are drawn and only their rows go to the canvas: a
    // blinking cursor then costs one cell and one row of cells.
    int topRow = pc::ScreenRows, bottomRow = -1;
    for (int cell = 0; cell < pc::ScreenRows * pc::ScreenColumns; ++cell) {
        if (painted_ && pc::cellLooksAlike(shownFrame_, shownPhase_, frame_, phase, cell)) continue;
        int column = cell % pc::ScreenColumns, row = cell / pc::ScreenColumns;
        pc::renderCell(frame_, vgaFont, Dots, phase, column, row, pixels_.data(), width);
        topRow = std::min(topRow, row);
        bottomRow = row;
    }
    shownFrame_ = frame_;
    shownPhase_ = phase;
    painted_ = true;
    const int top = topRow * pc::GlyphRows, bottom = (bottomRow + 1) * pc::GlyphRows - 1;
    for (int i = top * width; i < (bottom + 1) * width; ++i) {
        uint8_t* out = &rgba_[static_cast<size_t>(i) * 4];
        out[0] = static_cast<uint8_t>(pixels_[i] >> 16);
        out[1] = static_cast<uint8_t>(pixels_[i] >> 8);
        out[2] = static_cast<uint8_t>(pixels_[i]);
        out[3] = static_cast<uint8_t>(pixels_[i] >> 24);
    }
    webPaint(rgba_.data(), width, pc::PixelHeight, top, bottom, phase.blinkOn, phase.cursorOn);
}

void WebHost::present(const pc::Frame& frame) {
    frame_ = frame;
    haveFrame_ = true;
    draw();
}

void WebHost::tone(uint32_t hertz) { webTone(hertz); }

void WebHost::copyGlyphs(const uint8_t* glyphs, int columns, int rows) {
    webCopy(text::glyphsToText(glyphs, columns, rows).c_str());
}

void WebHost::takeEvents(pc::InputQueue& input) {
    int32_t fields[4] = {};
    char code[32];
    for (;;) {
        int kind = webNextEvent(fields, code, sizeof code);
        switch (kind) {
            case NoEvent: return;
            case KeyDown: {
                // The browser tells the locks only with a key: the flag byte follows them then.
                uint8_t locks = static_cast<uint8_t>(fields[1]);
                if (locks != locks_) keyboard_.syncLocks(locks, input);
                locks_ = locks;
                if (!keyboard_.keyDown(keyOfCode(code), locks, fields[0] != 0, input,
                                       static_cast<char32_t>(fields[2])))
                    webBell();
                break;
            }
            case KeyUp: keyboard_.keyUp(keyOfCode(code), input); break;
            case PointerMove:
                input.push_back(pc::InputEvent::pointer(static_cast<int16_t>(std::clamp(fields[0], 0, 639)),
                                                        static_cast<int16_t>(std::clamp(fields[1], 0, 199)),
                                                        static_cast<int16_t>(fields[2]),
                                                        static_cast<int16_t>(fields[3])));
                break;
            case ButtonsNow:
                input.push_back(pc::InputEvent::buttons(static_cast<uint8_t>(fields[0] & 7)));
                break;
            case KeyboardLost: keyboard_.releaseAll(input); break;
            case TextTyped:
            case TextPasted: {
                std::vector<int32_t> points(static_cast<size_t>(fields[0]));
                webEventText(points.data());
                if (kind == TextPasted) paste_.begin();
                for (int32_t ch : points) {
                    if (kind == TextPasted) {
                        paste_.character(static_cast<char32_t>(ch), input);
                    } else if (uint16_t key = hosts::textKeyCode(static_cast<char32_t>(ch))) {
                        input.push_back(pc::InputEvent::key(key));
                    } else {
                        webBell();
                    }
                }
                break;
            }
            default: break;
        }
    }
}

void WebHost::wait(uint64_t deadline, bool forInput, pc::InputQueue& input) {
    for (;;) {
        takeEvents(input);
        uint64_t now = nowMicros();
        // Only a blink or cursor phase that shows on screen wakes the page.
        if (haveFrame_ && now >= pc::nextPictureChange(frame_, shownAt_, true)) draw();
        if (now >= deadline || (forInput && !input.empty())) return;
        uint64_t until =
            std::min(deadline, haveFrame_ ? pc::nextPictureChange(frame_, now, true) : UINT64_MAX);
        double milliseconds = until == UINT64_MAX ? -1 : static_cast<double>(until - now + 999) / 1000;
        webSleep(milliseconds, forInput, state.modifiedCount != 0);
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
