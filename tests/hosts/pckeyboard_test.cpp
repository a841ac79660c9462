// The PC keyboard every pixel host shares: keys by their place to what the BIOS reports, key
// codes and flag byte changes.
#include "hosts/pckeyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/typedtext.h"
#include "support/input_queue.h"

namespace {

using hosts::Key;
using pc::InputEvent;

// Takes a lowercase letter and counts from Key::A, so it needs the enumerators A to Z to be
// consecutive: letter('c') is Key::A + 2.
Key letter(char c) { return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a')); }
// Digit0 is a case of its own because the arithmetic starts at Digit1: digit(1) adds nothing,
// while 0 would land one below Digit1.
Key digit(int n) { return n == 0 ? Key::Digit0 : static_cast<Key>(static_cast<int>(Key::Digit1) + n - 1); }
Key keypad(int n) { return n == 0 ? Key::Numpad0 : static_cast<Key>(static_cast<int>(Key::Numpad1) + n - 1); }

// One keystroke on a fresh keyboard: the held keys go down first, then key, all with the same lock
// flags.
struct KeyCase {
    const char* name;
    std::vector<Key> held;  // pressed first, in order
    uint8_t locks;          // the lock flags the system reports
    Key key;
    uint16_t code;  // 0: the BIOS reports nothing
};

constexpr Key LShift = Key::ShiftLeft, RShift = Key::ShiftRight, Ctrl = Key::ControlLeft, Alt = Key::AltLeft;
constexpr uint8_t Num = FlagNumLock, Caps = FlagCapsLock;

// The high byte is the scan code, the low byte the character. A letter keeps its scan code: the A
// key gives 1E61, with Shift 1E41, with Ctrl 1E01, with Alt 1E00. A function key changes it
// instead: F1 is 3B00, with Shift 5400. Two inversions cancel out: Caps Lock with Shift gives a
// small letter again, and Num Lock with Shift turns keypad 8 from 4838 back into the cursor code
// 4800.
const KeyCase keyCases[] = {
    {"a", {}, 0, letter('a'), 0x1E61},
    {"Shift a", {LShift}, 0, letter('a'), 0x1E41},
    {"right Shift a", {RShift}, 0, letter('a'), 0x1E41},
    {"Caps a", {}, Caps, letter('a'), 0x1E41},
    {"Caps Shift a", {LShift}, Caps, letter('a'), 0x1E61},
    {"Caps 1 stays a digit", {}, Caps, digit(1), 0x0231},
    {"Shift 1", {LShift}, 0, digit(1), 0x0221},
    {"z", {}, 0, letter('z'), 0x2C7A},
    {"Ctrl a", {Ctrl}, 0, letter('a'), 0x1E01},
    {"Ctrl z", {Ctrl}, 0, letter('z'), 0x2C1A},
    {"Ctrl Shift c", {Ctrl, LShift}, 0, letter('c'), 0x2E03},
    {"Alt a", {Alt}, 0, letter('a'), 0x1E00},
    {"right Alt x", {Key::AltRight}, 0, letter('x'), 0x2D00},
    {"Alt 1", {Alt}, 0, digit(1), 0x7800},
    {"F1", {}, 0, Key::F1, 0x3B00},
    {"F8", {}, 0, Key::F8, 0x4200},
    {"F9, undo", {}, 0, Key::F9, 0x4300},
    {"left Shift F9, redo", {LShift}, 0, Key::F9, 0x5C00},
    {"right Shift F9, redo", {RShift}, 0, Key::F9, 0x5C00},
    {"F10", {}, 0, Key::F10, 0x4400},
    {"Shift F1", {LShift}, 0, Key::F1, 0x5400},
    {"Ctrl F10", {Ctrl}, 0, Key::F10, 0x6700},
    {"Alt F3", {Alt}, 0, Key::F3, 0x6A00},
    {"F11 is not on the 84-key keyboard", {}, 0, Key::F11, 0},
    {"Up", {}, 0, Key::ArrowUp, 0x4800},
    {"Shift Up keeps the cursor code", {RShift}, 0, Key::ArrowUp, 0x4800},
    {"Up under Num Lock", {}, Num, Key::ArrowUp, 0x4800},
    {"Ctrl Left", {Ctrl}, 0, Key::ArrowLeft, 0x7300},
    {"Ctrl Right", {Ctrl}, 0, Key::ArrowRight, 0x7400},
    {"Down", {}, 0, Key::ArrowDown, 0x5000},
    {"keypad 8", {}, 0, keypad(8), 0x4800},
    {"keypad 8 Num Lock", {}, Num, keypad(8), 0x4838},
    {"keypad 8 Shift", {LShift}, 0, keypad(8), 0x4838},
    {"keypad 8 Num Lock Shift", {RShift}, Num, keypad(8), 0x4800},
    {"keypad 4 Num Lock", {}, Num, keypad(4), 0x4B34},
    {"keypad 6", {}, 0, keypad(6), 0x4D00},
    {"keypad 2 Num Lock", {}, Num, keypad(2), 0x5032},
    {"keypad 7", {}, 0, keypad(7), 0x4700},
    {"keypad 1 Num Lock", {}, Num, keypad(1), 0x4F31},
    {"keypad 5 without Num Lock", {}, 0, keypad(5), 0},
    {"keypad 5 Num Lock", {}, Num, keypad(5), 0x4C35},
    {"keypad Ctrl 4", {Ctrl}, 0, keypad(4), 0x7300},
    {"grey minus", {}, 0, Key::NumpadSubtract, 0x4A2D},
    {"grey minus Num Lock", {}, Num, Key::NumpadSubtract, 0x4A2D},
    {"grey plus", {}, 0, Key::NumpadAdd, 0x4E2B},
    {"grey plus Shift", {LShift}, 0, Key::NumpadAdd, 0x4E2B},
    {"keypad star", {}, 0, Key::NumpadMultiply, 0x372A},
    {"Enter", {}, 0, Key::Enter, 0x1C0D},
    {"keypad Enter", {}, 0, Key::NumpadEnter, 0x1C0D},
    {"Esc", {}, 0, Key::Escape, 0x011B},
    {"Backspace", {}, 0, Key::Backspace, 0x0E08},
    {"Tab", {}, 0, Key::Tab, 0x0F09},
    {"Shift Tab", {LShift}, 0, Key::Tab, 0x0F00},
    {"Space", {}, 0, Key::Space, 0x3920},
    {"Delete", {}, 0, Key::Delete, 0x5300},
    {"Home", {}, 0, Key::Home, 0x4700},
    {"the key beside left Shift types a backslash", {}, 0, Key::IntlBackslash, 0x2B5C},
    {"a key the 84-key set has none for", {}, 0, Key::None, 0},
};

TEST(PcKeyboard, KeysGiveTheirBiosCodes) {
    for (const KeyCase& c : keyCases) {
        hosts::PcKeyboard keyboard;
        pc::InputQueue queue;
        // Nothing is released, so these keys still count when c.key goes down. They must queue no
        // key code themselves, as the comparison below is with the whole list.
        for (Key held : c.held) keyboard.keyDown(held, c.locks, false, queue);
        keyboard.keyDown(c.key, c.locks, false, queue);
        std::vector<uint16_t> expected;
        if (c.code != 0) expected.push_back(c.code);
        EXPECT_EQ(keyCodes(queue), expected) << c.name;
    }
}

// Each digit multiplies the count by ten and adds itself: 2, 21, 219, which is 0xDB. The count is
// typed by the release of Alt, with a scan code of 0.
TEST(PcKeyboard, AltWithKeypadDigitsTypesTheCodeWhenAltGoesUp) {
    hosts::PcKeyboard keyboard;
    pc::InputQueue queue;
    keyboard.keyDown(Alt, Num, false, queue);
    for (int n : {2, 1, 9}) {
        keyboard.keyDown(keypad(n), Num, false, queue);
        keyboard.keyUp(keypad(n), queue);
    }
    EXPECT_TRUE(keyCodes(queue).empty());
    keyboard.keyUp(Alt, queue);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x00DB});
    // back() on an empty queue is undefined, so the test stops here if nothing was queued.
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back().kind, InputEvent::Key);  // after Alt's release, as the BIOS does it

    // Without Num Lock as well, modulo 256, and a fresh count each time Alt goes down.
    queue.clear();
    keyboard.keyDown(Alt, 0, false, queue);
    // The count runs 3, 30, 300, and the low byte of 300 is 44. Had the 219 from above been kept,
    // the count would be 219300 and the result 164.
    for (int n : {3, 0, 0}) keyboard.keyDown(keypad(n), 0, false, queue);
    keyboard.keyUp(Alt, queue);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{300 % 256});

    queue.clear();
    keyboard.keyDown(Alt, 0, false, queue);
    keyboard.keyUp(Alt, queue);
    EXPECT_TRUE(keyCodes(queue).empty());  // Alt alone types nothing

    // The other Alt still held keeps the count going.
    queue.clear();
    keyboard.keyDown(Alt, 0, false, queue);
    keyboard.keyDown(Key::AltRight, 0, false, queue);
    keyboard.keyDown(keypad(6), 0, false, queue);
    // Left Alt goes up between the two digits while right Alt is down, so the 6 must wait: an
    // early end would give the codes 6 and 5 instead of 65.
    keyboard.keyUp(Alt, queue);
    keyboard.keyDown(keypad(5), 0, false, queue);
    keyboard.keyUp(Key::AltRight, queue);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{65});
}

