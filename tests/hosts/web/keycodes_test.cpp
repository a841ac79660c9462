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

}  // namespace
