// SDL key events to the PC keyboard (tests/hosts/pckeyboard_test.cpp has what it reports): the
// scancodes name the keys' places, the event's modifier state gives the locks, and the layout's
// text input the characters.
#include "hosts/window/keytranslator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/input_queue.h"

namespace {

using pc::InputEvent;

// Builds the key part of an SDL event. The fields not given stay zero, and a sym of 0 is SDL's
// "unknown key", so a case that leaves it out tells the translator nothing of the key's own
// character.
SDL_Keysym keysym(SDL_Scancode scancode, uint16_t mod = 0, SDL_Keycode sym = 0) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

// One row is one key press on a fresh keyboard. Each expected code has the scan code in its high
// byte and the CP437 character in its low byte: 0x1E61 is place 1Eh with "a", 61h.
struct KeyCase {
    const char* name;
    std::vector<SDL_Scancode> held;  // pressed first, in order
    uint16_t mod;                    // the lock states SDL reports
    SDL_Scancode key;
    const char* text;  // what the layout typed with the key; null: none
    std::vector<uint16_t> codes;
    // Codes and result are checked apart, since one press can do both: "€e" queues 0x1265 for the
    // e and still returns false for the euro sign.
    bool typed = true;  // false: a character with no CP437 glyph
};

// The rows show which byte follows what. The semicolon key's ö gives 0x2794, the place's 27h with
// the layout's 94h, while Alt y gives 0x1500: with Alt held the text "z" is ignored and the
// character byte is 0. A dead key queues nothing yet counts as typed, because no character was
// refused.
const KeyCase keyCases[] = {
    {"a", {}, 0, SDL_SCANCODE_A, "a", {0x1E61}},
    {"right Shift a", {SDL_SCANCODE_RSHIFT}, 0, SDL_SCANCODE_A, "A", {0x1E41}},
    {"a German z on the Y key, with the Y key's scan code", {}, 0, SDL_SCANCODE_Y, "z", {0x157A}},
    {"a German ö on the semicolon key", {}, 0, SDL_SCANCODE_SEMICOLON, "ö", {0x2794}},
    {"£ from AltGr and Shift with 3", {SDL_SCANCODE_LSHIFT}, 0, SDL_SCANCODE_3, "£", {0x049C}},
    {"░ on a key", {}, 0, SDL_SCANCODE_Q, "░", {0x10B0}},
    {"a dead key types nothing yet", {}, 0, SDL_SCANCODE_GRAVE, nullptr, {}},
    {"a composed é on the next key", {}, 0, SDL_SCANCODE_E, "é", {0x1282}},
    {"a character CP437 lacks", {}, 0, SDL_SCANCODE_E, "€", {}, false},
    {"two characters from one key, one it lacks", {}, 0, SDL_SCANCODE_E, "€e", {0x1265}, false},
    {"Ctrl Shift c is the key's",
     {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT},
     0,
     SDL_SCANCODE_C,
     nullptr,
     {0x2E03}},
    {"Alt y is the place's whatever the layout says", {SDL_SCANCODE_LALT}, 0, SDL_SCANCODE_Y, "z", {0x1500}},
    {"Caps a: the layout's text holds it", {}, KMOD_CAPS, SDL_SCANCODE_A, "A", {0x1E41}},
    {"Alt F3", {SDL_SCANCODE_LALT}, 0, SDL_SCANCODE_F3, nullptr, {0x6A00}},
    {"F9, undo", {}, 0, SDL_SCANCODE_F9, nullptr, {0x4300}},
    {"right Shift F9, redo", {SDL_SCANCODE_RSHIFT}, 0, SDL_SCANCODE_F9, nullptr, {0x5C00}},
    {"keypad 8", {}, 0, SDL_SCANCODE_KP_8, nullptr, {0x4800}},
    {"keypad 8 Num Lock: its text is the keypad's", {}, KMOD_NUM, SDL_SCANCODE_KP_8, "8", {0x4838}},
    {"keypad slash", {}, 0, SDL_SCANCODE_KP_DIVIDE, "/", {0x352F}},
    {"grey minus", {}, 0, SDL_SCANCODE_KP_MINUS, "-", {0x4A2D}},
    {"keypad Enter", {}, 0, SDL_SCANCODE_KP_ENTER, nullptr, {0x1C0D}},
    {"Delete", {}, 0, SDL_SCANCODE_DELETE, nullptr, {0x5300}},
};

TEST(KeyTranslator, PlacesLocksAndTheLayoutsTextReachThePcKeyboard) {
    for (const KeyCase& c : keyCases) {
        window::KeyTranslator keys;
        pc::InputQueue queue;
        // The held keys go into the same queue with the same lock states as the key under test,
        // and get no text, as modifiers type none.
        for (SDL_Scancode held : c.held) keys.keyDown(keysym(held, c.mod), false, nullptr, queue);
        EXPECT_EQ(keys.keyDown(keysym(c.key, c.mod), false, c.text, queue), c.typed) << c.name;
        // A held Shift queues a flag event of its own; the expected lists name key codes alone, so
        // those events must not appear in what keyCodes gives.
        EXPECT_EQ(keyCodes(queue), c.codes) << c.name;
    }
}

// SDL names a layout's AltGr the right Alt: with it held, a key whose text is not its own
// character types the text; the same keys as plain Alt give the Alt codes.
TEST(KeyTranslator, TheRightAltIsAltGrWhereTheLayoutMakesItSo) {
    // Here sym matters: it is the key's own character, against which the text is judged. "@" on q
    // differs, so it is typed as 0x1040; "a" on a does not, so the right Alt gives the Alt code
    // 0x1E00. A shifted "A" still counts as the key's own.
    struct Case {
        const char* what;
        SDL_Scancode key;
        SDL_Keycode sym;
        uint16_t mod;
        const char* text;
        uint16_t code;
    };
    const Case cases[] = {
        {"AltGr q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", 0x1040},
        {"AltGr Shift 3", SDL_SCANCODE_3, SDLK_3, KMOD_RALT | KMOD_LSHIFT, "£", 0x049C},
        {"the right Alt as Alt", SDL_SCANCODE_A, SDLK_a, KMOD_RALT, "a", 0x1E00},
        {"the right Alt and Shift as Alt", SDL_SCANCODE_A, SDLK_a, KMOD_RALT | KMOD_LSHIFT, "A", 0x1E00},
        {"the left Alt is Alt whatever the text", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, "@", 0x1000},
    };
    for (const Case& c : cases) {
        window::KeyTranslator keys;
        pc::InputQueue queue;
        // The Alt key to press is read from the row's modifier bits, so the key held and the state
        // reported agree.
        SDL_Scancode alt = c.mod & KMOD_LALT ? SDL_SCANCODE_LALT : SDL_SCANCODE_RALT;
        // Alt goes down before Shift, so its event carries the Alt bit without the Shift bit; the
        // later events carry the row's full state.
        keys.keyDown(keysym(alt, c.mod & (KMOD_RALT | KMOD_LALT)), false, nullptr, queue);
        if (c.mod & KMOD_LSHIFT) keys.keyDown(keysym(SDL_SCANCODE_LSHIFT, c.mod), false, nullptr, queue);
        keys.keyDown(keysym(c.key, c.mod, c.sym), false, c.text, queue);
        EXPECT_EQ(keyCodes(queue), std::vector<uint16_t>{c.code}) << c.what;
    }
}

// A level key SDL names as such (Mode_switch) is no key of the PC: it leaves the flag byte alone.
TEST(KeyTranslator, AltGrIsNoAltOfThePc) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    // The scancode is still the right Alt's. Only the sym and the modifier state tell this key
    // from a real Alt.
    SDL_Keysym altGr = keysym(SDL_SCANCODE_RALT, KMOD_MODE, SDLK_MODE);
    keys.keyDown(altGr, false, nullptr, queue);
    EXPECT_TRUE(keys.keyDown(keysym(SDL_SCANCODE_Q), false, "@", queue));
    keys.keyUp(altGr, queue);
    // One event in all: neither the press nor the release of the level key queued a flag change.
    // The check is fatal because the next line reads the first element.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].code, 0x1040);
}

