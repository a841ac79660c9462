// What a terminal's keys mean on the PC keyboard: the BIOS code of each key, the Shift, Ctrl
// and Alt keys held and the lock keys, with the kitty keyboard protocol or without it. The
// decoder finds the keys in the bytes; this turns them into the PC's input events.
#pragma once
#include <stdint.h>

#include "pc/host.h"

namespace term {

// The modifiers a terminal sends with a key (one less than its `mods` parameter).
constexpr int ModShift = 1, ModAlt = 2, ModCtrl = 4, ModCapsLock = 64, ModNumLock = 128;
// Kitty's event types; a repeat (2) types its key again but toggles no lock.
constexpr int EventPress = 1, EventRelease = 3;

// The kitty keyboard protocol's key codes (`CSI code u`) that are not characters.
namespace kitty {
enum : uint32_t {
    Backspace8 = 8,  // Ctrl+H, as some terminals report Backspace
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Backspace = 127,
    CapsLock = 57358,
    ScrollLock = 57359,
    NumLock = 57360,
    Keypad0 = 57399,  // to Keypad9 = 57408
    KeypadDecimal = 57409,
    KeypadDivide = 57410,
    KeypadMultiply = 57411,
    KeypadSubtract = 57412,
    KeypadAdd = 57413,
    KeypadEnter = 57414,
    KeypadEqual = 57415,
    KeypadSeparator = 57416,
    KeypadLeft = 57417,  // then Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete
    KeypadBegin = 57427,
    LeftShift = 57441,
    LeftControl = 57442,
    LeftAlt = 57443,
    RightShift = 57447,
    RightControl = 57448,
    RightAlt = 57449,
    RightMeta = 57452,  // the last of the modifier keys, from LeftShift on
};
}  // namespace kitty

struct DecodedKey;

class KeyMeaning {
public:
    // The kitty protocol reports every key press and release: the flag byte follows them,
    // instead of the modifiers that come with a key being held only while that key is taken.
    void setKittyKeys(bool on) { kittyKeys_ = on; }
    bool kittyKeys() const { return kittyKeys_; }

    // A byte the terminal sent by itself (after Esc: with ModAlt).
    void byteKey(uint8_t ch, int mods, pc::InputQueue& out);
    // A character the terminal sent as UTF-8.
    void textKey(char32_t codePoint, int mods, pc::InputQueue& out);
    // `CSI code ; mods:event ; text u`, and xterm's modifyOtherKeys (with `base` 0).
    void codeKey(uint32_t code, uint32_t base, int mods, int event, uint32_t text, pc::InputQueue& out);
    // `CSI number ; mods:event ~`.
    void tildeKey(int number, int mods, int event, pc::InputQueue& out);
    // `CSI 1 ; mods:event X` (and Shift+Tab as `CSI Z`).
    void letterKey(char final, int mods, int event, pc::InputQueue& out);
    // `SS3 X`; false when that is no key.
    bool ss3Key(char final, pc::InputQueue& out);
    // The terminal lost the focus: whatever was held down is let go.
    void releaseHeld(pc::InputQueue& out);

private:
    void namedKeyEvent(const DecodedKey& key, int mods, int event, pc::InputQueue& out);
    void modifiedKey(const DecodedKey& key, int mods, pc::InputQueue& out);
    void modifierKey(uint32_t code, int event, pc::InputQueue& out);
    void syncFlags(pc::InputQueue& out);
    uint8_t heldFlags() const;

    bool kittyKeys_ = false;
    // Held keys under the kitty protocol.
    bool leftShift_ = false, rightShift_ = false, leftCtrl_ = false, rightCtrl_ = false;
    bool leftAlt_ = false, rightAlt_ = false;
    uint8_t locks_ = 0;      // the lock bits of the flag byte as we last set them
    uint8_t sentFlags_ = 0;  // the held bits of the flag byte as we last set them
};

}  // namespace term
