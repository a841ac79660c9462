// What each key means: its BIOS code, and the flag byte kept as the keys are held.
#include "hosts/terminal/keymeaning.h"

#include <ctype.h>

#include "hosts/typedtext.h"
#include "pc/keyboard.h"

namespace term {

// How a key's code follows Shift: cursor keys ignore it (the grey keys of the newer keyboard,
// which is how a terminal's arrows behave), keypad digits are digits, the rest shift as on the PC.
enum class KeyKind : uint8_t { Cursor, Digit, Named, Text };

// A key freed from the way the terminal encoded it, on its way from the lookups below to
// namedKeyEvent and biosCode. Text keys use ch and text, and their Esc in `named` is only a
// filler; the other kinds use `named` alone.
struct DecodedKey {
    KeyKind kind;
    pc::NamedKey named = pc::NamedKey::Esc;
    char32_t ch = 0;    // Text: the key's unshifted character (US layout) or what it typed
    char32_t text = 0;  // Text: what the terminal says the key typed, when it says
};

namespace {

using pc::InputEvent;
using pc::NamedKey;

constexpr uint8_t HeldMask = FlagRightShift | FlagLeftShift | FlagCtrl | FlagAlt;
// Alt is missing because without the kitty protocol Alt is passed on as right Shift.
constexpr uint8_t LegacyMask = FlagRightShift | FlagLeftShift | FlagCtrl;
constexpr uint8_t LockMask = FlagCapsLock | FlagNumLock | FlagScrollLock;

DecodedKey named(NamedKey key) {
    // Relies on NamedKey keeping the cursor keys in one stretch from Home to Del.
    bool cursor = key >= NamedKey::Home && key <= NamedKey::Del;
    return {cursor ? KeyKind::Cursor : KeyKind::Named, key};
}

DecodedKey typed(char32_t ch, char32_t text = 0) { return {KeyKind::Text, NamedKey::Esc, ch, text}; }

// The key's code under these modifiers, or 0 when it has none, which the callers take as nothing
// to send. `m` is a copy, so the cases may change it freely.
uint16_t biosCode(const DecodedKey& key, pc::Modifiers m) {
    switch (key.kind) {
        case KeyKind::Cursor: m.shift = m.numLock = false; return pc::namedKeyCode(key.named, m);
        case KeyKind::Digit:
            // Num Lock on and Shift off, whatever is held, picks the digit from a key that is also
            // a cursor key.
            m.shift = false;
            m.numLock = true;
            return pc::namedKeyCode(key.named, m);
        case KeyKind::Named: return pc::namedKeyCode(key.named, m);
        case KeyKind::Text: break;
    }
    // Outside printable ASCII there is no US key to shift, so the character itself is looked up,
    // preferring what the terminal says was typed.
    if (key.ch >= 0x80 || key.ch < 0x20) return hosts::textKeyCode(key.text ? key.text : key.ch);
    uint8_t base = static_cast<uint8_t>(key.ch);
    // Ctrl and Alt act on the key and not on its text, so they come first. Without them the text
    // wins over the US layout: key '2' with the text '"' gives the quote, not the US '@'.
    if (m.alt || m.ctrl) return pc::modifiedAsciiCode(base, m);
    if (key.text != 0) return hosts::textKeyCode(key.text);
    return pc::modifiedAsciiCode(base, m);
}

// Kitty's functional key codes (`CSI code u`) that are not modifiers.
bool kittyNamed(uint32_t code, DecodedKey* key) {
    // In the order of kitty's codes from KeypadLeft to KeypadBegin, since the code's distance from
    // KeypadLeft is the index.
    static constexpr NamedKey padCursor[] = {
        NamedKey::Left, NamedKey::Right, NamedKey::Up,  NamedKey::Down, NamedKey::PgUp,   NamedKey::PgDn,
        NamedKey::Home, NamedKey::End,   NamedKey::Ins, NamedKey::Del,  NamedKey::Center,
    };
    // Indexed by digit, with the decimal point last: each entry is the PC key that carries the
    // digit. Keypad7 gives Home, which biosCode turns into a 7 because the kind is Digit.
    static constexpr NamedKey padDigit[] = {
        NamedKey::Ins,   NamedKey::End,  NamedKey::Down, NamedKey::PgDn, NamedKey::Left, NamedKey::Center,
        NamedKey::Right, NamedKey::Home, NamedKey::Up,   NamedKey::PgUp, NamedKey::Del,
    };
    switch (code) {
        case kitty::Escape: *key = named(NamedKey::Esc); return true;
        case kitty::Enter: *key = named(NamedKey::Enter); return true;
        case kitty::Tab: *key = named(NamedKey::Tab); return true;
        case kitty::Backspace8:
        case kitty::Backspace: *key = named(NamedKey::Backspace); return true;
        case kitty::KeypadDivide: *key = typed('/'); return true;  // the 84-key keypad has no divide
        case kitty::KeypadMultiply: *key = named(NamedKey::PadStar); return true;
        case kitty::KeypadSubtract: *key = named(NamedKey::GreyMinus); return true;
        case kitty::KeypadAdd: *key = named(NamedKey::GreyPlus); return true;
        case kitty::KeypadEnter: *key = named(NamedKey::Enter); return true;
        case kitty::KeypadEqual: *key = typed('='); return true;
        case kitty::KeypadSeparator: *key = typed(','); return true;
        default: break;
    }
    if (code >= kitty::Keypad0 && code <= kitty::KeypadDecimal) {
        *key = {KeyKind::Digit, padDigit[code - kitty::Keypad0]};
        return true;
    }
    if (code >= kitty::KeypadLeft && code <= kitty::KeypadBegin) {
        *key = {KeyKind::Cursor, padCursor[code - kitty::KeypadLeft]};
        return true;
    }
    // The caller may now read the code as a character; *key has not been touched.
    return false;
}

// `CSI number ~` keys.
bool tildeNamed(int number, DecodedKey* key) {
    switch (number) {
        // Terminals differ in the numbers they send for Home and End, so both pairs are taken.
        case 1:
        case 7: *key = named(NamedKey::Home); return true;
        case 2: *key = named(NamedKey::Ins); return true;
        case 3: *key = named(NamedKey::Del); return true;
        case 4:
        case 8: *key = named(NamedKey::End); return true;
        case 5: *key = named(NamedKey::PgUp); return true;
        case 6: *key = named(NamedKey::PgDn); return true;
        default: break;
    }
    // The numbers skip 16, so the place in the table and not the number gives the key: 15 is at
    // index 4 and is F5, 17 at index 5 is F6. F1 to F10 must be consecutive in NamedKey. Other
    // numbers are refused.
    static constexpr int fkeys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int i = 0; i < 10; ++i) {
        if (fkeys[i] == number) {
            *key = named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + i));
            return true;
        }
    }
    return false;
}