// With no key event there is no place to take a scan code from. The "a" gets 1Eh, the PC key that
// types it, while é and £ have no such key and get 01h before their glyphs 82h and 9Ch.
TEST(KeyTranslator, TextWithNoKeyTypesItsGlyphs) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    EXPECT_TRUE(keys.typeText("aé£", queue));
    // The refused character must leave nothing behind: the list below holds just the three codes
    // of the first call.
    EXPECT_FALSE(keys.typeText("€", queue));
    EXPECT_EQ(keyCodes(queue), (std::vector<uint16_t>{0x1E61, 0x0182, 0x019C}));
}

TEST(KeyTranslator, SdlsLockStatesGiveTheLockFlags) {
    struct LockCase {
        uint16_t mod;
        uint8_t flags;
    };
    // The last row adds Shift to the modifier state, which must not leak into the lock flags.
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
        // The mask names all three locks even when none is on, so a lock switched off elsewhere is
        // cleared too. A state of 0 therefore still queues an event, with value 0.
        EXPECT_EQ(queue[0].mask, FlagNumLock | FlagCapsLock | FlagScrollLock);
        EXPECT_EQ(queue[0].value, c.flags) << std::hex << c.mod;
    }
}

TEST(KeyTranslator, ShiftSidesAndReleasesAreThePcKeyboards) {
    window::KeyTranslator keys;
    pc::InputQueue queue;
    keys.keyDown(keysym(SDL_SCANCODE_RSHIFT), false, nullptr, queue);
    keys.keyUp(keysym(SDL_SCANCODE_RSHIFT), queue);
    keys.keyDown(keysym(SDL_SCANCODE_LSHIFT), false, nullptr, queue);
    // Only the left Shift is still down, so releaseAll adds one event. The right Shift, already
    // released, gets no second one, which makes four in all.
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
