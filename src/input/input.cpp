// readEvent polls the key buffer, the flag byte and the mouse driver until one has news.
#include "input/input.h"

#include "pc/pc.h"

uint8_t shiftFlags() { return farPeek8(BiosDataSegment, BiosShiftFlags); }
void setShiftFlags(uint8_t flags) { farPoke8(BiosDataSegment, BiosShiftFlags, flags); }
bool leftShiftDown() { return (shiftFlags() & FlagLeftShift) != 0; }
bool rightShiftDown() { return (shiftFlags() & FlagRightShift) != 0; }

bool isButtonEvent(KeyCode key) {
    uint16_t form = key & 0xFFF8;
    return (form == KeyButtonPress || form == KeyButtonRelease) && (key & 0x07) != 0;
}

void mouseInit(int16_t column, int16_t row) {
    if (mouseReset() == 0) return;
    state.mousePresent = 1;
    state.mouseCol = column;
    state.mouseRow = row;
}

void placeMouse() {
    if (!state.mousePresent) return;
    int16_t column, row;
    getCursor(&column, &row);
    state.mouseCol = column;
    state.mouseRow = row;
    mouseSetPosition(static_cast<int16_t>(column * 8), static_cast<int16_t>(row * 8));
}

void hideMouse() {
    if (state.mousePresent) mouseHidePointer();
}

namespace {

// A drag arrow from the motion gathered while a button is held, or 0.
KeyCode dragArrow() {
    int16_t dx, dy;
    mouseReadMotion(&dx, &dy);
    state.motionX = static_cast<int16_t>(state.motionX + dx);
    state.motionY = static_cast<int16_t>(state.motionY + dy);
    if (state.motionY <= -5) {
        state.motionY = 0;
        return KeyUp;
    }
    if (state.motionY >= 5) {
        state.motionY = 0;
        return KeyDown;
    }
    if (state.motionX <= -10) {
        state.motionX = 0;
        return KeyLeft;
    }
    if (state.motionX >= 10) {
        state.motionX = 0;
        return KeyRight;
    }
    return 0;
}

// One pass over the selected sources: true with the event when one had news.
bool pollOnce(uint16_t mask, uint16_t entryButtons, KeyCode* event) {
    if (mask & EventKeyboard) {
        if (biosKeyWaiting()) {
            hideMouse();
            state.buttonLatch = static_cast<uint8_t>(entryButtons);
            *event = biosReadKey();
            state.eventBeganPaste = pcKeyBeganPaste();
            state.eventInPaste = pcKeyInPaste();
            // A paste's step is taken at its first change of the page, which may come after
            // keys that change nothing or go elsewhere (the help, F7's name prompt): until then
            // the paste has none, and any key outside a paste ends the last one's.
            if (state.eventBeganPaste || !state.eventInPaste) state.pasteStepTaken = false;
            return true;
        }
    }
    if (mask & EventShiftState) {
        uint8_t now = shiftFlags() & 0x7F;
        uint8_t changed = now ^ state.lastShiftFlags;
        if (changed != 0) {
            bool high = (now & 0x0F) != 0 || (now & changed) != 0;
            *event = static_cast<KeyCode>((high ? 0xFF00 : 0) | changed);
            return true;
        }
    }
    if ((mask & EventMouse) && state.mousePresent) {
        int16_t x, y;
        uint16_t buttons = mouseGetState(&x, &y);
        if (buttons != entryButtons) {
            uint8_t changed = static_cast<uint8_t>(buttons ^ entryButtons);
            mouseHidePointer();
            if (buttons != 0) {
                *event = static_cast<KeyCode>(KeyButtonPress | changed);
            } else {
                state.buttonLatch = 0;
                *event = static_cast<KeyCode>(KeyButtonRelease | changed);
            }
            return true;
        }
        if (buttons == 0) {
            int16_t dx, dy;
            mouseReadMotion(&dx, &dy);
            if (dx != 0 || dy != 0) mouseShowPointer();
        } else if (state.buttonLatch == 0) {
            *event = dragArrow();
            return *event != 0;
        }
    }
    return false;
}

}  // namespace

KeyCode readEvent(uint16_t mask) {
    if ((mask & 0x0F) == 0) return 0;
    state.eventBeganPaste = state.eventInPaste = false;
    state.lastShiftFlags = shiftFlags() & 0x7F;
    uint16_t entryButtons = 0;
    if (state.mousePresent) {
        int16_t x, y, dx, dy;
        entryButtons = mouseGetState(&x, &y);
        mouseReadMotion(&dx, &dy);
    }
    KeyCode event;
    while (!pollOnce(mask, entryButtons, &event)) pcIdle();
    if (state.mousePresent) {
        int16_t x, y;
        mouseGetState(&x, &y);
        state.mouseCol = static_cast<int16_t>(x / 8);
        state.mouseRow = static_cast<int16_t>(y / 8);
    }
    return event;
}
