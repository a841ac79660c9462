// SDL's scancodes are USB HID usages, as the PC keyboard's keys are numbered.
#include "hosts/window/keytranslator.h"

#include "hosts/typedtext.h"
#include "text/cp437.h"

namespace window {

namespace {

static_assert(SDL_SCANCODE_A == static_cast<int>(hosts::Key::A) &&
              SDL_SCANCODE_KP_8 == static_cast<int>(hosts::Key::Numpad8) &&
              SDL_SCANCODE_RSHIFT == static_cast<int>(hosts::Key::ShiftRight));

hosts::Key placeOf(SDL_Scancode scancode) { return static_cast<hosts::Key>(scancode); }

uint8_t lockFlags(uint16_t mod) {
    return static_cast<uint8_t>((mod & KMOD_NUM ? FlagNumLock : 0) | (mod & KMOD_CAPS ? FlagCapsLock : 0) |
                                (mod & KMOD_SCROLL ? FlagScrollLock : 0));
}

// A layout's level key that SDL names as such (Mode_switch); the PC has no such key.
bool isLayoutShift(const SDL_Keysym& key) { return key.sym == SDLK_MODE; }

// SDL names the layout's AltGr the right Alt: with it held, a key is AltGr's when its text is not
// the key's own character (an Alt key changes no text; Shift may change its case).
bool byAltGr(const SDL_Keysym& key, const char* text) {
    if (text == nullptr || !(key.mod & KMOD_RALT)) return false;
    std::u32string typed = text::decodeUtf8(text);
    if (typed.size() != 1) return true;
    char32_t ch = typed[0] >= 'A' && typed[0] <= 'Z' ? typed[0] - 'A' + 'a' : typed[0];
    return ch != static_cast<char32_t>(key.sym);
}

}  // namespace

bool KeyTranslator::keyDown(const SDL_Keysym& key, bool repeat, const char* text, pc::InputQueue& out) {
    if (isLayoutShift(key)) return true;
    hosts::Key place = placeOf(key.scancode);
    uint8_t locks = lockFlags(key.mod);
    if (!keyboard_.typesText(place, byAltGr(key, text))) return keyboard_.keyDown(place, locks, repeat, out);
    // A dead key gives no text yet: the next key types what it composes.
    bool typed = true;
    if (text != nullptr) {
        for (char32_t ch : text::decodeUtf8(text))
            typed = keyboard_.keyDown(place, locks, repeat, out, ch) && typed;
    }
    return typed;
}

void KeyTranslator::keyUp(const SDL_Keysym& key, pc::InputQueue& out) {
    if (!isLayoutShift(key)) keyboard_.keyUp(placeOf(key.scancode), out);
}

bool KeyTranslator::typeText(const char* text, pc::InputQueue& out) {
    bool typed = true;
    for (char32_t ch : text::decodeUtf8(text)) {
        uint16_t code = hosts::textKeyCode(ch);
        if (code != 0) out.push_back(pc::InputEvent::key(code));
        typed = typed && code != 0;
    }
    return typed;
}

void KeyTranslator::paste(const char* text, pc::InputQueue& out) {
    keyboard_.paste(text::decodeUtf8(text), out);
}

void KeyTranslator::syncLocks(uint16_t mod, pc::InputQueue& out) { keyboard_.syncLocks(lockFlags(mod), out); }

}  // namespace window