// `CSI 1 ; mods X` and `SS3 X` keys.
bool letterNamed(char final, DecodedKey* key) {
    switch (final) {
        case 'A': *key = named(NamedKey::Up); return true;
        case 'B': *key = named(NamedKey::Down); return true;
        case 'C': *key = named(NamedKey::Right); return true;
        case 'D': *key = named(NamedKey::Left); return true;
        case 'E': *key = named(NamedKey::Center); return true;
        case 'H': *key = named(NamedKey::Home); return true;
        case 'F': *key = named(NamedKey::End); return true;
        case 'P': *key = named(NamedKey::F1); return true;
        case 'Q': *key = named(NamedKey::F2); return true;
        case 'R': *key = named(NamedKey::F3); return true;
        case 'S': *key = named(NamedKey::F4); return true;
        default: return false;
    }
}

// The application keypad's SS3 forms.
bool keypadNamed(char final, DecodedKey* key) {
    switch (final) {
        case 'j': *key = named(NamedKey::PadStar); return true;
        case 'k': *key = named(NamedKey::GreyPlus); return true;
        case 'm': *key = named(NamedKey::GreyMinus); return true;
        case 'M': *key = named(NamedKey::Enter); return true;
        case 'o': *key = typed('/'); return true;
        case 'n': return kittyNamed(kitty::KeypadDecimal, key);
        default: break;
    }
    // 'p' to 'y' are the digits 0 to 9: 't' becomes Keypad0 + 4, the digit 4, through the same
    // table as kitty's keypad.
    if (final >= 'p' && final <= 'y')
        return kittyNamed(static_cast<uint32_t>(kitty::Keypad0 + final - 'p'), key);
    return false;
}

