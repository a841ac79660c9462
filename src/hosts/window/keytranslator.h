// SDL key events as the PC BIOS sees them: key codes of the 84-key keyboard and the changes of
// the keyboard flag byte, from the physical keys (scancodes), whatever the system's layout.
#pragma once
#include <SDL.h>
#include <stdint.h>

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
    void releaseAll(pc::InputQueue& out);

private:
    uint16_t keyCode(SDL_Scancode scancode, uint16_t mod) const;
    bool shift() const { return leftShift_ || rightShift_; }
    bool ctrl() const { return leftCtrl_ || rightCtrl_; }
    bool alt() const { return leftAlt_ || rightAlt_; }
    void modifierChanged(uint8_t flag, bool down, pc::InputQueue& out);

    bool leftShift_ = false, rightShift_ = false;
    bool leftCtrl_ = false, rightCtrl_ = false;
    bool leftAlt_ = false, rightAlt_ = false;
    int altCode_ = -1;  // the character code typed so far on the keypad with Alt held, -1: none
};

}  // namespace window
