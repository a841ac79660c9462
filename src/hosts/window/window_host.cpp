// The SDL2 window host and `tpedit --window`: the editor runs on the main thread and the host
// blocks in SDL's event wait at every idle point, waking for input or the next blink.
#include "hosts/window/window_host.h"

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "editor/run.h"
#include "hosts/editorentry.h"
#include "hosts/recovery.h"
#include "hosts/timeofday.h"
#include "hosts/window/windowmanager.h"
#include "pc/machine.h"
#include "text/cp437.h"
#include "text/vgafont.h"

namespace window {

namespace {

constexpr uint16_t EscKey = 0x011B;
// The bell for a character the PC cannot type: the BIOS's beep, short.
constexpr uint32_t BellHertz = 896;
constexpr uint64_t BellMicros = 100000;

// A signal of hosts::EndSignals, taken at the next idle point: the signal interrupts SDL's wait.
// SDL's own handlers would take SIGINT and SIGTERM alone, as SDL_QUIT.
volatile sig_atomic_t endSignal = 0;
void onEndSignal(int sig) { endSignal = sig; }

// Xlib's own handler for a lost connection to the X server ends the program at once (status 1):
// the page goes beside its file first, as when a terminal goes away. Xlib is SDL's, loaded by
// SDL; the handler takes its Display* as an opaque pointer.
using DisplayLostHandler = int (*)(void*);
[[noreturn]] int onDisplayLost(void*) {
    fputs("tpedit: the connection to the display is lost\n", stderr);
    hosts::Recovery recovery;
    if (pc::Machine::isInstalled()) recovery = hosts::saveUnsavedPage();
    fputs(recovery.message.c_str(), stderr);
    fflush(stderr);
    _exit(recovery.failed ? 1 : 129);
}

void watchDisplayConnection() {
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = DisplayLostHandler (*)(DisplayLostHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(onDisplayLost);
    dlclose(xlib);  // SDL keeps it loaded
}

// A display to open a window on: SDL would otherwise fall back to an invisible one.
bool haveDisplay(std::string* error) {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(name);
        if (value && *value) return true;
    }
    *error = "no display to open a window on (DISPLAY is not set)";
    return false;
}

uint8_t buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return pc::ButtonLeft;
        case SDL_BUTTON_RIGHT: return pc::ButtonRight;
        case SDL_BUTTON_MIDDLE: return pc::ButtonMiddle;
        default: return 0;
    }
}

}  // namespace

WindowHost::WindowHost(WindowOptions options)
    : options_(options),
      start_(std::chrono::steady_clock::now()),
      startSecond_(hosts::timeOfDayNow().second),
      screen_(font_, options_.dots) {}

WindowHost::~WindowHost() {
    if (videoStarted_) {
        for (int sig : hosts::EndSignals) signal(sig, SIG_DFL);
    }
    speaker_.reset();
    if (dots_) SDL_FreeSurface(dots_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool WindowHost::open(std::string* error) {
    if (!text::loadVgaFont(text::vgaFontPath(options_.dots), &font_, error)) return false;
    if (!haveDisplay(error)) return false;
    // Closing the window asks the editor to end; only signals end it at once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    // A DISPLAY that names no server would leave SDL on its offscreen driver: a window no one
    // sees, with the editor running in it.
    const char* asked = getenv("SDL_VIDEODRIVER");
    if ((!asked || !*asked) && strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0) {
        const char* display = getenv("DISPLAY");
        *error = std::string("no display to open a window on (cannot reach DISPLAY ") +
                 (display ? display : "") + ")";
        return false;
    }
    endSignal = 0;
    for (int sig : hosts::EndSignals) signal(sig, onEndSignal);
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) watchDisplayConnection();
    int width = pc::pixelWidth(options_.dots);
    int height = options_.aspect ? width * 3 / 4 : pc::PixelHeight;
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (width * (scale + 1) <= usable.w * 9 / 10 && height * (scale + 1) <= usable.h * 9 / 10) ++scale;
    }
    // On X11 the window's surface goes straight to the server, a changed cell at a time; SDL
    // would otherwise draw it through OpenGL, whole, which under a virtual X server is Mesa's
    // software rasteriser on every core.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("tpedit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                               height * scale, SDL_WINDOW_RESIZABLE);
    dots_ = SDL_CreateRGBSurfaceWithFormatFrom(screen_.pixels(), width, pc::PixelHeight, 32, width * 4,
                                               SDL_PIXELFORMAT_ARGB8888);
    if (!window_ || !dots_ || !SDL_GetWindowSurface(window_)) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetSurfaceBlendMode(dots_, SDL_BLENDMODE_NONE);
    SDL_SetWindowMinimumSize(window_, width / 2, height / 2);
    SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
    SDL_StartTextInput();         // the characters come from the layout and input methods
    speaker_ = std::make_unique<Speaker>();
    return true;
}

uint64_t WindowHost::nowMicros() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count());
}

