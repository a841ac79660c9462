// Key code tables of the IBM PC BIOS keyboard service for the 83/84-key keyboard.
#include "pc/keyboard.h"

namespace pc {

namespace {

// Turns characters and named keys into 16-bit BIOS key codes by lookup in two constant tables.
// Characters are searched for in asciiKeys, by findAscii for the plain and shifted forms and by a
// second pass over the Ctrl column for control characters. Named keys index namedCodes directly,
// so that table must keep the order of the NamedKey enum. A result of 0 or false means that there
// is no such key. Nothing here changes state, so the calls may come in any order.
struct AsciiKey {
    uint8_t scan;
    char plain, shifted;
    uint8_t ctrl;  // character with Ctrl, 0 when the BIOS gives no key
    // High byte of the Alt code, whose character byte is 0; a 0 here means no Alt code. Letters
    // repeat their own scan code, but the digit row does not: the 1 key is 02h and its Alt code
    // 7800h.
    uint8_t altScan;
};

constexpr AsciiKey asciiKeys[] = {
    {0x02, '1', '!', 0, 0x78},    {0x03, '2', '@', 0, 0x79},    {0x04, '3', '#', 0, 0x7A},
    {0x05, '4', '$', 0, 0x7B},    {0x06, '5', '%', 0, 0x7C},    {0x07, '6', '^', 0x1E, 0x7D},
    {0x08, '7', '&', 0, 0x7E},    {0x09, '8', '*', 0, 0x7F},    {0x0A, '9', '(', 0, 0x80},
    {0x0B, '0', ')', 0, 0x81},    {0x0C, '-', '_', 0x1F, 0x82}, {0x0D, '=', '+', 0, 0x83},
    {0x10, 'q', 'Q', 0x11, 0x10}, {0x11, 'w', 'W', 0x17, 0x11}, {0x12, 'e', 'E', 0x05, 0x12},
    {0x13, 'r', 'R', 0x12, 0x13}, {0x14, 't', 'T', 0x14, 0x14}, {0x15, 'y', 'Y', 0x19, 0x15},
    {0x16, 'u', 'U', 0x15, 0x16}, {0x17, 'i', 'I', 0x09, 0x17}, {0x18, 'o', 'O', 0x0F, 0x18},
    {0x19, 'p', 'P', 0x10, 0x19}, {0x1A, '[', '{', 0x1B, 0},    {0x1B, ']', '}', 0x1D, 0},
    {0x1E, 'a', 'A', 0x01, 0x1E}, {0x1F, 's', 'S', 0x13, 0x1F}, {0x20, 'd', 'D', 0x04, 0x20},
    {0x21, 'f', 'F', 0x06, 0x21}, {0x22, 'g', 'G', 0x07, 0x22}, {0x23, 'h', 'H', 0x08, 0x23},
    {0x24, 'j', 'J', 0x0A, 0x24}, {0x25, 'k', 'K', 0x0B, 0x25}, {0x26, 'l', 'L', 0x0C, 0x26},
    {0x27, ';', ':', 0, 0},       {0x28, '\'', '"', 0, 0},      {0x29, '`', '~', 0, 0},
    {0x2B, '\\', '|', 0x1C, 0},   {0x2C, 'z', 'Z', 0x1A, 0x2C}, {0x2D, 'x', 'X', 0x18, 0x2D},
    {0x2E, 'c', 'C', 0x03, 0x2E}, {0x2F, 'v', 'V', 0x16, 0x2F}, {0x30, 'b', 'B', 0x02, 0x30},
    {0x31, 'n', 'N', 0x0E, 0x31}, {0x32, 'm', 'M', 0x0D, 0x32}, {0x33, ',', '<', 0, 0},
    {0x34, '.', '>', 0, 0},       {0x35, '/', '?', 0, 0},       {0x39, ' ', ' ', ' ', 0x39},
};

// Writes *shifted only when a key is found, so callers must test the pointer first.
const AsciiKey* findAscii(uint8_t ch, bool* shifted) {
    for (const AsciiKey& key : asciiKeys) {
        // The plain form is tested first, so a blank, which is the same in both columns, counts as
        // typed without Shift.
        if (key.plain == ch) {
            *shifted = false;
            return &key;
        }
        if (key.shifted == ch) {
            *shifted = true;
            return &key;
        }
    }
    return nullptr;
}

struct NamedCodes {
    uint16_t plain, shifted, ctrl, alt;
};

// Indexed by NamedKey. Keypad keys list their cursor form; digit forms follow below.
constexpr NamedCodes namedCodes[] = {
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900}, {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00}, {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00}, {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100}, {0x4700, 0x4737, 0x7700, 0},      {0x4800, 0x4838, 0, 0},
    {0x4900, 0x4939, 0x8400, 0},      {0x4B00, 0x4B34, 0x7300, 0},      {0, 0x4C35, 0, 0},
    {0x4D00, 0x4D36, 0x7400, 0},      {0x4F00, 0x4F31, 0x7500, 0},      {0x5000, 0x5032, 0, 0},
    {0x5100, 0x5133, 0x7600, 0},      {0x5200, 0x5230, 0, 0},           {0x5300, 0x532E, 0, 0},
    {0x011B, 0x011B, 0x011B, 0},      {0x1C0D, 0x1C0D, 0x1C0A, 0},      {0x0F09, 0x0F00, 0, 0},
    {0x0E08, 0x0E08, 0x0E7F, 0},      {0x4A2D, 0x4A2D, 0, 0},           {0x4E2B, 0x4E2B, 0, 0},
    {0x372A, 0x372A, 0x7200, 0},
};

// Relies on Home to Del standing together in the enum.
bool isKeypad(NamedKey key) { return key >= NamedKey::Home && key <= NamedKey::Del; }

}  // namespace

