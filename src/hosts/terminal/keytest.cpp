// The key-test screen, written straight into the PC's text buffer like any program of the PC.
#include "hosts/terminal/keytest.h"

#include <stdio.h>

#include <deque>

namespace term {

namespace {

// PC text attributes: the low four bits are the foreground colour, here light grey, white and
// yellow on black.
constexpr uint8_t Plain = 0x07, Bright = 0x0F, Heading = 0x0E;
// A key word holds the scan code in its high byte (01) and the character in its low byte (1B).
constexpr uint16_t EscKey = 0x011B;

// Each cell takes two bytes, character then attribute: with 80 columns, row 2, column 5 starts at
// (2 * 80 + 5) * 2 = 330. Text is cut at the right edge, but the row is not checked.
void put(pc::Machine& m, int column, int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < pc::ScreenColumns; ++i) {
        uint16_t offset = static_cast<uint16_t>((row * pc::ScreenColumns + column + static_cast<int>(i)) * 2);
        m.poke8(m.textSegment(), offset, static_cast<uint8_t>(text[i]));
        m.poke8(m.textSegment(), static_cast<uint16_t>(offset + 1), attribute);
    }
}

// A whole line, padded so that a shorter text leaves nothing of a longer one behind.
void line(pc::Machine& m, int row, const std::string& text, uint8_t attribute = Plain) {
    std::string padded = text;
    padded.resize(pc::ScreenColumns, ' ');
    put(m, 0, row, padded, attribute);
}

std::string bits(uint8_t byte) {
    std::string out;
    // Bit 7 comes first and each bit is five characters wide, to stand under the headings of row
    // 7.
    for (int bit = 7; bit >= 0; --bit) {
        out += (byte >> bit & 1) ? "  1  " : "  0  ";
    }
    return out;
}

std::string format(const char* pattern, int a = 0, int b = 0, int c = 0) {
    char text[96];
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

}  // namespace

// The fixed lines are written once; each pass of the loop then takes the waiting keys and rewrites
// the rows that change.
int runKeyTest(pc::Machine& m, const std::function<std::string()>& protocol) {
    m.mouseReset();
    m.mouseShow();
    m.setCursor(0, pc::ScreenRows);  // no text cursor on this screen
    std::deque<uint16_t> keys;
    uint8_t flagsAtKey = 0;
    int escapes = 0;
    long motionX = 0, motionY = 0;
    line(m, 0, "tpedit key test: what the PC sees of this terminal.  Esc twice leaves.", Heading);
    line(m, 13, "Flag byte bits:  7 Ins  6 Caps Lock  5 Num Lock  4 Scroll Lock  3 Alt  2 Ctrl");
    line(m, 14, "                 1 left Shift  0 right Shift");
    line(m, 16, "Without the kitty keyboard protocol, Shift with a key counts as left Shift and");
    line(m, 17, "Alt with a key as right Shift, while that key is taken: Alt+a is right Shift+a.");
    for (;;) {
        while (m.keyWaiting()) {
            uint16_t key = m.readKey();
            // Read straight after the key: without the kitty protocol its modifiers show in the
            // flag byte only while that key is taken.
            flagsAtKey = m.flagByte();
            // Newest first, and at most ten are kept.
            keys.push_front(key);
            if (keys.size() > 10) keys.pop_back();
            // Another key between them starts the count again: Esc, a, Esc does not leave.
            escapes = key == EscKey ? escapes + 1 : 0;
            if (escapes == 2) return 0;
        }
        int16_t dx, dy;
        m.mouseMotion(&dx, &dy);
        motionX += dx;
        motionY += dy;

        // Asked on each pass, since the terminal's replies can change the name while the screen is
        // up.
        line(m, 2, "Keyboard protocol: " + protocol(), Bright);
        std::string last = "Last key:  none";
        if (!keys.empty()) {
            // The word 1E61 shows as scan code 1E, character 61.
            last = format("Last key:  %04X  (scan code %02X, character %02X)", keys.front(),
                          keys.front() >> 8, keys.front() & 0xFF) +
                   format("  flag byte then %02X", flagsAtKey);
        }
        line(m, 4, last, Bright);
        std::string earlier = "Earlier:  ";
        // Starts at 1 because the front key is already on the row above.
        for (size_t i = 1; i < keys.size(); ++i) earlier += format(" %04X", keys[i]);
        line(m, 5, earlier);
        line(m, 7, "Flag byte:   Ins Caps  Num Scrl  Alt Ctrl LShf RShf");
        line(m, 8, format("    now %02X ", m.flagByte()) + bits(m.flagByte()), Bright);
        line(m, 9, format(" at key %02X ", flagsAtKey) + bits(flagsAtKey));
        uint8_t b = m.buttons();
        std::string mouse = "Mouse: buttons";
        if (b & pc::ButtonLeft) mouse += " left";
        if (b & pc::ButtonMiddle) mouse += " middle";
        if (b & pc::ButtonRight) mouse += " right";
        if (b == 0) mouse += " none";
        // Eight pointer units make a cell, so 100 gives cell 12.
        mouse += format("   cell %d, %d", m.pointerX() / 8, m.pointerY() / 8);
        mouse += "   motion " + std::to_string(motionX) + ", " + std::to_string(motionY) + " mickeys";
        line(m, 11, mouse, Bright);
        m.idle();
    }
}

}  // namespace term
