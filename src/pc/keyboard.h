// The BIOS key codes of the 83/84-key PC keyboard (US layout), for hosts that turn real keys
// into what INT 16h reports.
#pragma once
#include <stdint.h>

namespace pc {

struct KeyStroke {
    uint16_t code;  // scan code << 8 | character
    bool shift;     // the US keyboard types it with Shift held
};

// The key that types an ASCII character (0x01-0x7F, with Enter for CR and LF); false when none.
bool asciiKeyStroke(uint8_t ch, KeyStroke* stroke);

// The code that types a glyph no key of the US keyboard carries (from Unicode or a paste). Glyphs
// from 80h on get scan code 1, so that none is taken for a button change: 00F1h is a left
// release and 00F2h starts painting. The control glyphs keep scan code 0 (01h-1Fh are no button
// codes, and 011Bh is Esc).
uint16_t glyphKeyCode(uint8_t glyph);

// The scan code of the key that carries an ASCII character, or 0.
uint8_t scanCodeOf(uint8_t ch);

enum class NamedKey : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    Home,
    Up,
    PgUp,
    Left,
    Center,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del,
    Esc,
    Enter,
    Tab,
    Backspace,
    GreyMinus,
    GreyPlus,
    PadStar,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool numLock = false;  // the keypad gives digits (Shift inverts it)
};

// The BIOS code of a named key under the modifiers, or 0 when the BIOS reports nothing.
// Home..Del are the keypad's keys: with Num Lock (or Shift) they give their digit forms.
uint16_t namedKeyCode(NamedKey key, Modifiers modifiers);

// A letter, digit or punctuation key under Ctrl or Alt (with Shift); 0 when the BIOS has none.
uint16_t modifiedAsciiCode(uint8_t ch, Modifiers modifiers);

}  // namespace pc
