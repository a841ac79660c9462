// Text typed without a key of its own on the PC keyboard: a character from the system's layout,
// an input method or an on-screen keyboard, and a paste from the system clipboard. Every host
// that reads text turns it into BIOS codes here, through the one CP437 table.
#pragma once
#include <stdint.h>

#include "pc/host.h"

namespace hosts {

// The glyph that types a character: printable ASCII as it is, the rest of Unicode through
// CP437; -1 when the PC has none (the host rings its bell instead).
int typedGlyph(char32_t ch);

// The BIOS code of a character typed or pasted without a key: the US keyboard's key for ASCII,
// the glyph's code for the rest; 0 when the PC cannot type it.
uint16_t textKeyCode(char32_t ch);

// A paste, typed key by key as one user action: its first key is marked, so that the editor
// takes one undo snapshot, and so is its end, so that the whole paste is one step of the history;
// an empty paste marks nothing. A line end (CR, LF or CR LF) is Enter, Tab is Tab, other control
// characters and characters CP437 lacks are left out.
class PasteTyper {
public:
    void begin() {
        begins_ = true;
        afterCr_ = false;
    }
    void character(char32_t ch, pc::InputQueue& out);
    void end(pc::InputQueue& out) {
        if (!begins_) out.push_back(pc::InputEvent::pasteEnds());
        begins_ = true;
    }

private:
    void key(uint16_t code, pc::InputQueue& out);

    bool begins_ = true;    // the paste has typed nothing yet
    bool afterCr_ = false;  // the last character was a CR
};

}  // namespace hosts
