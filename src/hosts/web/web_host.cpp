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
    TextTyped = 6,    // code points from an input method or an on-screen keyboard (webEventText)
    TextPasted = 7,   // code points from the system clipboard (webEventText)
    BlinkingSet = 8,  // 1: blinking cells and the cursor blink, 0: they hold still, shown
    PageKept = 9      // the page's 1224 bytes the page kept of unsaved work (webEventText)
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

// Whether the kept page went onto the editor's page as a change (webEvent PageKept).
EM_JS(void, webPageTaken, (int taken), { Module.tpeditPageTaken(taken != 0); });

EM_JS(void, webCopy, (const char* text), { Module.tpeditCopy(UTF8ToString(text)); });

// A part of the picture to the canvas: `width` x `height` pixels at `left`, `top`, R, G, B, A
// bytes row after row at `rgba`; then, once the frame's parts are all there, its phase.
EM_JS(void, webPaint, (const uint8_t* rgba, int left, int top, int width, int height), {
    Module.tpeditPaint(
        new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), left,
        top);
});
EM_JS(void, webPainted, (int blinkOn, int cursorOn), { Module.tpeditPainted(blinkOn != 0, cursorOn != 0); });

// At rest the page blinks the picture by itself until the editor's next wake-up: the parts of a
// phase (blinkOn * 2 + cursorOn), as webPaint's, for the cursor's cell (group 0) and for the
// blinking ones (1); then the phase shown now, and when each phase is to show (the page's clock,
// milliseconds) and which.
EM_JS(void, webBlinkPart,
      (int phase, int group, const uint8_t* rgba, int left, int top, int width, int height), {
          Module.tpeditBlinkPart(
              phase, group,
              new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4)), width,
                            height),
              left, top);
      });
