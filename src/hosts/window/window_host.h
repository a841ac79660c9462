// The window host: the emulated PC's screen, keyboard, mouse and speaker in an SDL2 window
// with the look of a VGA in text mode.
#pragma once
#include <SDL.h>
#include <stdint.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/frontend.h"
#include "hosts/picture.h"
#include "hosts/window/keytranslator.h"
#include "hosts/window/speaker.h"
#include "pc/display.h"
#include "pc/host.h"

namespace window {

struct WindowOptions {
    int dots = 9;         // cell width: 9 as the VGA shows text, or 8
    bool aspect = false;  // stretch the picture to 4:3
};

// Thrown to end the program from inside the editor (Ctrl+C at DOS console input, a signal).
struct ProgramEnded {
    int status;
};

class WindowHost : public pc::Host {
public:
    explicit WindowHost(WindowOptions options = {});
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Loads the font and opens the window; false, with the reason, when that cannot be done.
    bool open(std::string* error);

    uint64_t nowMicros() override;
    uint8_t startSecond() override { return startSecond_; }
    void present(const pc::Frame& frame) override;
    void tone(uint32_t hertz) override;
    void wait(uint64_t deadlineMicros, bool forInput, pc::InputQueue& input) override;
    [[noreturn]] void breakProgram() override;
    void pointerMoved(int16_t x, int16_t y) override;
    void copyGlyphs(const uint8_t* glyphs, int columns, int rows) override;

    // For tests and benchmarks: called each time the host would block waiting for input with
    // nothing queued (it may push SDL events or throw ProgramEnded), and after each present.
    void onIdle(std::function<void()> hook) { idleHook_ = std::move(hook); }
    void onPresent(std::function<void()> hook) { presentHook_ = std::move(hook); }
    // The window's picture as it is shown (0xAARRGGBB, row by row).
    std::vector<uint32_t> readPixels(int* width, int* height);
    // Where the screen sits in the window's surface, in its pixels.
    SDL_Rect picture() const;
    const pc::VgaFont& font() const { return font_; }
    pc::BlinkPhase shownPhase() const { return screen_.phase(); }
    int presents() const { return presents_; }
    int bells() const { return bells_; }  // characters that could not be typed
    SDL_Window* sdlWindow() const { return window_; }
    int speakerRate() const {
        return speaker_ && speaker_->open() ? speaker_->sampleRate() : 0;
    }  // 0: silent
    // One SDL event as what the user did.
    void handle(const SDL_Event& event, pc::InputQueue& input);

private:
    void pointerMotion(const SDL_MouseMotionEvent& motion, pc::InputQueue& input);
    bool takeTextOf(SDL_Event* text);
    void pasteClipboard(pc::InputQueue& input);
    void ringBell();
    void endBell(uint64_t now);
    // Brings the window up to the frame and the blink phase now, redrawing only the cells that
    // look different unless the whole window must be drawn; `counted` presents go to the hook.
    void draw(bool counted);
    void showTitle();
    void toggleFullScreen();
    // Ended from outside: unsaved changes go beside the title file, then the program ends with
    // `status` (1 when they could not be written).
    [[noreturn]] void endFromOutside(int status);
    void outputScale(double* x, double* y) const;

    WindowOptions options_;
    std::chrono::steady_clock::time_point start_;
    uint8_t startSecond_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Speaker> speaker_;
    pc::VgaFont font_;
    KeyTranslator keys_;
    hosts::Picture screen_;        // the 80 x 25 picture at one pixel a dot
    SDL_Surface* dots_ = nullptr;  // over screen_'s pixels

    SDL_Rect shownRect_{};
    bool drawWhole_ = true;  // nothing is known to be on the window's surface
    std::string title_;
    int presents_ = 0;
    uint32_t programTone_ = 0;  // what the program sounds
    uint64_t bellEnds_ = 0;     // 0: no bell sounds
    int bells_ = 0;

    uint8_t buttons_ = 0;
    // Where the system pointer was last seen, in virtual screen units; the mouse driver starts
    // in the middle.
    int pointerX_ = pc::VirtualWidth / 2, pointerY_ = pc::VirtualHeight / 2;
    bool closeAsked_ = false;
    bool fullByHand_ = false;  // covering the display without a window manager's full screen
    SDL_Rect windowed_{};      // where the window was before that

    std::function<void()> idleHook_, presentHook_;
};

// `tpedit --window` inside the module: opens the window and runs the editor in it.
int runEditorInWindow(const hosts::FrontEndOptions& options);

}  // namespace window
