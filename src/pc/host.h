// What a host (terminal, window, script) gives the emulated PC and what it gets back.
#pragma once
#include <stdint.h>

#include <deque>

#include "pc/pc.h"

namespace pc {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

// The mouse driver's virtual screen in text mode: 8 units a cell each way, 640 x 200.
constexpr int UnitsPerCell = 8;
constexpr int VirtualWidth = ScreenColumns * UnitsPerCell;
constexpr int VirtualHeight = ScreenRows * UnitsPerCell;
// The mouse's motion counters count mickeys; the program makes a drag arrow of 10 across or 5
// down. A host reports each cell boundary the pointer crosses as that much motion, so that a
// dragged block corner or brush follows the pointer cell for cell, and the machine hands a
// host's larger motion to the program in readings of at most that much, as a mouse read many
// times on its way across the cells would give it.
constexpr int MickeysPerCellAcross = 10, MickeysPerCellDown = 5;
// The motion a host reports for the pointer's move between two places (virtual screen units).
constexpr int16_t mickeysAcross(int fromX, int toX) {
    return static_cast<int16_t>((toX / UnitsPerCell - fromX / UnitsPerCell) * MickeysPerCellAcross);
}
constexpr int16_t mickeysDown(int fromY, int toY) {
    return static_cast<int16_t>((toY / UnitsPerCell - fromY / UnitsPerCell) * MickeysPerCellDown);
}

// Mouse driver button bits.
enum ButtonBit : uint8_t { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4 };

// One thing the user did, in the order it happened.
struct InputEvent {
    enum Kind : uint8_t {
        Key,          // code: a BIOS key code (scan << 8 | character)
        Flags,        // flag byte := (byte & ~mask) | (value & mask)
        ToggleFlags,  // flag byte ^= mask (the lock keys)
        Pointer,      // pointer at (x, y) virtual units, having moved (dx, dy) mickeys
        Reading,      // the same, for the program to read in one go (a recorded reading, a test's)
        Buttons,      // the buttons now down (ButtonBit), absolute
        PasteBegins,  // a paste from the host: the next key is its first
        PasteEnds,    // and the key before was its last
    };
    Kind kind;
    uint16_t code = 0;
    uint8_t mask = 0;
    uint8_t value = 0;
    int16_t x = 0, y = 0;    // virtual screen units, below VirtualWidth and VirtualHeight
    int16_t dx = 0, dy = 0;  // mickeys

    static InputEvent key(uint16_t code) { return {Key, code}; }
    static InputEvent flags(uint8_t mask, uint8_t value) { return {Flags, 0, mask, value}; }
    static InputEvent toggle(uint8_t mask) { return {ToggleFlags, 0, mask}; }
    static InputEvent pointer(int16_t x, int16_t y, int16_t dx, int16_t dy) {
        return {Pointer, 0, 0, 0, x, y, dx, dy};
    }
    static InputEvent reading(int16_t x, int16_t y, int16_t dx, int16_t dy) {
        return {Reading, 0, 0, 0, x, y, dx, dy};
    }
    static InputEvent buttons(uint8_t down) { return {Buttons, 0, 0, down}; }
    static InputEvent pasteBegins() { return {PasteBegins}; }
    static InputEvent pasteEnds() { return {PasteEnds}; }
};

using InputQueue = std::deque<InputEvent>;

// What the screen shows: the text buffer of the active mode with the cursor and the pointer.
struct Frame {
    uint16_t cells[ScreenRows * ScreenColumns];  // glyph low byte, attribute high byte
    bool monochrome = false;
    uint8_t cursorColumn = 0, cursorRow = 0;
    bool pointerVisible = false;
    uint8_t pointerColumn = 0, pointerRow = 0;
    bool operator==(const Frame&) const = default;
    int cursorCell() const { return cursorRow * ScreenColumns + cursorColumn; }
};

// Attribute bit 7: the cell blinks (or, with iCE colours, has a bright background).
inline bool cellBlinks(uint16_t cell) { return (cell & 0x8000) != 0; }

class Host {
public:
    virtual ~Host() = default;
    // Microseconds on a clock that only goes forward.
    virtual uint64_t nowMicros() = 0;
    // Seconds past the minute, 0..59, at nowMicros() == 0.
    virtual uint8_t startSecond() { return 0; }
    virtual bool hasMouse() { return true; }
    virtual bool monochrome() { return false; }
    // The screen changed; called at idle points only.
    virtual void present(const Frame& frame) = 0;
    // The speaker: a tone of the given frequency, or silence for 0.
    virtual void tone(uint32_t hertz) = 0;
    // The program copied a block of CP437 glyphs, row after row; a host with a system
    // clipboard puts it there as text.
    virtual void copyGlyphs(const uint8_t* /*glyphs*/, int /*columns*/, int /*rows*/) {}
    // The program moved the pointer (virtual screen units); a host with a system pointer follows.
    virtual void pointerMoved(int16_t /*x*/, int16_t /*y*/) {}
    // Block until input arrives or the clock reaches deadlineMicros (UINT64_MAX: no deadline),
    // appending what arrived to `input`. The program is waiting for input only when
    // `forInput` is set; otherwise it waits for the clock and input just waits in the queue.
    virtual void wait(uint64_t deadlineMicros, bool forInput, InputQueue& input) = 0;
    // The program asked for input where a recorded session hands out its next step: the key
    // buffer, empty, or the mouse position after a motion read that found nothing (the start of
    // a polling pass). A host replaying one appends it to `handed`; the machine applies it at once.
    virtual void handOut(InputQueue& /*handed*/) {}
    // The program asked DOS to end it (Ctrl+C at console input); must not return.
    [[noreturn]] virtual void breakProgram() = 0;
};

}  // namespace pc
