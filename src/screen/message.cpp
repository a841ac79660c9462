// Row 24 and the speaker: the status line, the message flashed there and the tone; the waits
// poll the clocks.
#include <stdio.h>

#include "pc/pc.h"
#include "screen/screen.h"

namespace {

// Reads just the low word of the count, which wraps at 65536, so use it for differences.
uint16_t tickCount() { return farPeek16(BiosDataSegment, BiosTickCount); }

}  // namespace

void beep(uint16_t divisor, uint16_t ticks) {
    // Selects channel 2, low byte then high byte, square wave: the two writes to port 0x42 must
    // keep that order.
    portOut(0x43, 0xB6);
    portOut(0x42, static_cast<uint8_t>(divisor));
    portOut(0x42, static_cast<uint8_t>(divisor >> 8));
    portOut(0x61, portIn(0x61) | 0x03);
    // The 16-bit subtraction below survives a wrap of the count: from 0xFFFF to 0x0001 is 2 ticks.
    uint16_t start = tickCount();
    while (static_cast<uint16_t>(tickCount() - start) < ticks) pcIdle();
    portOut(0x61, portIn(0x61) & ~0x03);
}

void waitSeconds(int16_t count) {
    uint8_t previous = 0x00;
    // The first reading other than 0 wraps this to 0, so a count of 2 begun at second 0x15 ends
    // when 0x17 appears, after one to two seconds.
    uint8_t changes = 0xFF;
    uint8_t limit = static_cast<uint8_t>(count);
    for (;;) {
        uint8_t seconds = rtcSeconds();
        if (seconds == previous) {
            pcIdle();
            continue;
        }
        ++changes;
        if (changes >= limit) return;
        previous = seconds;
    }
}

void flashMessage(const char* text) {
    Cell saved[TextColumns];
    for (int16_t c = 0; c < TextColumns; ++c) saved[c] = readCell(c, StatusRow);
    beep(300, 2);
    putLine(0, StatusRow, text, 4);
    waitSeconds(2);
    for (int16_t c = 0; c < TextColumns; ++c) writeCell(c, StatusRow, saved[c]);
}

void refuse() { beep(300, 2); }

void refuseAtPrompt() { beep(300, 1); }

void fileError(const char* message) {
    refuseAtPrompt();
    flashMessage(message);
}

void showStatus(const char* name) {
    char text[96];
    snprintf(text, sizeof text, "File:%s     Row:%d  Column:%d      ", name, state.editRow - EditArea.top + 1,
             state.editCol - EditArea.left + 1);
    putText(0, StatusRow, text, 2);
    // The trailing blanks rub out "modified" once the count is back at 0.
    snprintf(text, sizeof text, "%s               ", state.modifiedCount != 0 ? "modified" : " ");
    putText(ModifiedColumn, StatusRow, text, 4);
}
