// The BIOS key codes that hosts make: they must be the codes the editor's key table expects.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "input/input.h"

namespace {

using pc::KeyStroke;
using pc::Modifiers;
using pc::NamedKey;

// Designated initialisers leave the members they don't name at their defaults, so the last
// constant differs from plain in two flags at once, the pair that cancels out on the keypad keys.
constexpr Modifiers plain{}, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};
constexpr Modifiers numLock{.numLock = true}, shiftNumLock{.shift = true, .numLock = true};

// The expected codes hold a scan code in the high byte and a character in the low byte. Ctrl turns
// a letter of either case into its place in the alphabet: 'z' gives 0x2C1A, and 0x1A is 26. Alt
// leaves the low byte zero, and digits then get high bytes of their own, 0x78 for '1'. A
// combination that has no code, such as Ctrl with '1', gives 0.
TEST(KeyboardTest, CtrlAndAltWithLettersAndDigits) {
    struct Case {
        uint8_t ch;
        Modifiers modifiers;
        uint16_t code;
    };
    const Case cases[] = {
        {'a', plain, 0x1E61},  {'a', shift, 0x1E41},  {'A', plain, 0x1E41},  {'a', ctrl, 0x1E01},
        {'A', ctrl, 0x1E01},   {'z', ctrl, 0x2C1A},   {'p', ctrl, KeyCtrlP}, {'x', ctrl, KeyCtrlX},
        {'c', ctrl, KeyCtrlC}, {'b', ctrl, KeyCtrlB}, {'m', ctrl, 0x320D},   {'a', alt, 0x1E00},
        {'Q', alt, 0x1000},    {'m', alt, 0x3200},    {'z', alt, 0x2C00},    {'1', alt, 0x7800},
        {'0', alt, 0x8100},    {'-', alt, 0x8200},    {'=', alt, 0x8300},    {'2', ctrl, 0x0300},
        {'6', ctrl, 0x071E},   {'-', ctrl, 0x0C1F},   {'[', ctrl, 0x1A1B},   {'\\', ctrl, 0x2B1C},
        {'1', ctrl, 0},        {';', alt, 0},         {'!', shift, 0x0221},  {'!', plain, 0x0221},
        {'?', plain, 0x353F},  {' ', ctrl, 0x3920},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::modifiedAsciiCode(c.ch, c.modifiers), c.code)
            << "'" << c.ch << "' shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl << " alt "
            << c.modifiers.alt;
    }
}

// Shift and Num Lock each switch Home from KeyHome to KeyPadHome, and together they cancel out and
// give KeyHome again. Center has no code until Num Lock makes it a 5 (0x35). The function keys
// have a separate high byte for each modifier: F1 is 0x3B, 0x54, 0x5E or 0x68.
TEST(KeyboardTest, NamedKeysAndTheirKeypadForms) {
    struct Case {
        NamedKey key;
        Modifiers modifiers;
        uint16_t code;
    };
    const Case cases[] = {
        {NamedKey::Esc, plain, KeyEsc},
        {NamedKey::Backspace, plain, KeyBackspace},
        {NamedKey::Enter, plain, KeyEnter},
        {NamedKey::Enter, ctrl, 0x1C0A},
        {NamedKey::Tab, shift, 0x0F00},
        {NamedKey::F1, plain, 0x3B00},
        {NamedKey::F1, shift, 0x5400},
        {NamedKey::F1, ctrl, 0x5E00},
        {NamedKey::F1, alt, 0x6800},
        {NamedKey::F3, plain, KeyF3},
        {NamedKey::F8, plain, KeyF8},
        {NamedKey::F10, plain, 0x4400},
        {NamedKey::Home, plain, KeyHome},
        {NamedKey::Home, numLock, KeyPadHome},
        {NamedKey::Home, shift, KeyPadHome},
        {NamedKey::Home, shiftNumLock, KeyHome},
        {NamedKey::Up, numLock, KeyPadUp},
        {NamedKey::Left, numLock, KeyPadLeft},
        {NamedKey::Right, shift, KeyPadRight},
        {NamedKey::End, numLock, KeyPadEnd},
        {NamedKey::Down, numLock, KeyPadDown},
        {NamedKey::PgUp, plain, KeyPgUp},
        {NamedKey::PgDn, plain, KeyPgDn},
        {NamedKey::Ins, plain, KeyIns},
        {NamedKey::Del, plain, KeyDel},
        {NamedKey::Del, numLock, 0x532E},
        {NamedKey::Center, plain, 0},
        {NamedKey::Center, numLock, 0x4C35},
        {NamedKey::Left, ctrl, KeyCtrlLeft},
        {NamedKey::Right, ctrl, KeyCtrlRight},
        {NamedKey::GreyMinus, plain, KeyGreyMinus},
        {NamedKey::GreyPlus, plain, KeyGreyPlus},
    };
    for (const Case& c : cases) {
        // A scoped enum doesn't convert to a number by itself, so the cast is what lets a failure
        // name the key.
        EXPECT_EQ(pc::namedKeyCode(c.key, c.modifiers), c.code) << "key " << static_cast<int>(c.key);
    }
}

// This goes the other way, from a character to the key and Shift state that type it. Both '\r' and
// '\n' map to Enter, and 0x08 maps to Backspace (0x0E08). 0xDB is on no key, so the lookup returns
// false.
TEST(KeyboardTest, TheKeyThatTypesACharacter) {
    struct Case {
        uint8_t ch;
        bool found;
        KeyStroke stroke;
    };
    const Case cases[] = {
        {'a', true, {0x1E61, false}},  {'A', true, {0x1E41, true}},   {'!', true, {0x0221, true}},
        {' ', true, {0x3920, false}},  {'\r', true, {0x1C0D, false}}, {'\n', true, {0x1C0D, false}},
        {0x1B, true, {0x011B, false}}, {0x08, true, {0x0E08, false}}, {0x03, true, {0x2E03, false}},
        {'~', true, {0x297E, true}},   {'"', true, {0x2822, true}},   {0xDB, false, {}},
    };
    for (const Case& c : cases) {
        KeyStroke stroke{};
        EXPECT_EQ(pc::asciiKeyStroke(c.ch, &stroke), c.found) << int{c.ch};
        // Without a key there is no stroke to compare, so only the return value counts for such a
        // character.
        if (!c.found) continue;
        EXPECT_EQ(stroke.code, c.stroke.code) << int{c.ch};
        EXPECT_EQ(stroke.shift, c.stroke.shift) << int{c.ch};
        // The separate scan code lookup has to agree with the stroke's high byte, so '~' (0x297E)
        // must give 0x29.
        EXPECT_EQ(pc::scanCodeOf(c.ch), c.stroke.code >> 8) << int{c.ch};
    }
}

}  // namespace
