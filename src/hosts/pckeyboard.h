// The physical keys of a PC keyboard as the BIOS keyboard interrupt sees them: key codes of the
// 84-key set and the changes of the flag byte, whatever the system's layout. Each host names the
// key that went down or up; the window and the web page share this table.
#pragma once
#include <stdint.h>

#include <string_view>

#include "pc/host.h"

namespace hosts {

// A key by its place on the keyboard, numbered by its USB HID usage, which SDL's scancodes and
// the names of KeyboardEvent.code follow too.
enum class Key : uint16_t {
    None = 0,
    A = 4,  // through Z = 29
    Z = 29,
    Digit1 = 30,  // through Digit9 = 38
    Digit9 = 38,
    Digit0 = 39,
    Enter = 40,
    Escape = 41,
    Backspace = 42,
    Tab = 43,
    Space = 44,
    Minus = 45,
    Equal = 46,
    BracketLeft = 47,
    BracketRight = 48,
    Backslash = 49,
    NonUsHash = 50,
    Semicolon = 51,
    Quote = 52,
    Backquote = 53,
    Comma = 54,
    Period = 55,
    Slash = 56,
    CapsLock = 57,
    F1 = 58,
    F2 = 59,
    F3 = 60,
    F4 = 61,
    F5 = 62,
    F6 = 63,
    F7 = 64,
    F8 = 65,
    F9 = 66,
    F10 = 67,
    F11 = 68,
    F12 = 69,
    ScrollLock = 71,
    Insert = 73,
    Home = 74,
    PageUp = 75,
    Delete = 76,
    End = 77,
    PageDown = 78,
    ArrowRight = 79,
    ArrowLeft = 80,
    ArrowDown = 81,
    ArrowUp = 82,
    NumLock = 83,
    NumpadDivide = 84,
    NumpadMultiply = 85,
    NumpadSubtract = 86,
    NumpadAdd = 87,
    NumpadEnter = 88,
    Numpad1 = 89,
    Numpad2 = 90,
    Numpad3 = 91,
    Numpad4 = 92,
    Numpad5 = 93,
    Numpad6 = 94,
    Numpad7 = 95,
    Numpad8 = 96,
    Numpad9 = 97,
    Numpad0 = 98,
    NumpadDecimal = 99,
    IntlBackslash = 100,
    ControlLeft = 224,
    ShiftLeft = 225,
    AltLeft = 226,
    ControlRight = 228,
    ShiftRight = 229,
    AltRight = 230,
};

constexpr uint8_t LockFlags = FlagNumLock | FlagCapsLock | FlagScrollLock;

class PcKeyboard {
public:
    // `locks` holds the lock flags (LockFlags) as the system reports them with the event.
    // `text` is the character the system's layout made of the key (0: none, or Ctrl or Alt
    // held): a key that types a character then types that one's glyph, with the key's own scan
    // code. False when CP437 has no glyph for it: nothing is typed and the host rings its bell.
    bool keyDown(Key key, uint8_t locks, bool repeat, pc::InputQueue& out, char32_t text = 0);
    void keyUp(Key key, pc::InputQueue& out);
    // The lock flags as the system sees them now (at start and when the keyboard comes back).
    void syncLocks(uint8_t locks, pc::InputQueue& out);
    // The keyboard went elsewhere: no key-up will come for the keys held.
    void releaseAll(pc::InputQueue& out);
    // The flag byte's bits of the Shift, Ctrl and Alt keys held now.
    uint8_t heldFlags() const;
    // Whether the key types a character of the layout when it goes down with neither Ctrl nor
    // Alt held, or with the right Alt alone where that is the layout's AltGr: a host that has
    // the layout's text for it then passes that (keyDown's `text`), and with none (a dead key)
    // the key types nothing.
    bool typesText(Key key, bool rightAltIsAltGr = false) const;
    // Text pasted from the system's clipboard, typed as one action (PasteTyper) with no Shift,
    // Ctrl or Alt in the flag byte (they held the paste key), which shows what is held again
    // afterwards.
    void paste(std::u32string_view text, pc::InputQueue& out);

private:
    uint16_t keyCode(Key key, uint8_t locks) const;
    bool shift() const { return leftShift_ || rightShift_; }
    bool ctrl() const { return leftCtrl_ || rightCtrl_; }
    bool alt() const { return leftAlt_ || rightAlt_; }
    void modifierChanged(uint8_t flag, bool down, pc::InputQueue& out);

    bool leftShift_ = false, rightShift_ = false;
    bool leftCtrl_ = false, rightCtrl_ = false;
    bool leftAlt_ = false, rightAlt_ = false;
    int altCode_ = -1;  // the character code typed so far on the keypad with Alt held, -1: none
};

}  // namespace hosts