void WindowHost::outputScale(double* x, double* y) const {
    int windowW, windowH;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    *x = windowW > 0 && surface ? static_cast<double>(surface->w) / windowW : 1;
    *y = windowH > 0 && surface ? static_cast<double>(surface->h) / windowH : 1;
}

// The largest whole scale that fits, centred; a window smaller than the screen shrinks it.
SDL_Rect WindowHost::picture() const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    int outputW = surface ? surface->w : 0, outputH = surface ? surface->h : 0;
    int width = pc::pixelWidth(options_.dots);
    int height = options_.aspect ? width * 3 / 4 : pc::PixelHeight;
    int scale = std::min(outputW / width, outputH / height);
    SDL_Rect rect;
    if (scale >= 1) {
        rect.w = width * scale;
        rect.h = height * scale;
    } else if (outputW * height < outputH * width) {
        rect.w = std::max(outputW, 1);
        rect.h = std::max(outputW * height / width, 1);
    } else {
        rect.w = std::max(outputH * width / height, 1);
        rect.h = std::max(outputH, 1);
    }
    rect.x = (outputW - rect.w) / 2;
    rect.y = (outputH - rect.h) / 2;
    return rect;
}

void WindowHost::draw(bool counted) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    int dots = options_.dots, width = pc::pixelWidth(dots);
    SDL_Rect rect = picture();
    // Cell by cell only where every cell covers whole pixels of the window.
    int scale = rect.w / width;
    bool byCell = !options_.aspect && rect.w == width * scale && rect.h == pc::PixelHeight * scale;
    bool whole = drawWhole_ || !byCell || !SDL_RectEquals(&rect, &shownRect_);
    const std::vector<int>& drawn = screen_.draw(nowMicros(), whole);
    std::vector<SDL_Rect> changed;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_BlitScaled(dots_, nullptr, surface, &rect);
        changed.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    } else {
        for (int cell : drawn) {
            SDL_Rect from{cell % pc::ScreenColumns * dots, cell / pc::ScreenColumns * pc::GlyphRows, dots,
                          pc::GlyphRows};
            SDL_Rect to{rect.x + from.x * scale, rect.y + from.y * scale, dots * scale,
                        pc::GlyphRows * scale};
            SDL_BlitScaled(dots_, &from, surface, &to);
            changed.push_back(to);
        }
    }
    shownRect_ = rect;
    drawWhole_ = false;
    if (changed.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
    if (!counted) return;
    ++presents_;
    if (presentHook_) presentHook_();
}

// Full screen keeps the picture at the largest whole scale that fits, centred on black. With no
// window manager to make it, the window itself covers the display, without its border.
void WindowHost::toggleFullScreen() {
    if (fullByHand_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        fullByHand_ = false;
    } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(window_, 0);
    } else if (windowManagerRuns(window_)) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        fullByHand_ = true;
    }
    drawWhole_ = true;
    if (screen_.hasFrame()) draw(true);
}

// The file's name, and "modified" while there are unsaved changes.
void WindowHost::showTitle() {
    std::string name = editorFileName();
    std::string title = name.empty() ? "tpedit" : name + " - tpedit";
    if (editorModified()) title = name + " (modified) - tpedit";
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void WindowHost::present(const pc::Frame& frame) {
    screen_.show(frame);
    showTitle();
    draw(true);
}

std::vector<uint32_t> WindowHost::readPixels(int* width, int* height) {
    draw(false);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    *width = surface ? surface->w : 0;
    *height = surface ? surface->h : 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height);
    if (surface) {
        SDL_ConvertPixels(*width, *height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels.data(), *width * 4);
    }
    return pixels;
}

void WindowHost::copyGlyphs(const uint8_t* glyphs, int columns, int rows) {
    SDL_SetClipboardText(text::glyphsToText(glyphs, columns, rows).c_str());
}

void WindowHost::tone(uint32_t hertz) {
    programTone_ = hertz;
    if (speaker_ && bellEnds_ == 0) speaker_->tone(hertz, nowMicros());
}

// A short beep over whatever the program sounds, which sounds on when the bell ends.
void WindowHost::ringBell() {
    ++bells_;
    if (!speaker_) return;
    uint64_t now = nowMicros();
    speaker_->tone(BellHertz, now);
    bellEnds_ = now + BellMicros;
}

void WindowHost::endBell(uint64_t now) {
    if (bellEnds_ == 0 || now < bellEnds_) return;
    bellEnds_ = 0;
    speaker_->tone(programTone_, now);
}