// Depends on the order of kitty's codes within the two ranges. A code in them for which
// modifierKey has no case sets no flag, but is kept from being taken for a character.
bool isModifierKey(uint32_t code) {
    return (code >= kitty::LeftShift && code <= kitty::RightMeta) ||
           (code >= kitty::CapsLock && code <= kitty::NumLock);
}

}  // namespace

void KeyMeaning::codeKey(uint32_t code, uint32_t base, int mods, int event, uint32_t text,
                         pc::InputQueue& out) {
    // Modifiers come first, then the functional keys, and what is left is a character; a
    // functional code tested later would be typed as one.
    if (isModifierKey(code)) {
        modifierKey(code, event, out);
        return;
    }
    DecodedKey key;
    if (!kittyNamed(code, &key)) {
        if (code < 0x20 || code > 0x10FFFF) return;
        // The US key at that place, when the terminal names it, makes Ctrl and Alt work in other
        // alphabets: code U+0444 with base 'a' is the A key, while its text still types the
        // Cyrillic letter.
        char32_t ch = base >= 0x20 && base < 0x7F ? base : code;
        // Control characters and values past Unicode do not count as text; 0 leaves the choice to
        // the key and its modifiers.
        key = typed(ch, text >= 0x20 && text <= 0x10FFFF ? text : 0);
    }
    namedKeyEvent(key, mods, event, out);
}

void KeyMeaning::tildeKey(int number, int mods, int event, pc::InputQueue& out) {
    DecodedKey key;
    // An unknown number sends nothing, not even the modifiers that came with it.
    if (tildeNamed(number, &key)) namedKeyEvent(key, mods, event, out);
}

void KeyMeaning::letterKey(char final, int mods, int event, pc::InputQueue& out) {
    DecodedKey key;
    // Back tab: the letter itself means Shift, so it is added whether or not the terminal reported
    // it.
    if (final == 'Z') {
        namedKeyEvent(named(NamedKey::Tab), mods | ModShift, event, out);
    } else if (letterNamed(final, &key)) {
        namedKeyEvent(key, mods, event, out);
    }
}

// SS3 as read here carries neither modifiers nor releases, so the key is a plain press. False
// means the letter is no known key and nothing was sent.
bool KeyMeaning::ss3Key(char final, pc::InputQueue& out) {
    DecodedKey key;
    if (!letterNamed(final, &key) && !keypadNamed(final, &key)) return false;
    namedKeyEvent(key, 0, EventPress, out);
    return true;
}

void KeyMeaning::modifierKey(uint32_t code, int event, pc::InputQueue& out) {
    kittyKeys_ = true;  // only the kitty protocol reports modifier keys by themselves
    // A repeat counts as held down.
    bool down = event != EventRelease;
    switch (code) {
        case kitty::LeftShift: leftShift_ = down; break;
        case kitty::RightShift: rightShift_ = down; break;
        case kitty::LeftControl: leftCtrl_ = down; break;
        case kitty::RightControl: rightCtrl_ = down; break;
        case kitty::LeftAlt: leftAlt_ = down; break;
        case kitty::RightAlt: rightAlt_ = down; break;
        case kitty::CapsLock:
            // A lock changes on the press alone; toggling on repeats or the release too would undo
            // it. For Scroll Lock this is the one place it changes, while the other two are also
            // set from the modifiers of each key in namedKeyEvent.
            if (event == EventPress) locks_ ^= FlagCapsLock;
            break;
        case kitty::ScrollLock:
            if (event == EventPress) locks_ ^= FlagScrollLock;
            break;
        case kitty::NumLock:
            if (event == EventPress) locks_ ^= FlagNumLock;
            break;
        default: break;
    }
    syncFlags(out);
}

