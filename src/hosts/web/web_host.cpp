// The web host and the page's program. Every call into the page is one of the functions below;
// only webSleep suspends (Asyncify unwinds the editor's stack there and rewinds it when the
// page resolves the promise).
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "editor/run.h"
#include "hosts/timeofday.h"
#include "hosts/typedtext.h"
#include "hosts/web/keycodes.h"
#include "hosts/web/vgafont_table.h"
#include "pc/machine.h"
#include "text/cp437.h"

// What the page queued, oldest first: the kind (0 when nothing is left), and its fields.
enum EventKind : int {
    NoEvent = 0,
    KeyDown = 1,  // repeat, locks, the character the layout made (0: none); code: the key's place
    KeyUp = 2,    // code: the key's place
    PointerMove = 3,
    ButtonsNow = 4,
    KeyboardLost = 5,
    TextTyped = 6,   // code points from an input method or an on-screen keyboard (webEventText)
    TextPasted = 7,  // code points from the system clipboard (webEventText)
    BlinkingSet = 8  // 1: blinking cells and the cursor blink, 0: they hold still, shown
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

// The canvas's pixels from `left`, `top` to `right`, `bottom` (inclusive) from `rgba`, R, G, B,
// A bytes of the whole picture.
EM_JS(void, webPaint,
      (const uint8_t* rgba, int width, int height, int left, int top, int right, int bottom, int blinkOn,
       int cursorOn),
      {
          Module.tpeditPaint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, left, top,
                             right, bottom, blinkOn != 0, cursorOn != 0);
      });

EM_JS(void, webTone, (uint32_t hertz), { Module.tpeditTone(hertz); });

// A character the PC cannot type: the page rings its bell.
EM_JS(void, webBell, (), { Module.tpeditBell(); });

// The mouse driver's virtual screen, where the page's pointer events place the pointer.
EM_JS(void, webVirtualScreen, (int width, int height), { Module.tpeditVirtualScreen({width, height}); });

// Resolves when the page queues something or after `milliseconds` (negative: no deadline).
EM_ASYNC_JS(void, webSleep, (double milliseconds, int forInput, int modified),
            { await Module.tpeditSleep(milliseconds, forInput != 0, modified != 0); });

EM_JS(void, webEnded, (int status), { Module.tpeditEnded(status); });

// The page's title file as the user named it ("" when none is open) and whether it has unsaved
// changes, when either changed.
EM_JS(void, webFile, (const char* name, int modified),
      { Module.tpeditFile(UTF8ToString(name), modified != 0); });

// The bottom row's text, when it changed: the status line, the prompts, the save question and
// the errors, for a screen reader.
EM_JS(void, webBottomLine, (const char* text), { Module.tpeditBottomLine(UTF8ToString(text)); });

// Whether the page lets the picture blink (not when the system asks for reduced motion).
EM_JS(int, webBlinking, (), { return Module.tpeditBlinking() ? 1 : 0; });

namespace web {

void toRgba(const uint32_t* argb, size_t count, uint8_t* rgba) {
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
}

namespace {

constexpr int Dots = 9;

}  // namespace

WebHost::WebHost()
    : startMillis_(emscripten_get_now()), startSecond_(hosts::timeOfDayNow().second), screen_(vgaFont, Dots) {
    rgba_.resize(static_cast<size_t>(screen_.width()) * screen_.height() * 4);
    screen_.setBlinking(webBlinking() != 0);
    webVirtualScreen(pc::VirtualWidth, pc::VirtualHeight);
}

uint64_t WebHost::nowMicros() { return static_cast<uint64_t>((emscripten_get_now() - startMillis_) * 1000); }

void WebHost::draw() {
    const std::vector<int>& drawn = screen_.draw(nowMicros(), false);
    // Only the cells drawn go to the canvas: a blinking cursor then costs one cell.
    const int width = screen_.width(), dots = screen_.dots();
    int left = pc::ScreenColumns, right = -1, top = pc::ScreenRows, bottom = -1;
    for (int cell : drawn) {
        left = std::min(left, cell % pc::ScreenColumns);
        right = std::max(right, cell % pc::ScreenColumns);
        top = std::min(top, cell / pc::ScreenColumns);
        bottom = std::max(bottom, cell / pc::ScreenColumns);
    }
    for (int y = top * pc::GlyphRows; y < (bottom + 1) * pc::GlyphRows; ++y) {
        size_t first = static_cast<size_t>(y) * width + static_cast<size_t>(left) * dots;
        toRgba(screen_.pixels() + first, static_cast<size_t>(right - left + 1) * dots, &rgba_[first * 4]);
    }
    pc::BlinkPhase phase = screen_.phase();
    webPaint(rgba_.data(), width, screen_.height(), left * dots, top * pc::GlyphRows, (right + 1) * dots - 1,
             (bottom + 1) * pc::GlyphRows - 1, phase.blinkOn, phase.cursorOn);
}

void WebHost::present(const pc::Frame& frame) {
    const uint16_t* bottom = frame.cells + (pc::ScreenRows - 1) * pc::ScreenColumns;
    if (!screen_.hasFrame() || !std::equal(bottom, bottom + pc::ScreenColumns, bottomRow_)) {
        std::copy(bottom, bottom + pc::ScreenColumns, bottomRow_);
        uint8_t glyphs[pc::ScreenColumns];
        for (int column = 0; column < pc::ScreenColumns; ++column)
            glyphs[column] = static_cast<uint8_t>(bottom[column]);
        webBottomLine(text::glyphsToText(glyphs, pc::ScreenColumns, 1).c_str());
    }
    screen_.show(frame);
    draw();
}

void WebHost::showFile() {
    bool modified = editorModified();
    const char* name = editorFileName();
    if (fileShown_ && shownName_ == name && shownModified_ == modified) return;
    fileShown_ = true;
    shownName_ = name;
    shownModified_ = modified;
    webFile(name, modified);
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
            case TextTyped: {
                std::vector<int32_t> points(static_cast<size_t>(fields[0]));
                webEventText(points.data());
                for (int32_t ch : points) {
                    if (uint16_t key = hosts::textKeyCode(static_cast<char32_t>(ch)))
                        input.push_back(pc::InputEvent::key(key));
                    else
                        webBell();
                }
                break;
            }
            case TextPasted: {
                std::vector<int32_t> points(static_cast<size_t>(fields[0]));
                webEventText(points.data());
                keyboard_.paste(std::u32string(points.begin(), points.end()), input);
                break;
            }
            case BlinkingSet:
                screen_.setBlinking(fields[0] != 0);
                if (screen_.hasFrame()) draw();
                break;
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
        if (forInput) showFile();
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