// The text input the layout made of a key comes right behind the key's event.
bool WindowHost::takeTextOf(SDL_Event* text) {
    if (SDL_PeepEvents(text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        text->type != SDL_TEXTINPUT)
        return false;
    return SDL_PeepEvents(text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
}

void WindowHost::pasteClipboard(pc::InputQueue& input) {
    char* text = SDL_GetClipboardText();
    if (text) keys_.paste(text, input);
    SDL_free(text);
}

void WindowHost::pointerMotion(const SDL_MouseMotionEvent& motion, pc::InputQueue& input) {
    double scaleX, scaleY;
    outputScale(&scaleX, &scaleY);
    SDL_Rect rect = picture();
    int x = std::clamp(static_cast<int>((motion.x * scaleX - rect.x) * pc::VirtualWidth / rect.w), 0,
                       pc::VirtualWidth - 1);
    int y = std::clamp(static_cast<int>((motion.y * scaleY - rect.y) * pc::VirtualHeight / rect.h), 0,
                       pc::VirtualHeight - 1);
    input.push_back(pc::InputEvent::pointer(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                            pc::mickeysAcross(pointerX_, x), pc::mickeysDown(pointerY_, y)));
    pointerX_ = x;
    pointerY_ = y;
}

// SDL counts its own warp as no motion, so the program does not see the user move the mouse.
void WindowHost::pointerMoved(int16_t x, int16_t y) {
    // Only a window the user is working in takes the system pointer.
    if (!window_ || (SDL_GetKeyboardFocus() != window_ && SDL_GetMouseFocus() != window_)) return;
    double scaleX, scaleY;
    outputScale(&scaleX, &scaleY);
    SDL_Rect rect = picture();
    SDL_WarpMouseInWindow(window_, static_cast<int>((rect.x + x * rect.w / pc::VirtualWidth) / scaleX),
                          static_cast<int>((rect.y + y * rect.h / pc::VirtualHeight) / scaleY));
    pointerX_ = x;
    pointerY_ = y;
}

void WindowHost::handle(const SDL_Event& event, pc::InputQueue& input) {
    switch (event.type) {
        // F11 is the window's own: the 84-key keyboard has none, so the editor never sees it.
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            if (key.scancode == SDL_SCANCODE_F11) {
                if (!event.key.repeat) toggleFullScreen();
                break;
            }
            // Ctrl+Shift+V, as terminals paste; Ctrl+V alone types its glyph.
            if (key.sym == SDLK_v && (key.mod & KMOD_CTRL) && (key.mod & KMOD_SHIFT) &&
                !(key.mod & KMOD_ALT)) {
                if (!event.key.repeat) pasteClipboard(input);
                break;
            }
            SDL_Event text;
            bool withText = takeTextOf(&text);
            if (!keys_.keyDown(key, event.key.repeat != 0, withText ? text.text.text : nullptr, input))
                ringBell();
            break;
        }
        case SDL_KEYUP:
            if (event.key.keysym.scancode != SDL_SCANCODE_F11) keys_.keyUp(event.key.keysym, input);
            break;
        case SDL_TEXTINPUT:
            if (!keys_.typeText(event.text.text, input)) ringBell();
            break;
        case SDL_MOUSEMOTION: pointerMotion(event.motion, input); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint8_t bit = buttonBit(event.button.button);
            if (bit == 0) break;
            buttons_ =
                static_cast<uint8_t>(event.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit);
            input.push_back(pc::InputEvent::buttons(buttons_));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                    drawWhole_ = true;
                    if (screen_.hasFrame()) draw(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    keys_.syncLocks(static_cast<uint16_t>(SDL_GetModState()), input);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: keys_.releaseAll(input); break;
                case SDL_WINDOWEVENT_CLOSE:
                    // The editor's own way out first, so that it can offer to save; a second close insists.
                    if (closeAsked_) endFromOutside(0);
                    closeAsked_ = true;
                    input.push_back(pc::InputEvent::key(EscKey));
                    break;
                default: break;
            }
            break;
        case SDL_QUIT: endFromOutside(128 + SIGTERM);  // the session asks every program to end
        default: break;
    }
}

void WindowHost::endFromOutside(int status) {
    hosts::Recovery recovery = hosts::saveUnsavedPage();
    fputs(recovery.message.c_str(), stderr);
    throw ProgramEnded{recovery.failed ? 1 : status};
}

void WindowHost::wait(uint64_t deadline, bool forInput, pc::InputQueue& input) {
    for (;;) {
        if (endSignal) endFromOutside(128 + endSignal);
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, input);
        uint64_t now = nowMicros();
        if (screen_.due(now)) draw(true);
        if (speaker_) endBell(now);
        if (now >= deadline || (forInput && !input.empty())) return;
        if (forInput && idleHook_) {
            idleHook_();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) continue;
        }
        uint64_t until = std::min(deadline, screen_.nextChange(now));
        if (speaker_) until = std::min({until, speaker_->rest(now), bellEnds_ ? bellEnds_ : UINT64_MAX});
        int timeout = until == UINT64_MAX
                          ? -1
                          : static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, INT_MAX));
        if (SDL_WaitEventTimeout(&event, timeout)) handle(event, input);
    }
}

void WindowHost::breakProgram() { throw ProgramEnded{0}; }

int runEditorInWindow(const hosts::FrontEndOptions& options) {
    WindowHost host({options.dots, options.aspect});
    std::string error;
    if (!host.open(&error)) {
        fprintf(stderr, "tpedit: %s\n", error.c_str());
        return 2;
    }
    pc::Machine machine(host, hosts::timeOfDayNow().bootTicks);
    try {
        return hosts::runEditorWith(options.editorArguments);
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
}

}  // namespace window
