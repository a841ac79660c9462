// SDL key events to what the BIOS reports: key codes and flag byte changes.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/window/keytranslator.h"

namespace {

using pc::InputEvent;

struct KeyCase {
    const char* name;
    std::vector<SDL_Scancode> held;  // pressed first, in order
    uint16_t mod;                    // the lock states SDL reports
    SDL_Scancode key;
    uint16_t code;  // 0: the BIOS reports nothing
};

std::vector<uint16_t> keyCodes(const pc::InputQueue& queue) {
    std::vector<uint16_t> codes;
    for (const InputEvent& event : queue) {
        if (event.kind == InputEvent::Key) codes.push_back(event.code);
    }
    return codes;
}

constexpr SDL_Scancode LShift = SDL_SCANCODE_LSHIFT, RShift = SDL_SCANCODE_RSHIFT, Ctrl = SDL_SCANCODE_LCTRL,
                       Alt = SDL_SCANCODE_LALT;

const KeyCase keyCases[] = {
    {"a", {}, 0, SDL_SCANCODE_A, 0x1E61},
    {"Shift a", {LShift}, 0, SDL_SCANCODE_A, 0x1E41},
    {"right Shift a", {RShift}, 0, SDL_SCANCODE_A, 0x1E41},
    {"Caps a", {}, KMOD_CAPS, SDL_SCANCODE_A, 0x1E41},
    {"Caps Shift a", {LShift}, KMOD_CAPS, SDL_SCANCODE_A, 0x1E61},
    {"Caps 1 stays a digit", {}, KMOD_CAPS, SDL_SCANCODE_1, 0x0231},
    {"Shift 1", {LShift}, 0, SDL_SCANCODE_1, 0x0221},
    {"z", {}, 0, SDL_SCANCODE_Z, 0x2C7A},
    {"Ctrl a", {Ctrl}, 0, SDL_SCANCODE_A, 0x1E01},
    {"Ctrl z", {Ctrl}, 0, SDL_SCANCODE_Z, 0x2C1A},
    {"Ctrl Shift c", {Ctrl, LShift}, 0, SDL_SCANCODE_C, 0x2E03},
    {"Alt a", {Alt}, 0, SDL_SCANCODE_A, 0x1E00},
    {"right Alt x", {SDL_SCANCODE_RALT}, 0, SDL_SCANCODE_X, 0x2D00},
    {"Alt 1", {Alt}, 0, SDL_SCANCODE_1, 0x7800},
    {"F1", {}, 0, SDL_SCANCODE_F1, 0x3B00},
    {"F8", {}, 0, SDL_SCANCODE_F8, 0x4200},
    {"F10", {}, 0, SDL_SCANCODE_F10, 0x4400},
    {"Shift F1", {LShift}, 0, SDL_SCANCODE_F1, 0x5400},
    {"Ctrl F10", {Ctrl}, 0, SDL_SCANCODE_F10, 0x6700},
    {"Alt F3", {Alt}, 0, SDL_SCANCODE_F3, 0x6A00},
    {"F11 is not on the 84-key keyboard", {}, 0, SDL_SCANCODE_F11, 0},
    {"Up", {}, 0, SDL_SCANCODE_UP, 0x4800},
    {"Shift Up keeps the cursor code", {RShift}, 0, SDL_SCANCODE_UP, 0x4800},
    {"Up under Num Lock", {}, KMOD_NUM, SDL_SCANCODE_UP, 0x4800},
    {"Ctrl Left", {Ctrl}, 0, SDL_SCANCODE_LEFT, 0x7300},
    {"Ctrl Right", {Ctrl}, 0, SDL_SCANCODE_RIGHT, 0x7400},
    {"Down", {}, 0, SDL_SCANCODE_DOWN, 0x5000},
    {"keypad 8", {}, 0, SDL_SCANCODE_KP_8, 0x4800},
    {"keypad 8 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_8, 0x4838},
    {"keypad 8 Shift", {LShift}, 0, SDL_SCANCODE_KP_8, 0x4838},
    {"keypad 8 Num Lock Shift", {RShift}, KMOD_NUM, SDL_SCANCODE_KP_8, 0x4800},
    {"keypad 4 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_4, 0x4B34},
    {"keypad 6", {}, 0, SDL_SCANCODE_KP_6, 0x4D00},
    {"keypad 2 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_2, 0x5032},
    {"keypad 7", {}, 0, SDL_SCANCODE_KP_7, 0x4700},
    {"keypad 1 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_1, 0x4F31},
    {"keypad 5 without Num Lock", {}, 0, SDL_SCANCODE_KP_5, 0},
    {"keypad 5 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_5, 0x4C35},
    {"keypad Ctrl 4", {Ctrl}, 0, SDL_SCANCODE_KP_4, 0x7300},
    {"grey minus", {}, 0, SDL_SCANCODE_KP_MINUS, 0x4A2D},
    {"grey minus Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_MINUS, 0x4A2D},
    {"grey plus", {}, 0, SDL_SCANCODE_KP_PLUS, 0x4E2B},
    {"grey plus Shift", {LShift}, 0, SDL_SCANCODE_KP_PLUS, 0x4E2B},
    {"keypad star", {}, 0, SDL_SCANCODE_KP_MULTIPLY, 0x372A},
    {"Enter", {}, 0, SDL_SCANCODE_RETURN, 0x1C0D},
    {"keypad Enter", {}, 0, SDL_SCANCODE_KP_ENTER, 0x1C0D},
    {"Esc", {}, 0, SDL_SCANCODE_ESCAPE, 0x011B},
    {"Backspace", {}, 0, SDL_SCANCODE_BACKSPACE, 0x0E08},
    {"Tab", {}, 0, SDL_SCANCODE_TAB, 0x0F09},
    {"Shift Tab", {LShift}, 0, SDL_SCANCODE_TAB, 0x0F00},
    {"Space", {}, 0, SDL_SCANCODE_SPACE, 0x3920},
    {"Delete", {}, 0, SDL_SCANCODE_DELETE, 0x5300},
    {"Home", {}, 0, SDL_SCANCODE_HOME, 0x4700},
};

TEST(KeyTranslator, KeysGiveTheirBiosCodes) {
    for (const KeyCase& c : keyCases) {
        window::KeyTranslator keys;
        pc::InputQueue queue;
        for (SDL_Scancode held : c.held) keys.keyDown(held, c.mod, false, queue);
        keys.keyDown(c.key, c.mod, false, queue);
        std::vector<uint16_t> expected;
        if (c.code != 0) expected.push_back(c.code);
        EXPECT_EQ(keyCodes(queue), expected) << c.name;
    }
}

TEST(KeyTranslator, AltWithKeypadDigitsTypesTheCodeWhenAltGoesUp) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    keys.keyDown(Alt, KMOD_NUM, false, queue);
    for (SDL_Scancode digit : {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9}) {
        keys.keyDown(digit, KMOD_NUM, false, queue);
        keys.keyUp(digit, queue);
    }
    EXPECT_TRUE(keyCodes(queue).empty());
    keys.keyUp(Alt, queue);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x00DB});
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back().kind, InputEvent::Key);  // after Alt's release, as the BIOS does it

    // Without Num Lock as well, modulo 256, and a fresh count each time Alt goes down.
    queue.clear();
    keys.keyDown(Alt, 0, false, queue);
    for (SDL_Scancode digit : {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0})
        keys.keyDown(digit, 0, false, queue);
    keys.keyUp(Alt, queue);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{300 % 256});

    queue.clear();
    keys.keyDown(Alt, 0, false, queue);
    keys.keyUp(Alt, queue);
    EXPECT_TRUE(keyCodes(queue).empty());  // Alt alone types nothing
}

struct FlagByte {
    uint8_t value = 0;
    void apply(const pc::InputQueue& queue) {
        for (const InputEvent& event : queue) {
            if (event.kind == InputEvent::Flags)
                value = static_cast<uint8_t>((value & ~event.mask) | (event.value & event.mask));
            if (event.kind == InputEvent::ToggleFlags) value ^= event.mask;
        }
    }
};

TEST(KeyTranslator, FlagByteFollowsEachModifierKeyDownAndUp) {
    window::KeyTranslator keys;
    FlagByte flags;
    pc::InputQueue queue;
    auto step = [&](auto action) {
        queue.clear();
        action();
        flags.apply(queue);
        return flags.value;
    };
    EXPECT_EQ(step([&] { keys.keyDown(RShift, 0, false, queue); }), FlagRightShift);
    EXPECT_EQ(step([&] { keys.keyDown(LShift, 0, false, queue); }), FlagRightShift | FlagLeftShift);
    EXPECT_EQ(step([&] { keys.keyUp(RShift, queue); }), FlagLeftShift);
    EXPECT_EQ(step([&] { keys.keyDown(LShift, 0, true, queue); }), FlagLeftShift);  // auto-repeat
    EXPECT_EQ(step([&] { keys.keyUp(LShift, queue); }), 0);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_LCTRL, 0, false, queue); }), FlagCtrl);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_RCTRL, 0, false, queue); }), FlagCtrl);
    EXPECT_EQ(step([&] { keys.keyUp(SDL_SCANCODE_LCTRL, queue); }), FlagCtrl);  // the other is still down
    EXPECT_EQ(step([&] { keys.keyUp(SDL_SCANCODE_RCTRL, queue); }), 0);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_RALT, 0, false, queue); }), FlagAlt);
    EXPECT_EQ(step([&] { keys.keyUp(SDL_SCANCODE_RALT, queue); }), 0);
    // SDL has flipped its lock state when the lock key's down event arrives.
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, false, queue); }),
              FlagNumLock);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_CAPSLOCK, KMOD_NUM | KMOD_CAPS, false, queue); }),
              FlagNumLock | FlagCapsLock);
    EXPECT_EQ(step([&] {
                  keys.keyDown(SDL_SCANCODE_SCROLLLOCK, KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, false, queue);
              }),
              FlagNumLock | FlagCapsLock | FlagScrollLock);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_CAPS | KMOD_SCROLL, false, queue); }),
              FlagCapsLock | FlagScrollLock);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_INSERT, 0, false, queue); }),
              FlagCapsLock | FlagScrollLock | FlagInsert);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x5200});
    // Losing the focus lets go of what was held; the locks stay.
    EXPECT_EQ(step([&] { keys.keyDown(LShift, 0, false, queue); }),
              FlagCapsLock | FlagScrollLock | FlagInsert | FlagLeftShift);
    EXPECT_EQ(step([&] { keys.releaseAll(queue); }), FlagCapsLock | FlagScrollLock | FlagInsert);
    EXPECT_EQ(step([&] { keys.keyDown(SDL_SCANCODE_A, 0, false, queue); }),
              FlagCapsLock | FlagScrollLock | FlagInsert);
    EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{0x1E61});  // Shift no longer counts
}

TEST(KeyTranslator, AutoRepeatTypesAgain) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    keys.keyDown(SDL_SCANCODE_B, 0, false, queue);
    keys.keyDown(SDL_SCANCODE_B, 0, true, queue);
    EXPECT_EQ(keyCodes(queue), (std::vector<uint16_t>{0x3062, 0x3062}));
}

}  // namespace
