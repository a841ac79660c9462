// The BIOS keyboard interrupt's view of the keys: positional US layout, Shift/Ctrl/Alt forms,
// the keypad's digit and cursor forms under Num Lock, and Alt + keypad digits.
#include "hosts/window/keytranslator.h"

#include "pc/keyboard.h"

namespace window {

namespace {

using pc::NamedKey;

// The character on the unshifted key of the US keyboard, by scancode.
char usCharacter(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
    switch (scancode) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_SPACE: return ' ';
        case SDL_SCANCODE_MINUS: return '-';
        case SDL_SCANCODE_EQUALS: return '=';
        case SDL_SCANCODE_LEFTBRACKET: return '[';
        case SDL_SCANCODE_RIGHTBRACKET: return ']';
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
        case SDL_SCANCODE_NONUSBACKSLASH: return '\\';
        case SDL_SCANCODE_SEMICOLON: return ';';
        case SDL_SCANCODE_APOSTROPHE: return '\'';
        case SDL_SCANCODE_GRAVE: return '`';
        case SDL_SCANCODE_COMMA: return ',';
        case SDL_SCANCODE_PERIOD: return '.';
        case SDL_SCANCODE_SLASH:
        case SDL_SCANCODE_KP_DIVIDE: return '/';
        default: return 0;
    }
}

struct NamedScancode {
    SDL_Scancode scancode;
    NamedKey key;
};

// The keypad: Num Lock and Shift choose between the cursor and the digit form.
constexpr NamedScancode keypadKeys[] = {
    {SDL_SCANCODE_KP_7, NamedKey::Home},     {SDL_SCANCODE_KP_8, NamedKey::Up},
    {SDL_SCANCODE_KP_9, NamedKey::PgUp},     {SDL_SCANCODE_KP_4, NamedKey::Left},
    {SDL_SCANCODE_KP_5, NamedKey::Center},   {SDL_SCANCODE_KP_6, NamedKey::Right},
    {SDL_SCANCODE_KP_1, NamedKey::End},      {SDL_SCANCODE_KP_2, NamedKey::Down},
    {SDL_SCANCODE_KP_3, NamedKey::PgDn},     {SDL_SCANCODE_KP_0, NamedKey::Ins},
    {SDL_SCANCODE_KP_PERIOD, NamedKey::Del},
};

// Keys with one form whatever Num Lock says; the separate cursor keys of today's keyboards
// give the keypad's cursor codes, as the enhanced BIOS reports them through INT 16h 00h.
constexpr NamedScancode fixedKeys[] = {
    {SDL_SCANCODE_F1, NamedKey::F1},
    {SDL_SCANCODE_F2, NamedKey::F2},
    {SDL_SCANCODE_F3, NamedKey::F3},
    {SDL_SCANCODE_F4, NamedKey::F4},
    {SDL_SCANCODE_F5, NamedKey::F5},
    {SDL_SCANCODE_F6, NamedKey::F6},
    {SDL_SCANCODE_F7, NamedKey::F7},
    {SDL_SCANCODE_F8, NamedKey::F8},
    {SDL_SCANCODE_F9, NamedKey::F9},
    {SDL_SCANCODE_F10, NamedKey::F10},
    {SDL_SCANCODE_ESCAPE, NamedKey::Esc},
    {SDL_SCANCODE_RETURN, NamedKey::Enter},
    {SDL_SCANCODE_KP_ENTER, NamedKey::Enter},
    {SDL_SCANCODE_TAB, NamedKey::Tab},
    {SDL_SCANCODE_BACKSPACE, NamedKey::Backspace},
    {SDL_SCANCODE_KP_MINUS, NamedKey::GreyMinus},
    {SDL_SCANCODE_KP_PLUS, NamedKey::GreyPlus},
    {SDL_SCANCODE_KP_MULTIPLY, NamedKey::PadStar},
    {SDL_SCANCODE_HOME, NamedKey::Home},
    {SDL_SCANCODE_UP, NamedKey::Up},
    {SDL_SCANCODE_PAGEUP, NamedKey::PgUp},
    {SDL_SCANCODE_LEFT, NamedKey::Left},
    {SDL_SCANCODE_RIGHT, NamedKey::Right},
    {SDL_SCANCODE_END, NamedKey::End},
    {SDL_SCANCODE_DOWN, NamedKey::Down},
    {SDL_SCANCODE_PAGEDOWN, NamedKey::PgDn},
    {SDL_SCANCODE_INSERT, NamedKey::Ins},
    {SDL_SCANCODE_DELETE, NamedKey::Del},
};

template <size_t N>
const NamedScancode* find(const NamedScancode (&table)[N], SDL_Scancode scancode) {
    for (const NamedScancode& entry : table) {
        if (entry.scancode == scancode) return &entry;
    }
    return nullptr;
}

int keypadDigit(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_KP_0) return 0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 1 + (scancode - SDL_SCANCODE_KP_1);
    return -1;
}