// FlagByte keeps a running value to which each step's queued changes are applied, so the steps
// build on one another and their order matters: an expected value includes what earlier steps left
// set.
TEST(PcKeyboard, FlagByteFollowsEachModifierKeyDownAndUp) {
    hosts::PcKeyboard keyboard;
    FlagByte flags;
    pc::InputQueue queue;
    // The queue is emptied before the action and not after it, so keyCodes(queue) can still read
    // what the last step typed.
    auto step = [&](auto action) {
        queue.clear();
        action();
        flags.apply(queue);
        return flags.value;
    };
    EXPECT_EQ(step([&] { keyboard.keyDown(RShift, 0, false, queue); }), FlagRightShift);
    EXPECT_EQ(step([&] { keyboard.keyDown(LShift, 0, false, queue); }), FlagRightShift | FlagLeftShift);
    EXPECT_EQ(step([&] { keyboard.keyUp(RShift, queue); }), FlagLeftShift);
    EXPECT_EQ(step([&] { keyboard.keyDown(LShift, 0, true, queue); }), FlagLeftShift);  // auto-repeat
    EXPECT_EQ(step([&] { keyboard.keyUp(LShift, queue); }), 0);
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::ControlLeft, 0, false, queue); }), FlagCtrl);
    // Both Ctrl keys share one flag bit, so the second press changes nothing and the bit may go
    // only when the second of them is released.
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::ControlRight, 0, false, queue); }), FlagCtrl);
    EXPECT_EQ(step([&] { keyboard.keyUp(Key::ControlLeft, queue); }), FlagCtrl);  // the other is still down
    EXPECT_EQ(step([&] { keyboard.keyUp(Key::ControlRight, queue); }), 0);
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::AltRight, 0, false, queue); }), FlagAlt);
    EXPECT_EQ(step([&] { keyboard.keyUp(Key::AltRight, queue); }), 0);
    // The system has flipped its lock state when the lock key's down event arrives.
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::NumLock, Num, false, queue); }), FlagNumLock);
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::CapsLock, Num | Caps, false, queue); }), Num | Caps);
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::ScrollLock, Num | Caps | FlagScrollLock, false, queue); }),
              Num | Caps | FlagScrollLock);
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::NumLock, Caps | FlagScrollLock, false, queue); }),
              Caps | FlagScrollLock);
    // Locks are passed as 0 here, yet Caps and Scroll Lock stay set: the down event of Insert,
    // Shift or a letter leaves the lock bits alone. Insert flips its own flag and also types a
    // code.
    EXPECT_EQ(step([&] { keyboard.keyDown(Key::Insert, 0, false, queue); }),
              Caps | FlagScrollLock | FlagInsert);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x5200});
    // Losing the keyboard lets go of what was held; the locks stay.
    EXPECT_EQ(step([&] { keyboard.keyDown(LShift, 0, false, queue); }),
              Caps | FlagScrollLock | FlagInsert | FlagLeftShift);
    // Drops left Shift without a keyUp. Insert is a toggle like the locks, so its bit stays.
    EXPECT_EQ(step([&] { keyboard.releaseAll(queue); }), Caps | FlagScrollLock | FlagInsert);
    EXPECT_EQ(step([&] { keyboard.keyDown(letter('a'), 0, false, queue); }),
              Caps | FlagScrollLock | FlagInsert);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x1E61});  // Shift no longer counts
    // The locks as the system sees them when the keyboard comes back.
    EXPECT_EQ(step([&] { keyboard.syncLocks(Num, queue); }), Num | FlagInsert);
}