EM_JS(void, webBlinks, (int shown, const double* times, const int32_t* phases, int count), {
    Module.tpeditBlinks(shown, Array.from(HEAPF64.subarray(times >> 3, (times >> 3) + count)),
                        Array.from(HEAP32.subarray(phases >> 2, (phases >> 2) + count)));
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

// A part of the picture, in pixels.
struct Rect {
    int left, top, width, height;
};

// The cells as parts of the picture, a part for each run of them in a row, a run above one of
// the same columns taken in: a blink is its cells, a new screen one part.
std::vector<Rect> partsOf(const std::vector<int>& cells, int dots) {
    struct Run {
        int left, right, top, bottom;  // cells
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < cells.size();) {
        int row = cells[i] / pc::ScreenColumns, left = cells[i] % pc::ScreenColumns, right = left;
        for (++i; i < cells.size() && right + 1 < pc::ScreenColumns &&
                  cells[i] == row * pc::ScreenColumns + right + 1;
             ++i)
            ++right;
        bool below = false;
        for (Run& run : runs) {
            if (run.bottom == row - 1 && run.left == left && run.right == right) {
                run.bottom = row;
                below = true;
            }
        }
        if (!below) runs.push_back({left, right, row, row});
    }
    std::vector<Rect> parts;
    for (const Run& run : runs) {
        parts.push_back({run.left * dots, run.top * pc::GlyphRows, (run.right - run.left + 1) * dots,
                         (run.bottom - run.top + 1) * pc::GlyphRows});
    }
    return parts;
}

// The smallest part of `part` outside which `a` and `b` (whole pictures `width` wide) agree;
// empty (width 0) when they agree everywhere in it.
Rect differingPart(const uint32_t* a, const uint32_t* b, int width, Rect part) {
    int left = part.left + part.width, right = part.left - 1, top = part.top + part.height,
        bottom = part.top - 1;
    for (int y = part.top; y < part.top + part.height; ++y) {
        for (int x = part.left; x < part.left + part.width; ++x) {
            size_t at = static_cast<size_t>(y) * width + x;
            if (a[at] == b[at]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < left ? Rect{0, 0, 0, 0} : Rect{left, top, right - left + 1, bottom - top + 1};
}

// A part of `pixels` (a whole picture `width` wide) to `send`, as R, G, B, A rows in `rgba`
// with its place and size.
template <typename Send>
void sendPart(const uint32_t* pixels, int width, Rect part, std::vector<uint8_t>& rgba, Send send) {
    for (int y = 0; y < part.height; ++y) {
        web::toRgba(pixels + static_cast<size_t>(part.top + y) * width + part.left,
                    static_cast<size_t>(part.width), &rgba[static_cast<size_t>(y) * part.width * 4]);
    }
    send(rgba.data(), part.left, part.top, part.width, part.height);
}

}  // namespace

WebHost::WebHost()
    : startMillis_(emscripten_get_now()), startSecond_(hosts::timeOfDayNow().second), screen_(vgaFont, Dots) {
    rgba_.resize(static_cast<size_t>(screen_.width()) * screen_.height() * 4);
    screen_.setBlinking(webBlinking() != 0);
    webVirtualScreen(pc::VirtualWidth, pc::VirtualHeight);
}

uint64_t WebHost::nowMicros() { return static_cast<uint64_t>((emscripten_get_now() - startMillis_) * 1000); }

void WebHost::draw() {
    for (Rect part : partsOf(screen_.draw(nowMicros(), false), screen_.dots()))
        sendPart(screen_.pixels(), screen_.width(), part, rgba_, webPaint);
    pc::BlinkPhase phase = screen_.phase();
    webPainted(phase.blinkOn, phase.cursorOn);
}

// The page blinks the picture while the editor rests: every cell a phase changes drawn in each
// phase to come within a minute, and when each comes. The editor wakes at the last, or at
// input, and draws those cells again, the page having shown other phases meanwhile.
uint64_t WebHost::handOutBlinks(uint64_t now) {
    constexpr int Changes = 512;  // a minute of the cursor's
    const pc::Frame& frame = screen_.frame();
    std::vector<double> times;
    std::vector<int32_t> phases;
    uint64_t at = now;
    for (int i = 0; i < Changes; ++i) {
        at = pc::nextPictureChange(frame, at, true);
        pc::BlinkPhase phase = pc::blinkPhaseAt(at);
        times.push_back(startMillis_ + static_cast<double>(at) / 1000);
        phases.push_back(phase.blinkOn * 2 + phase.cursorOn);
    }
    // The cursor's cell changes with the cursor's phase, the blinking ones with the blink's: each
    // change of phase shows again only the group it changes.
    std::vector<int> groups[2];
    for (int cell = 0; cell < pc::ScreenRows * pc::ScreenColumns; ++cell) {
        if (cell == frame.cursorCell()) groups[0].push_back(cell);
        if (pc::cellBlinks(frame.cells[cell])) groups[1].push_back(cell);
    }
    // Each phase's cells, and only as much of them as looks different in the group's other phase.
    const size_t size = static_cast<size_t>(screen_.width()) * screen_.height();
    phasePixels_.resize(size);
    otherPixels_.resize(size);
    auto render = [&frame](const std::vector<int>& cells, int phase, uint32_t* into) {
        for (int cell : cells) {
            pc::renderCell(frame, vgaFont, Dots, {phase / 2 != 0, phase % 2 != 0}, cell % pc::ScreenColumns,
                           cell / pc::ScreenColumns, into, pc::pixelWidth(Dots));
        }
    };
    for (int phase = 0; phase < 4; ++phase) {
        if (std::find(phases.begin(), phases.end(), phase) == phases.end()) continue;
        for (int group = 0; group < 2; ++group) {
            render(groups[group], phase, phasePixels_.data());
            render(groups[group], phase ^ (group == 0 ? 1 : 2), otherPixels_.data());
            for (Rect part : partsOf(groups[group], Dots)) {
                Rect changed = differingPart(phasePixels_.data(), otherPixels_.data(), screen_.width(), part);
                if (changed.width == 0) continue;
                sendPart(phasePixels_.data(), screen_.width(), changed, rgba_,
                         [phase, group](const uint8_t* rgba, int left, int top, int width, int height) {
                             webBlinkPart(phase, group, rgba, left, top, width, height);
                         });
            }
        }
    }
    pc::BlinkPhase shown = screen_.phase();
    webBlinks(shown.blinkOn * 2 + shown.cursorOn, times.data(), phases.data(),
              static_cast<int>(times.size()));
    screen_.phaseShownElsewhere();
    return at;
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

bool WebHost::takeEvents(pc::InputQueue& input) {
    int32_t fields[4] = {};
    char code[32];
    bool pageChanged = false;
    for (;;) {
        int kind = webNextEvent(fields, code, sizeof code);
        switch (kind) {
            case NoEvent: return pageChanged;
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
            case PageKept: {
                std::vector<int32_t> bytes(static_cast<size_t>(fields[0]));
                webEventText(bytes.data());
                uint8_t page[EditorPageBytes];
                bool taken = bytes.size() == EditorPageBytes;
                if (taken) {
                    std::copy(bytes.begin(), bytes.end(), page);
                    taken = editorTakePage(page);
                }
                pageChanged = pageChanged || taken;
                webPageTaken(taken);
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
        // A page taken returns to the editor with no input, for the machine to show it.
        bool pageChanged = takeEvents(input);
        uint64_t now = nowMicros();
        // Only a blink or cursor phase that shows on screen wakes the page.
        if (screen_.due(now)) draw();
        if (now >= deadline || (forInput && (!input.empty() || pageChanged))) return;
        if (forInput) showFile();
        uint64_t until = std::min(deadline, screen_.nextChange(now));
        if (forInput && deadline == UINT64_MAX && until != UINT64_MAX) until = handOutBlinks(now);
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