uint8_t lockFlags(uint16_t mod) {
    return static_cast<uint8_t>((mod & KMOD_NUM ? FlagNumLock : 0) |
                                (mod & KMOD_CAPS ? FlagCapsLock : 0) |
                                (mod & KMOD_SCROLL ? FlagScrollLock : 0));
}

constexpr uint8_t LockMask = FlagNumLock | FlagCapsLock | FlagScrollLock;

}  // namespace

uint16_t KeyTranslator::keyCode(SDL_Scancode scancode, uint16_t mod) const {
    pc::Modifiers modifiers{shift(), ctrl(), alt(), (mod & KMOD_NUM) != 0};
    if (const NamedScancode* entry = find(keypadKeys, scancode))
        return pc::namedKeyCode(entry->key, modifiers);
    if (const NamedScancode* entry = find(fixedKeys, scancode)) {
        if (entry->key >= NamedKey::Home && entry->key <= NamedKey::Del)
            modifiers.shift = modifiers.numLock = false;
        return pc::namedKeyCode(entry->key, modifiers);
    }
    char ch = usCharacter(scancode);
    if (ch == 0) return 0;
    if (ch >= 'a' && ch <= 'z' && (mod & KMOD_CAPS)) modifiers.shift = !modifiers.shift;
    return pc::modifiedAsciiCode(static_cast<uint8_t>(ch), modifiers);
}

void KeyTranslator::modifierChanged(uint8_t flag, bool down, pc::InputQueue& out) {
    out.push_back(pc::InputEvent::flags(flag, down ? flag : 0));
}

void KeyTranslator::keyDown(SDL_Scancode scancode, uint16_t mod, bool repeat, pc::InputQueue& out) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            if (!repeat) {
                (scancode == SDL_SCANCODE_LSHIFT ? leftShift_ : rightShift_) = true;
                modifierChanged(scancode == SDL_SCANCODE_LSHIFT ? FlagLeftShift : FlagRightShift,
                                true, out);
            }
            return;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            if (!repeat) {
                (scancode == SDL_SCANCODE_LCTRL ? leftCtrl_ : rightCtrl_) = true;
                modifierChanged(FlagCtrl, true, out);
            }
            return;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            if (!repeat) {
                if (!alt()) altCode_ = -1;
                (scancode == SDL_SCANCODE_LALT ? leftAlt_ : rightAlt_) = true;
                modifierChanged(FlagAlt, true, out);
            }
            return;
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_SCROLLLOCK:
            // SDL has toggled its lock state by the time the key-down arrives.
            if (!repeat) syncLocks(mod, out);
            return;
        default: break;
    }
    if (alt() && !ctrl()) {
        int digit = keypadDigit(scancode);
        if (digit >= 0) {
            altCode_ = ((altCode_ < 0 ? 0 : altCode_) * 10 + digit) & 0xFF;
            return;
        }
    }
    uint16_t code = keyCode(scancode, mod);
    if (code == 0) return;
    if (code == 0x5200) out.push_back(pc::InputEvent::toggle(FlagInsert));
    out.push_back(pc::InputEvent::key(code));
}

void KeyTranslator::keyUp(SDL_Scancode scancode, pc::InputQueue& out) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            (scancode == SDL_SCANCODE_LSHIFT ? leftShift_ : rightShift_) = false;
            modifierChanged(scancode == SDL_SCANCODE_LSHIFT ? FlagLeftShift : FlagRightShift, false,
                            out);
            return;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            (scancode == SDL_SCANCODE_LCTRL ? leftCtrl_ : rightCtrl_) = false;
            if (!ctrl()) modifierChanged(FlagCtrl, false, out);
            return;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            (scancode == SDL_SCANCODE_LALT ? leftAlt_ : rightAlt_) = false;
            if (alt()) return;
            modifierChanged(FlagAlt, false, out);
            // The BIOS types the code entered on the keypad when Alt goes up; 0 types nothing.
            if (altCode_ > 0) out.push_back(pc::InputEvent::key(static_cast<uint16_t>(altCode_)));
            altCode_ = -1;
            return;
        default: return;
    }
}

void KeyTranslator::syncLocks(uint16_t mod, pc::InputQueue& out) {
    out.push_back(pc::InputEvent::flags(LockMask, lockFlags(mod)));
}

void KeyTranslator::releaseAll(pc::InputQueue& out) {
    if (shift() || ctrl() || alt()) {
        out.push_back(
            pc::InputEvent::flags(FlagLeftShift | FlagRightShift | FlagCtrl | FlagAlt, 0));
    }
    leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
    altCode_ = -1;
}

}  // namespace window
