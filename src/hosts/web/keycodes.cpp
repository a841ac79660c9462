// KeyboardEvent.code names the key a US layout would label; the page passes it on as it is.
#include "hosts/web/keycodes.h"

#include <string.h>

namespace web {

namespace {

using hosts::Key;

struct NamedCode {
    const char* code;
    Key key;
};

// Names matched whole. Digit0 and Numpad0 stand here because the numbered ranges in keyOfCode
// start at 1.
constexpr NamedCode namedCodes[] = {
    {"Digit0", Key::Digit0},
    {"Enter", Key::Enter},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"Minus", Key::Minus},
    {"Equal", Key::Equal},
    {"BracketLeft", Key::BracketLeft},
    {"BracketRight", Key::BracketRight},
    {"Backslash", Key::Backslash},
    {"IntlBackslash", Key::IntlBackslash},
    {"Semicolon", Key::Semicolon},
    {"Quote", Key::Quote},
    {"Backquote", Key::Backquote},
    {"Comma", Key::Comma},
    {"Period", Key::Period},
    {"Slash", Key::Slash},
    {"CapsLock", Key::CapsLock},
    {"ScrollLock", Key::ScrollLock},
    {"Insert", Key::Insert},
    {"Home", Key::Home},
    {"PageUp", Key::PageUp},
    {"Delete", Key::Delete},
    {"End", Key::End},
    {"PageDown", Key::PageDown},
    {"ArrowRight", Key::ArrowRight},
    {"ArrowLeft", Key::ArrowLeft},
    {"ArrowDown", Key::ArrowDown},
    {"ArrowUp", Key::ArrowUp},
    {"NumLock", Key::NumLock},
    {"NumpadDivide", Key::NumpadDivide},
    {"NumpadMultiply", Key::NumpadMultiply},
    {"NumpadSubtract", Key::NumpadSubtract},
    {"NumpadAdd", Key::NumpadAdd},
    {"NumpadEnter", Key::NumpadEnter},
    {"Numpad0", Key::Numpad0},
    {"NumpadDecimal", Key::NumpadDecimal},
    {"ControlLeft", Key::ControlLeft},
    {"ShiftLeft", Key::ShiftLeft},
    {"AltLeft", Key::AltLeft},
    {"ControlRight", Key::ControlRight},
    {"ShiftRight", Key::ShiftRight},
    {"AltRight", Key::AltRight},
};

// "<prefix><n>" with n from first to last gives the key `base` + n - first.
Key numbered(const char* code, const char* prefix, int first, int last, Key base) {
    size_t length = strlen(prefix);
    if (strncmp(code, prefix, length) != 0) return Key::None;
    const char* digits = code + length;
    int n = 0;
    // At least one digit must follow the prefix, and a leading zero is refused, so F and F01 both
    // give Key::None.
    if (*digits < '0' || *digits > '9' || (digits[0] == '0' && digits[1] != 0)) return Key::None;
    for (; *digits; ++digits) {
        // The bound is tested before the multiplication, so n never passes 1009 and a long run of
        // digits cannot overflow it: F1234 stops at the 4, with n at 123.
        if (*digits < '0' || *digits > '9' || n > 100) return Key::None;
        n = n * 10 + (*digits - '0');
    }
    if (n < first || n > last) return Key::None;
    // Relies on Key listing the range's keys consecutively from base: F5 gives Key::F1 + 5 - 1.
    return static_cast<Key>(static_cast<int>(base) + n - first);
}

}  // namespace

Key keyOfCode(const char* code) {
    // The tests run left to right, so code[4] is read only once code[3] is known to be a letter
    // and not the terminator. Requiring the end there refuses longer names such as KeyAB. Key must
    // list A to Z consecutively.
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    for (const NamedCode& entry : namedCodes) {
        if (strcmp(entry.code, code) == 0) return entry.key;
    }
    // Key::None from numbered means a wrong prefix or a number out of range alike, so each try
    // simply falls through to the next.
    if (Key key = numbered(code, "Digit", 1, 9, Key::Digit1); key != Key::None) return key;
    if (Key key = numbered(code, "Numpad", 1, 9, Key::Numpad1); key != Key::None) return key;
    // The last try's Key::None is the answer for an unknown name, F13 included.
    return numbered(code, "F", 1, 12, Key::F1);
}

}  // namespace web