// The flag byte tells the two Shifts apart but has one bit each for Ctrl and Alt, so letting go of
// one Ctrl while the other is down leaves the bit set.
uint8_t KeyMeaning::heldFlags() const {
    return static_cast<uint8_t>((rightShift_ ? FlagRightShift : 0) | (leftShift_ ? FlagLeftShift : 0) |
                                (leftCtrl_ || rightCtrl_ ? FlagCtrl : 0) |
                                (leftAlt_ || rightAlt_ ? FlagAlt : 0));
}

// Sends the whole state under a mask of all held keys and locks, so one event both sets and
// clears. Nothing goes out if it equals what was last sent, which makes it cheap to call after any
// change.
void KeyMeaning::syncFlags(pc::InputQueue& out) {
    uint8_t now = static_cast<uint8_t>(heldFlags() | locks_);
    if (now == sentFlags_) return;
    out.push_back(InputEvent::flags(static_cast<uint8_t>(HeldMask | LockMask), now));
    sentFlags_ = now;
}

// Where keys of all forms meet. Without the kitty protocol each key brings its modifiers and drops
// them again in modifiedKey; with it the state is kept between keys.
void KeyMeaning::namedKeyEvent(const DecodedKey& key, int mods, int event, pc::InputQueue& out) {
    if (!kittyKeys_) {
        if (event != EventRelease) modifiedKey(key, mods, out);
        return;
    }
    // The modifiers that come with a key put our idea of what is held right, should a press or
    // a release of a modifier have been missed (or reported with the wrong bits, as some do).
    bool shift = mods & ModShift;
    if (!shift) leftShift_ = rightShift_ = false;
    // The modifiers do not say which side is down, so the left one stands in when neither is known
    // to be held.
    if (shift && !leftShift_ && !rightShift_) leftShift_ = true;
    if (!(mods & ModCtrl)) leftCtrl_ = rightCtrl_ = false;
    if ((mods & ModCtrl) && !leftCtrl_ && !rightCtrl_) leftCtrl_ = true;
    if (!(mods & ModAlt)) leftAlt_ = rightAlt_ = false;
    if ((mods & ModAlt) && !leftAlt_ && !rightAlt_) leftAlt_ = true;
    // Caps Lock and Num Lock follow the key's modifiers; Scroll Lock keeps what modifierKey
    // toggled.
    locks_ = static_cast<uint8_t>((locks_ & FlagScrollLock) | (mods & ModCapsLock ? FlagCapsLock : 0) |
                                  (mods & ModNumLock ? FlagNumLock : 0));
    // Before the key, so that the flags are already right when its code is read. A release goes no
    // further than this.
    syncFlags(out);
    if (event == EventRelease) return;
    pc::Modifiers m;
    m.shift = leftShift_ || rightShift_;
    m.ctrl = leftCtrl_ || rightCtrl_;
    m.alt = leftAlt_ || rightAlt_;
    DecodedKey k = key;
    if (k.kind == KeyKind::Text && k.text == 0 && (locks_ & FlagCapsLock) &&
        isalpha(static_cast<int>(k.ch)) && k.ch < 0x80) {
        // Caps Lock turns Shift round for letters: A alone gives 'A', with Shift it gives 'a'.
        // When the terminal sent the text, the lock is already in it.
        m.shift = !m.shift;
    }
    // A key without a code under these modifiers sends none, though the flags above may have gone
    // out.
    if (uint16_t code = biosCode(k, m)) out.push_back(InputEvent::key(code));
}

