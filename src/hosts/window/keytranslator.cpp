// SDL's scancodes are USB HID usages, as the PC keyboard's keys are numbered.
#include "hosts/window/keytranslator.h"

namespace window {

namespace {

static_assert(SDL_SCANCODE_A == static_cast<int>(hosts::Key::A) &&
              SDL_SCANCODE_KP_8 == static_cast<int>(hosts::Key::Numpad8) &&
              SDL_SCANCODE_RSHIFT == static_cast<int>(hosts::Key::ShiftRight));

hosts::Key placeOf(SDL_Scancode scancode) { return static_cast<hosts::Key>(scancode); }

uint8_t lockFlags(uint16_t mod) {
    return static_cast<uint8_t>((mod & KMOD_NUM ? FlagNumLock : 0) |
                                (mod & KMOD_CAPS ? FlagCapsLock : 0) |
                                (mod & KMOD_SCROLL ? FlagScrollLock : 0));
}

}  // namespace

void KeyTranslator::keyDown(SDL_Scancode scancode, uint16_t mod, bool repeat, pc::InputQueue& out) {
    keyboard_.keyDown(placeOf(scancode), lockFlags(mod), repeat, out);
}

void KeyTranslator::keyUp(SDL_Scancode scancode, pc::InputQueue& out) {
    keyboard_.keyUp(placeOf(scancode), out);
}

void KeyTranslator::syncLocks(uint16_t mod, pc::InputQueue& out) { keyboard_.syncLocks(lockFlags(mod), out); }

}  // namespace window
