// The browser's key names to the PC keyboard's keys, and on to what the BIOS reports.
#include "hosts/web/keycodes.h"

#include <gtest/gtest.h>

namespace {

using hosts::Key;

struct CodeCase {
    const char* code;
    Key key;
};

const CodeCase codeCases[] = {
    {"KeyA", Key::A},
    {"KeyZ", Key::Z},
    {"Digit1", Key::Digit1},
    {"Digit9", Key::Digit9},
    {"Digit0", Key::Digit0},
    {"F1", Key::F1},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F12", Key::F12},
    {"Numpad0", Key::Numpad0},
    {"Numpad8", Key::Numpad8},
    {"NumpadSubtract", Key::NumpadSubtract},
    {"ShiftLeft", Key::ShiftLeft},
    {"ShiftRight", Key::ShiftRight},
    {"AltRight", Key::AltRight},
    {"ArrowDown", Key::ArrowDown},
    {"IntlBackslash", Key::IntlBackslash},
    // Names the PC keyboard has no key for, and near misses.
    {"", Key::None},
    {"Key", Key::None},
    {"Keya", Key::None},
    {"KeyAB", Key::None},
    {"F0", Key::None},
    {"F13", Key::None},
    {"F01", Key::None},
    {"Digit10", Key::None},
    {"Numpad10", Key::None},
    {"MetaLeft", Key::None},
    {"ContextMenu", Key::None},
};

TEST(WebKeyCodes, NamesGiveTheirPlaces) {
    for (const CodeCase& c : codeCases) EXPECT_EQ(web::keyOfCode(c.code), c.key) << '"' << c.code << '"';
}

TEST(WebKeyCodes, BothShiftKeysReachTheFlagByteApart) {
    hosts::PcKeyboard keyboard;
    pc::InputQueue queue;
    keyboard.keyDown(web::keyOfCode("ShiftRight"), 0, false, queue);
    keyboard.keyDown(web::keyOfCode("ArrowDown"), 0, false, queue);
    keyboard.keyUp(web::keyOfCode("ShiftRight"), queue);
    keyboard.keyDown(web::keyOfCode("ShiftLeft"), 0, false, queue);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0].kind, pc::InputEvent::Flags);
    EXPECT_EQ(queue[0].mask, FlagRightShift);
    EXPECT_EQ(queue[0].value, FlagRightShift);
    EXPECT_EQ(queue[1].code, 0x5000);
    EXPECT_EQ(queue[2].value, 0);
    EXPECT_EQ(queue[3].mask, FlagLeftShift);
    EXPECT_EQ(queue[3].value, FlagLeftShift);
}

// A key and the character the system's layout made of it, as KeyboardEvent.code and .key give
// them (a German layout here): the character is the layout's, the scan code the key's place.
struct LayoutCase {
    const char* code;
    char32_t text;
    bool shiftHeld;
    uint16_t bios;  // 0: nothing typed, and the host rings its bell
};

const LayoutCase layoutCases[] = {
    {"KeyY", U'z', false, 0x157A},           {"KeyZ", U'Y', true, 0x2C59},
    {"Semicolon", U'\u00F6', false, 0x2794},  // o umlaut, 94h
    {"Digit3", U'\u00A3', true, 0x049C},      // pound sign, 9Ch
    {"Quote", U'\u00E9', false, 0x2882},      // e acute, 82h
    {"Backquote", U'\u2591', false, 0x29B0},  // light shade, B0h
    {"IntlRo", U'\u00DF', false, 0x01E1},     // no PC key there: the glyph's own code
    {"Digit2", U'\u20AC', false, 0},          // the euro sign: CP437 has none
    {"Numpad5", U'5', false, 0x4C35},         // the keypad stays the PC's
    {"Enter", U'\r', false, 0x1C0D},
};

TEST(WebKeyCodes, TheLayoutsCharacterIsTypedWithTheKeysScanCode) {
    for (const LayoutCase& c : layoutCases) {
        hosts::PcKeyboard keyboard;
        pc::InputQueue queue;
        if (c.shiftHeld) keyboard.keyDown(Key::ShiftLeft, 0, false, queue);
        queue.clear();
        bool typed = keyboard.keyDown(web::keyOfCode(c.code), FlagNumLock, false, queue, c.text);
        EXPECT_EQ(typed, c.bios != 0) << c.code;
        ASSERT_EQ(queue.size(), c.bios != 0 ? 1u : 0u) << c.code;
        if (c.bios != 0) {
            EXPECT_EQ(queue[0].code, c.bios) << c.code;
        }
    }
}

}  // namespace