void KeyMeaning::modifiedKey(const DecodedKey& key, int mods, pc::InputQueue& out) {
    // Without the kitty protocol Shift is left Shift and Alt is right Shift, and the key is what
    // that Shift gives; they hold while this key is taken and let go when the next one is.
    pc::Modifiers m;
    m.ctrl = mods & ModCtrl;
    // Alt counts as Shift here and m.alt stays false, so Alt and 'a' give the code of a shifted A
    // with right Shift in the flags.
    m.shift = (mods & (ModShift | ModAlt)) != 0;
    uint16_t code = biosCode(key, m);
    // Leaves before the flags are sent, so a key without a code has no effect at all.
    if (code == 0) return;
    uint8_t flags =
        static_cast<uint8_t>((mods & ModShift ? FlagLeftShift : 0) | (mods & ModAlt ? FlagRightShift : 0) |
                             (mods & ModCtrl ? FlagCtrl : 0));
    // Flags, key, flags off: the order puts the modifiers around the key. The last event clears
    // just the three bits of LegacyMask. sentFlags_ is not involved, since nothing stays held.
    if (flags) out.push_back(InputEvent::flags(LegacyMask, flags));
    out.push_back(InputEvent::key(code));
    if (flags) out.push_back(InputEvent::flags(LegacyMask, 0));
}

// One byte as a key. The cases come before the general search for control characters because Esc,
// Enter, Tab and Backspace have keys of their own there.
void KeyMeaning::byteKey(uint8_t c, int mods, pc::InputQueue& out) {
    switch (c) {
        case 0x1B: namedKeyEvent(named(NamedKey::Esc), mods, EventPress, out); return;
        case '\r': namedKeyEvent(named(NamedKey::Enter), mods, EventPress, out); return;
        case '\t': namedKeyEvent(named(NamedKey::Tab), mods, EventPress, out); return;
        case 0x08:
        case 0x7F: namedKeyEvent(named(NamedKey::Backspace), mods, EventPress, out); return;
        // On the PC, Ctrl and Enter give a line feed, and Ctrl and 2 give the null character.
        case '\n': namedKeyEvent(named(NamedKey::Enter), mods | ModCtrl, EventPress, out); return;
        case 0x00: namedKeyEvent(typed('2'), mods | ModCtrl, EventPress, out); return;
        default: break;
    }
    if (c < 0x20) {
        // Ctrl and a key: the key is the one whose Ctrl form this control character is.
        pc::KeyStroke stroke;
        if (!pc::asciiKeyStroke(c, &stroke)) return;
        // The high byte of a BIOS code is the scan code: 0x01 comes from the A key, 0x1E. The loop
        // takes the first printable character on that key and adds Ctrl to it; if none is there,
        // the byte is dropped.
        uint8_t scan = static_cast<uint8_t>(stroke.code >> 8);
        for (uint8_t ch = 0x20; ch < 0x7F; ++ch) {
            if (pc::scanCodeOf(ch) == scan) {
                namedKeyEvent(typed(ch), mods | ModCtrl, EventPress, out);
                return;
            }
        }
        return;
    }
    textKey(c, mods, out);
}

void KeyMeaning::textKey(char32_t codePoint, int mods, pc::InputQueue& out) {
    pc::KeyStroke stroke;
    // The terminal sends '!' without saying that Shift was held, yet a program on the PC may look
    // at the flags, so Shift is added. The stroke is read only when the lookup has filled it.
    // Characters from 0x80 up keep the modifiers they came with.
    if (codePoint < 0x80 && pc::asciiKeyStroke(static_cast<uint8_t>(codePoint), &stroke) && stroke.shift) {
        mods |= ModShift;  // the US keyboard types it with Shift
    }
    namedKeyEvent(typed(codePoint), mods, EventPress, out);
}

void KeyMeaning::releaseHeld(pc::InputQueue& out) {
    // The locks stay, as they do not depend on a key being down.
    leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
    // Without the kitty protocol there is nothing to let go: modifiedKey clears its flags after
    // each key.
    if (kittyKeys_) syncFlags(out);
}

}  // namespace term
