// SDL key events as the PC BIOS sees them, through the PC keyboard every host shares: SDL's
// scancodes are the keys' places, its modifier state gives the locks, and the characters come
// from the layout's text input.
#pragma once
#include <SDL.h>
#include <stdint.h>

#include "hosts/pckeyboard.h"
#include "pc/host.h"

namespace window {

class KeyTranslator {
public:
    // `mod` is the event's SDL_Keymod, which tells the lock states; `text` is what the layout
    // typed with the key (UTF-8, SDL_TEXTINPUT), or null. False when a character of the text
    // has no CP437 glyph, so that the host rings the bell.
    bool keyDown(const SDL_Keysym& key, bool repeat, const char* text, pc::InputQueue& out);
    void keyUp(const SDL_Keysym& key, pc::InputQueue& out);
    // Text that came with no key (an input method); false as for keyDown.
    bool typeText(const char* text, pc::InputQueue& out);
    // The clipboard's text, typed as one paste.
    void paste(const char* text, pc::InputQueue& out);
    // The lock flags as SDL sees them now (at start and when the window gets the focus back).
    void syncLocks(uint16_t mod, pc::InputQueue& out);
    // The window lost the keyboard: no key-up will come for the keys held.
    void releaseAll(pc::InputQueue& out) { keyboard_.releaseAll(out); }

private:
    hosts::PcKeyboard keyboard_;
};

}  // namespace window
