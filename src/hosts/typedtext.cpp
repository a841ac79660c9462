/*
 * Maps Unicode characters to CP437 glyphs and BIOS key codes, and queues a paste as key events,
 * holding back its opening mark until there is a first key.
 */
#include "hosts/typedtext.h"

#include "text/cp437.h"
#include "pc/keyboard.h"

namespace hosts {

int typedGlyph(char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) return -1;
    if (ch < 0x80) return static_cast<int>(ch);
    return text::unicodeToCp437(ch);
}

uint16_t textKeyCode(char32_t ch) {
    pc::KeyStroke stroke;
    if (ch < 0x80) return pc::asciiKeyStroke(static_cast<uint8_t>(ch), &stroke) ? stroke.code : 0;
    int glyph = text::unicodeToCp437(ch);
    return glyph < 0 ? 0 : pc::glyphKeyCode(static_cast<uint8_t>(glyph));
}

void PasteTyper::character(char32_t ch, pc::InputQueue& out) {
    bool afterCr = afterCr_;
    // Updated before the early return below, so the flag covers one character only: CR LF LF gives
    // two Enters, the second LF no longer following a CR.
    afterCr_ = ch == '\r';
    if (ch == '\r' || ch == '\n') {
        if (ch == '\n' && afterCr) return;  // CR LF is one line end
        key(0x1C0D, out);
    } else if (ch == '\t') {
        key(0x0F09, out);
    } else if (typedGlyph(ch) >= 0) {
        key(textKeyCode(ch), out);
    }
}

void PasteTyper::key(uint16_t code, pc::InputQueue& out) {
    if (begins_) out.push_back(pc::InputEvent::pasteBegins());
    begins_ = false;
    out.push_back(pc::InputEvent::key(code));
}

}  // namespace hosts
