// The BIOS keyboard interrupt's view of the keys: positional US layout (the character from the
// system's layout where it makes one), Shift/Ctrl/Alt forms, the keypad's digit and cursor forms
// under Num Lock, and Alt + keypad digits.
#include "hosts/pckeyboard.h"

#include <stddef.h>

#include "hosts/typedtext.h"
#include "pc/keyboard.h"

namespace hosts {

namespace {

using pc::NamedKey;

int number(Key key) { return static_cast<int>(key); }

// Both ends count. The ranges used here, letters and digits, rely on Key listing those keys one
// after another, as does the arithmetic on their distance from the first.
bool inRange(Key key, Key first, Key last) {
    return number(key) >= number(first) && number(key) <= number(last);
}

// The character on the unshifted key of the US keyboard.
char usCharacter(Key key) {
    // Letters come out lower case, so Key::C gives 'a' + 2 = 'c'; keyCode applies Shift and Caps
    // Lock afterwards.
    if (inRange(key, Key::A, Key::Z)) return static_cast<char>('a' + (number(key) - number(Key::A)));
    if (inRange(key, Key::Digit1, Key::Digit9))
        return static_cast<char>('1' + (number(key) - number(Key::Digit1)));
    switch (key) {
        case Key::Digit0: return '0';
        case Key::Space: return ' ';
        case Key::Minus: return '-';
        case Key::Equal: return '=';
        case Key::BracketLeft: return '[';
        case Key::BracketRight: return ']';
        case Key::Backslash:
        case Key::NonUsHash:
        case Key::IntlBackslash: return '\\';
        case Key::Semicolon: return ';';
        case Key::Quote: return '\'';
        case Key::Backquote: return '`';
        case Key::Comma: return ',';
        case Key::Period: return '.';
        case Key::Slash:
        case Key::NumpadDivide: return '/';
        // Zero means the key has no character: keyCode then gives no code and typesText says no.
        default: return 0;
    }
}

struct NamedPlace {
    Key key;
    NamedKey named;
};

// The keypad: Num Lock and Shift choose between the cursor and the digit form.
constexpr NamedPlace keypadKeys[] = {
    {Key::Numpad7, NamedKey::Home}, {Key::Numpad8, NamedKey::Up},        {Key::Numpad9, NamedKey::PgUp},
    {Key::Numpad4, NamedKey::Left}, {Key::Numpad5, NamedKey::Center},    {Key::Numpad6, NamedKey::Right},
    {Key::Numpad1, NamedKey::End},  {Key::Numpad2, NamedKey::Down},      {Key::Numpad3, NamedKey::PgDn},
    {Key::Numpad0, NamedKey::Ins},  {Key::NumpadDecimal, NamedKey::Del},
};

// Keys with one form whatever Num Lock says; the separate cursor keys of today's keyboards
// give the keypad's cursor codes, as the enhanced BIOS reports them through INT 16h 00h.
constexpr NamedPlace fixedKeys[] = {
    {Key::F1, NamedKey::F1},
    {Key::F2, NamedKey::F2},
    {Key::F3, NamedKey::F3},
    {Key::F4, NamedKey::F4},
    {Key::F5, NamedKey::F5},
    {Key::F6, NamedKey::F6},
    {Key::F7, NamedKey::F7},
    {Key::F8, NamedKey::F8},
    {Key::F9, NamedKey::F9},
    {Key::F10, NamedKey::F10},
    {Key::Escape, NamedKey::Esc},
    {Key::Enter, NamedKey::Enter},
    {Key::NumpadEnter, NamedKey::Enter},
    {Key::Tab, NamedKey::Tab},
    {Key::Backspace, NamedKey::Backspace},
    {Key::NumpadSubtract, NamedKey::GreyMinus},
    {Key::NumpadAdd, NamedKey::GreyPlus},
    {Key::NumpadMultiply, NamedKey::PadStar},
    {Key::Home, NamedKey::Home},
    {Key::ArrowUp, NamedKey::Up},
    {Key::PageUp, NamedKey::PgUp},
    {Key::ArrowLeft, NamedKey::Left},
    {Key::ArrowRight, NamedKey::Right},
    {Key::End, NamedKey::End},
    {Key::ArrowDown, NamedKey::Down},
    {Key::PageDown, NamedKey::PgDn},
    {Key::Insert, NamedKey::Ins},
    {Key::Delete, NamedKey::Del},
};

// Returns a pointer into the table itself, or null when the key is not there, so callers can also
// use it as a plain membership test.
template <size_t N>
const NamedPlace* find(const NamedPlace (&table)[N], Key key) {
    for (const NamedPlace& entry : table) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

// The digit for an Alt code, or -1 for any other key, the keypad's decimal point included.
int keypadDigit(Key key) {
    if (key == Key::Numpad0) return 0;
    if (inRange(key, Key::Numpad1, Key::Numpad9)) return 1 + (number(key) - number(Key::Numpad1));
    return -1;
}

}  // namespace

// Tries the keypad table, then the fixed keys, then the US character. A result of 0 means there is
// nothing to queue.
uint16_t PcKeyboard::keyCode(Key key, uint8_t locks) const {
    pc::Modifiers modifiers{shift(), ctrl(), alt(), (locks & FlagNumLock) != 0};
    if (const NamedPlace* entry = find(keypadKeys, key)) return pc::namedKeyCode(entry->named, modifiers);
    if (const NamedPlace* entry = find(fixedKeys, key)) {
        // This range check depends on the order of NamedKey. Without clearing both modifiers, the
        // separate Home key would turn into a digit under Num Lock, as Numpad7 does; Ctrl and Alt
        // still count.
        if (entry->named >= NamedKey::Home && entry->named <= NamedKey::Del)
            modifiers.shift = modifiers.numLock = false;
        return pc::namedKeyCode(entry->named, modifiers);
    }
    char ch = usCharacter(key);
    if (ch == 0) return 0;
    // Caps Lock inverts Shift for letters only: with both on, 'a' stays lower case, while '1'
    // follows Shift alone.
    if (ch >= 'a' && ch <= 'z' && (locks & FlagCapsLock)) modifiers.shift = !modifiers.shift;
    return pc::modifiedAsciiCode(static_cast<uint8_t>(ch), modifiers);
}

void PcKeyboard::modifierChanged(uint8_t flag, bool down, pc::InputQueue& out) {
    out.push_back(pc::InputEvent::flags(flag, down ? flag : 0));
}

// Modifiers and locks are handled first, then Alt digits, then layout text, then PC key codes.
// False comes back only for text that has no glyph; a key that queues nothing still returns true.
bool PcKeyboard::keyDown(Key key, uint8_t locks, bool repeat, pc::InputQueue& out, char32_t text) {
    switch (key) {
        case Key::ShiftLeft:
        case Key::ShiftRight:
            if (!repeat) {
                (key == Key::ShiftLeft ? leftShift_ : rightShift_) = true;
                modifierChanged(key == Key::ShiftLeft ? FlagLeftShift : FlagRightShift, true, out);
            }
            return true;
        case Key::ControlLeft:
        case Key::ControlRight:
            if (!repeat) {
                (key == Key::ControlLeft ? leftCtrl_ : rightCtrl_) = true;
                modifierChanged(FlagCtrl, true, out);
            }
            return true;
        case Key::AltLeft:
        case Key::AltRight:
            if (!repeat) {
                // Must run before the flag below is set, while alt() still tells whether the other
                // Alt is down. A second Alt then keeps the digits entered so far.
                if (!alt()) altCode_ = -1;
                (key == Key::AltLeft ? leftAlt_ : rightAlt_) = true;
                modifierChanged(FlagAlt, true, out);
            }
            return true;
        case Key::NumLock:
        case Key::CapsLock:
        case Key::ScrollLock:
            // The system has toggled its lock state by the time the key-down arrives.
            if (!repeat) syncLocks(locks, out);
            return true;
        default: break;
    }
    if (alt() && !ctrl()) {
        int digit = keypadDigit(key);
        if (digit >= 0) {
            // The first digit replaces the -1, and the code wraps at 256: 6, 5 gives 65, while 3,
            // 0, 0 gives 300 & 0xFF = 44. The digit itself queues no key.
            altCode_ = ((altCode_ < 0 ? 0 : altCode_) * 10 + digit) & 0xFF;
            return true;
        }
    }
    // The keypad and the named keys stay the PC's whatever the layout says they type.
    if (text != 0 && !find(keypadKeys, key) && !find(fixedKeys, key)) {
        int glyph = typedGlyph(text);
        if (glyph < 0) return false;
        // The scan code comes from the key's US position and the low byte from the layout's glyph:
        // scan 1Eh with glyph 71h makes 1E71h. Without a scan code, textKeyCode chooses from the
        // text alone.
        uint8_t scan = pc::scanCodeOf(static_cast<uint8_t>(usCharacter(key)));
        out.push_back(
            pc::InputEvent::key(scan != 0 ? static_cast<uint16_t>(scan << 8 | glyph) : textKeyCode(text)));
        return true;
    }
    uint16_t code = keyCode(key, locks);
    if (code == 0) return true;
    // 5200h is Ins in its cursor form. The toggle is queued ahead of the key, so the Insert flag
    // has changed by the time the key is read.
    if (code == 0x5200) out.push_back(pc::InputEvent::toggle(FlagInsert));
    out.push_back(pc::InputEvent::key(code));
    return true;
}

void PcKeyboard::keyUp(Key key, pc::InputQueue& out) {
    switch (key) {
        case Key::ShiftLeft:
        case Key::ShiftRight:
            (key == Key::ShiftLeft ? leftShift_ : rightShift_) = false;
            modifierChanged(key == Key::ShiftLeft ? FlagLeftShift : FlagRightShift, false, out);
            return;
        case Key::ControlLeft:
        case Key::ControlRight:
            (key == Key::ControlLeft ? leftCtrl_ : rightCtrl_) = false;
            // Both Ctrl keys share one flag, so it drops only when the second is released; each
            // Shift has its own.
            if (!ctrl()) modifierChanged(FlagCtrl, false, out);
            return;
        case Key::AltLeft:
        case Key::AltRight:
            (key == Key::AltLeft ? leftAlt_ : rightAlt_) = false;
            if (alt()) return;
            modifierChanged(FlagAlt, false, out);
            // The BIOS types the code entered on the keypad when Alt goes up; 0 types nothing.
            if (altCode_ > 0) out.push_back(pc::InputEvent::key(static_cast<uint16_t>(altCode_)));
            // Back to "no digits entered", so that the next Alt press and release types nothing by
            // itself.
            altCode_ = -1;
            return;
        default: return;
    }
}

// Sets all the lock bits in one event; the mask keeps other bits of `locks` out of it.
void PcKeyboard::syncLocks(uint8_t locks, pc::InputQueue& out) {
    out.push_back(pc::InputEvent::flags(LockFlags, locks & LockFlags));
}

// Right Alt does not block text when it serves as AltGr, since it then selects characters.
// NumpadDivide is excluded by name because usCharacter gives it a '/' although it is a keypad key.
bool PcKeyboard::typesText(Key key, bool rightAltIsAltGr) const {
    bool altHeld = leftAlt_ || (rightAlt_ && !rightAltIsAltGr);
    return !ctrl() && !altHeld && usCharacter(key) != 0 && key != Key::NumpadDivide;
}

// Held modifiers are lifted in the queue around the pasted characters, so a paste begun with
// Ctrl+Shift+V is not read as Ctrl and Shift keys. The fields stay as they are, so later releases
// still work.
void PcKeyboard::paste(std::u32string_view text, pc::InputQueue& out) {
    uint8_t held = heldFlags();
    if (held != 0) out.push_back(pc::InputEvent::flags(held, 0));
    PasteTyper typer;
    typer.begin();
    for (char32_t ch : text) typer.character(ch, out);
    typer.end(out);
    // Queued after the typer's end, so the flags return only behind the last pasted key.
    if (held != 0) out.push_back(pc::InputEvent::flags(held, held));
}

uint8_t PcKeyboard::heldFlags() const {
    return static_cast<uint8_t>((leftShift_ ? FlagLeftShift : 0) | (rightShift_ ? FlagRightShift : 0) |
                                (ctrl() ? FlagCtrl : 0) | (alt() ? FlagAlt : 0));
}

// Unlike keyUp, this drops a half-entered Alt code without typing it. The held test has to come
// before the fields are cleared, or the queue would never get the release.
void PcKeyboard::releaseAll(pc::InputQueue& out) {
    if (shift() || ctrl() || alt()) {
        out.push_back(pc::InputEvent::flags(FlagLeftShift | FlagRightShift | FlagCtrl | FlagAlt, 0));
    }
    leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
    altCode_ = -1;
}

}  // namespace hosts
