// Running the editor in a window host inside a test: a fresh folder with the sample page, and
// the editor driven from the host's idle hook until the test ends it.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/state.h"  // the tests look at the editor's state
#include "editor/run.h"
#include "hosts/editorentry.h"
#include "hosts/window/window_host.h"
#include "pc/machine.h"

namespace windowtest {

class SampleFolder {
public:
    SampleFolder() {
        char pattern[] = "/tmp/tpedit-window-XXXXXX";
        folder_ = mkdtemp(pattern);
        std::filesystem::copy_file(std::filesystem::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO",
                                   folder_ / "DEMO.NFO");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~SampleFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path path(const std::string& name) const { return folder_ / name; }

private:
    std::filesystem::path folder_, previous_;
};

// A key going down or up as SDL has it from X, with the modifiers held and the key's meaning in
// the layout (sym).
inline void pushKeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, SDL_Keycode sym = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

// A key pressed and let go: the key going down, the text the layout made of it (none for a key
// that types no text), the key going up.
inline void pushKey(SDL_Scancode scancode, const char* text = nullptr) {
    pushKeyEvent(SDL_KEYDOWN, scancode);
    if (text) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
        SDL_PushEvent(&typed);
    }
    pushKeyEvent(SDL_KEYUP, scancode);
}

// Runs the editor on DEMO until the idle hook throws ProgramEnded; the exit status.
inline int runOnDemo(window::WindowHost& host) {
    resetEditorState();
    pc::Machine machine(host);
    try {
        return hosts::runEditorWith({"DEMO"});
    } catch (const window::ProgramEnded& ended) {
        return ended.status;
    }
}

}  // namespace windowtest
