// SDL key events to the PC keyboard (tests/hosts/pckeyboard_test.cpp has what it reports): the
// scancodes name the keys' places and the event's modifier state gives the locks.
#include "hosts/window/keytranslator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/input_queue.h"

namespace {

using pc::InputEvent;

struct KeyCase {
    const char* name;
    std::vector<SDL_Scancode> held;  // pressed first, in order
    uint16_t mod;                    // the lock states SDL reports
    SDL_Scancode key;
    uint16_t code;  // 0: the BIOS reports nothing
};

const KeyCase keyCases[] = {
    {"a", {}, 0, SDL_SCANCODE_A, 0x1E61},
    {"right Shift a", {SDL_SCANCODE_RSHIFT}, 0, SDL_SCANCODE_A, 0x1E41},
    {"Caps a", {}, KMOD_CAPS, SDL_SCANCODE_A, 0x1E41},
    {"Ctrl Shift c", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, 0, SDL_SCANCODE_C, 0x2E03},
    {"Alt F3", {SDL_SCANCODE_LALT}, 0, SDL_SCANCODE_F3, 0x6A00},
    {"F9, undo", {}, 0, SDL_SCANCODE_F9, 0x4300},
    {"right Shift F9, redo", {SDL_SCANCODE_RSHIFT}, 0, SDL_SCANCODE_F9, 0x5C00},
    {"keypad 8", {}, 0, SDL_SCANCODE_KP_8, 0x4800},
    {"keypad 8 Num Lock", {}, KMOD_NUM, SDL_SCANCODE_KP_8, 0x4838},
    {"grey minus", {}, 0, SDL_SCANCODE_KP_MINUS, 0x4A2D},
    {"keypad Enter", {}, 0, SDL_SCANCODE_KP_ENTER, 0x1C0D},
    {"Delete", {}, 0, SDL_SCANCODE_DELETE, 0x5300},
};

TEST(KeyTranslator, ScancodesAndLocksReachThePcKeyboard) {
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

TEST(KeyTranslator, SdlsLockStatesGiveTheLockFlags) {
    struct LockCase {
        uint16_t mod;
        uint8_t flags;
    };
    const LockCase cases[] = {
        {0, 0},
        {KMOD_NUM, FlagNumLock},
        {KMOD_CAPS, FlagCapsLock},
        {KMOD_SCROLL, FlagScrollLock},
        {KMOD_NUM | KMOD_CAPS | KMOD_SCROLL | KMOD_LSHIFT, FlagNumLock | FlagCapsLock | FlagScrollLock},
    };
    for (const LockCase& c : cases) {
        window::KeyTranslator keys;
        pc::InputQueue queue;
        keys.syncLocks(c.mod, queue);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].kind, InputEvent::Flags);
        EXPECT_EQ(queue[0].mask, FlagNumLock | FlagCapsLock | FlagScrollLock);
        EXPECT_EQ(queue[0].value, c.flags) << std::hex << c.mod;
    }
}

TEST(KeyTranslator, ShiftSidesAndReleasesAreThePcKeyboards) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    keys.keyDown(SDL_SCANCODE_RSHIFT, 0, false, queue);
    keys.keyUp(SDL_SCANCODE_RSHIFT, queue);
    keys.keyDown(SDL_SCANCODE_LSHIFT, 0, false, queue);
    keys.releaseAll(queue);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0].mask, FlagRightShift);
    EXPECT_EQ(queue[0].value, FlagRightShift);
    EXPECT_EQ(queue[1].mask, FlagRightShift);
    EXPECT_EQ(queue[1].value, 0);
    EXPECT_EQ(queue[2].mask, FlagLeftShift);
    EXPECT_EQ(queue[2].value, FlagLeftShift);
    EXPECT_EQ(queue[3].value, 0);
}

}  // namespace