TEST(PcKeyboard, AutoRepeatTypesAgain) {
    hosts::PcKeyboard keyboard;
    pc::InputQueue queue;
    keyboard.keyDown(letter('b'), 0, false, queue);
    keyboard.keyDown(letter('b'), 0, true, queue);
    EXPECT_EQ(keyCodes(queue), (std::vector<uint16_t>{0x3062, 0x3062}));
}

}  // namespace

namespace {

TEST(PcKeyboard, TextTypesAsTheUsKeyOrAsItsCp437Glyph) {
    struct Case {
        char32_t ch;
        uint16_t code;
    };
    // A character on a US key gets that key's code: '@' is Shift 2, 0340. Others get a high byte
    // of 01 and their CP437 byte, as £ does with 019C, though ♥, glyph 3, has a high byte of 00. A
    // result of 0 means there is no code.
    const Case cases[] = {
        {U'a', 0x1E61}, {U'A', 0x1E41}, {U'@', 0x0340}, {U' ', 0x3920}, {U'é', 0x0182},
        {U'£', 0x019C}, {U'░', 0x01B0}, {U'♥', 0x0003}, {U'€', 0},      {U'字', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(hosts::textKeyCode(c.ch), c.code) << std::hex << uint32_t{c.ch};
}

// What a paste types, and the flag byte around it: the paste key's Ctrl and Shift do not count.
TEST(PcKeyboard, APasteIsOneActionTypedKeyByKey) {
    struct Case {
        const char* what;
        std::u32string text;
        std::vector<uint16_t> codes;
    };
    // CR LF, LF and a lone CR each give a single 1C0D. Characters without a code are left out and
    // do not stop the paste: in the last row the a and the £ are still typed.
    const Case cases[] = {
        {"rows and a Tab",
         U"ab\r\ncd\n\te",
         {0x1E61, 0x3062, 0x1C0D, 0x2E63, 0x2064, 0x1C0D, 0x0F09, 0x1265}},
        {"a CR alone ends a row too", U"a\rb", {0x1E61, 0x1C0D, 0x3062}},
        {"what CP437 lacks and control characters type nothing", U"€a\x01\x7F£", {0x1E61, 0x019C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hosts::PcKeyboard keyboard;
        pc::InputQueue queue;
        // Held as they would be for a paste key. If they counted, 'a' would come out as 1E01
        // rather than 1E61.
        keyboard.keyDown(Key::ControlLeft, 0, false, queue);
        keyboard.keyDown(Key::ShiftRight, 0, false, queue);
        FlagByte flags;
        flags.apply(queue);
        queue.clear();
        keyboard.paste(c.text, queue);
        EXPECT_EQ(keyCodes(queue), c.codes);
        ASSERT_GE(queue.size(), 3u);
        EXPECT_EQ(queue[0].kind, InputEvent::Flags);
        EXPECT_EQ(queue[1].kind, InputEvent::PasteBegins);
        // Each key sees the flag byte with nothing held; afterwards it shows the keys held again.
        FlagByte during = flags;
        // Only the first event is applied. The copy starts with Ctrl and right Shift set, so a 0
        // shows that this event clears them.
        during.apply(pc::InputQueue(queue.begin(), queue.begin() + 1));
        EXPECT_EQ(during.value, 0);
        EXPECT_EQ(queue.back().kind, InputEvent::Flags);
        EXPECT_EQ(queue[queue.size() - 2].kind, InputEvent::PasteEnds);
        // The queue as a whole must bring the flag byte back to where it was, since Ctrl and Shift
        // are still down.
        flags.apply(queue);
        EXPECT_EQ(flags.value, FlagCtrl | FlagRightShift);
    }
    hosts::PcKeyboard keyboard;
    pc::InputQueue queue;
    // Neither character has a code, so not even the flag changes around a paste may be queued.
    keyboard.paste(U"€\x01", queue);
    EXPECT_TRUE(queue.empty()) << "a paste that types nothing begins nothing";
}

// A line end split between two pieces of a paste is still one Enter.
TEST(PcKeyboard, PasteTypingTakesCrLfAsOneLineEnd) {
    hosts::PasteTyper typing;
    pc::InputQueue queue;
    // begin() is given no queue, so PasteBegins can come only from a later call.
    typing.begin();
    typing.character(U'a', queue);
    typing.character(U'\r', queue);
    // PasteTyper remembers across calls that the last character was a CR: this LF is swallowed,
    // and the next one is a line end of its own.
    typing.character(U'\n', queue);
    typing.character(U'\n', queue);
    typing.end(queue);
    EXPECT_EQ(keyCodes(queue), (std::vector<uint16_t>{0x1E61, 0x1C0D, 0x1C0D}));
    EXPECT_EQ(queue.front().kind, InputEvent::PasteBegins);
    EXPECT_EQ(queue.back().kind, InputEvent::PasteEnds);
}

}  // namespace