// Enter, Tab, Backspace and Esc are settled before the tables, because their characters are also
// the Ctrl forms of M, J, I, H and [. *stroke is written only on success.
bool asciiKeyStroke(uint8_t ch, KeyStroke* stroke) {
    if (ch == '\r' || ch == '\n') {
        *stroke = {0x1C0D, false};
        return true;
    }
    if (ch == '\t') {
        *stroke = {0x0F09, false};
        return true;
    }
    if (ch == 0x08) {
        *stroke = {0x0E08, false};
        return true;
    }
    if (ch == 0x1B) {
        *stroke = {0x011B, false};
        return true;
    }
    bool shifted;
    // 'A' is found as the shifted form of scan code 1Eh and gives 1E41h with Shift.
    if (const AsciiKey* key = findAscii(ch, &shifted)) {
        *stroke = {static_cast<uint16_t>(key->scan << 8 | ch), shifted};
        return true;
    }
    // The lower bound matters: 0 would match the first key without a Ctrl form. 01h matches the A
    // key and gives 1E01h.
    if (ch >= 0x01 && ch <= 0x1F) {  // a control character: the Ctrl form of its key
        for (const AsciiKey& key : asciiKeys) {
            if (key.ctrl == ch) {
                *stroke = {static_cast<uint16_t>(key.scan << 8 | ch), false};
                return true;
            }
        }
    }
    return false;
}

uint16_t glyphKeyCode(uint8_t glyph) { return static_cast<uint16_t>(glyph >= 0x80 ? 0x0100 | glyph : glyph); }

uint8_t scanCodeOf(uint8_t ch) {
    KeyStroke stroke;
    // The code is read only after success, since stroke is otherwise unset.
    return asciiKeyStroke(ch, &stroke) ? static_cast<uint8_t>(stroke.code >> 8) : 0;
}

uint16_t namedKeyCode(NamedKey key, Modifiers m) {
    const NamedCodes& codes = namedCodes[static_cast<int>(key)];
    // Alt wins over Ctrl, and Ctrl over Shift and Num Lock.
    if (m.alt) return codes.alt;
    if (m.ctrl) return codes.ctrl;
    // Shift and Num Lock cancel out: Home gives 4737h with either one alone, and 4700h with both
    // or neither.
    if (isKeypad(key)) return m.shift != m.numLock ? codes.shifted : codes.plain;
    return m.shift ? codes.shifted : codes.plain;
}

uint16_t modifiedAsciiCode(uint8_t ch, Modifiers m) {
    bool shifted;
    const AsciiKey* key = findAscii(ch, &shifted);
    if (!key) return 0;
    if (m.alt) return key->altScan ? static_cast<uint16_t>(key->altScan << 8) : 0;
    if (m.ctrl) {
        // The table's 0 already means no key, so the one Ctrl code with a real NUL character needs
        // its own case.
        if (key->scan == 0x03) return 0x0300;  // Ctrl+2 gives NUL
        return key->ctrl ? static_cast<uint16_t>(key->scan << 8 | key->ctrl) : 0;
    }
    // A character that itself needs Shift keeps its shifted form without m.shift: 'A' gives 1E41h
    // either way.
    uint8_t character = static_cast<uint8_t>(m.shift || shifted ? key->shifted : key->plain);
    return static_cast<uint16_t>(key->scan << 8 | character);
}

}  // namespace pc
