// SDL key events as the PC BIOS sees them, through the PC keyboard every host shares: SDL's
// scancodes are the keys' places, its modifier state gives the locks.
#pragma once
#include <SDL.h>
#include <stdint.h>

#include "hosts/pckeyboard.h"
#include "pc/host.h"

namespace window {

class KeyTranslator {
public:
    // `mod` is the event's SDL_Keymod; it tells the lock states.
    void keyDown(SDL_Scancode scancode, uint16_t mod, bool repeat, pc::InputQueue& out);
    void keyUp(SDL_Scancode scancode, pc::InputQueue& out);
    // The lock flags as SDL sees them now (at start and when the window gets the focus back).
    void syncLocks(uint16_t mod, pc::InputQueue& out);
    // The window lost the keyboard: no key-up will come for the keys held.
    void releaseAll(pc::InputQueue& out) { keyboard_.releaseAll(out); }

private:
    hosts::PcKeyboard keyboard_;
};

}  // namespace window
