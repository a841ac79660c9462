// The emulated IBM PC: video memory, cursor, BIOS data area, key buffer, mouse driver,
// speaker, clock, DOS console and files. One machine is installed at a time; pc.h's calls go to it.
#pragma once
#include <stdint.h>

#include <deque>

#include "pc/dosfiles.h"
#include "pc/host.h"

namespace pc {

constexpr uint16_t ColourTextSegment = 0xB800;
constexpr uint16_t MonoTextSegment = 0xB000;
constexpr uint32_t TimerHertz = 1193182;

// The BIOS tick count (18.2065 a second) after `micros` of running, from `bootTicks`.
uint32_t ticksAt(uint64_t micros, uint32_t bootTicks);
// The first moment at which the tick count has advanced past its value at `micros`.
uint64_t nextTickMicros(uint64_t micros);

class Machine {
public:
    explicit Machine(Host& host, uint32_t bootTicks = 0);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    static Machine& current();
    static bool isInstalled();

    Host& host() { return host_; }
    InputQueue& input() { return input_; }
    DosFiles& dosFiles() { return dosFiles_; }

    // What the program sees, for hosts and tests.
    uint16_t textSegment() const { return monochrome_ ? MonoTextSegment : ColourTextSegment; }
    uint16_t cell(int column, int row) const;
    uint8_t flagByte() const { return biosData_[BiosShiftFlags]; }
    uint8_t cursorColumn() const { return cursorColumn_; }
    uint8_t cursorRow() const { return cursorRow_; }
    bool pointerShown() const { return mouseInstalled_ && pointerLevel_ == 0; }
    int16_t pointerX() const { return pointerX_; }
    int16_t pointerY() const { return pointerY_; }
    uint8_t buttons() const { return buttons_; }
    int keysBuffered() const { return static_cast<int>(keyBuffer_.size()); }
    uint32_t ticks() const;
    uint32_t toneHertz() const { return toneHertz_; }
    Frame frame() const;

    // The services behind pc.h.
    uint8_t peek8(uint16_t segment, uint16_t offset);
    uint16_t peek16(uint16_t segment, uint16_t offset);
    void poke8(uint16_t segment, uint16_t offset, uint8_t value);
    void setCursor(uint8_t column, uint8_t row);
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
    uint16_t videoMode() const;
    bool keyWaiting();
    uint16_t readKey();
    bool keyBeganPaste() const { return keyBeganPaste_; }
    bool keyInPaste() const { return keyInPaste_; }
    uint16_t mouseReset();
    void mouseShow();
    void mouseHide();
    uint16_t mouseState(int16_t* x, int16_t* y);
    void mouseSetPosition(int16_t x, int16_t y);
    void mouseMotion(int16_t* dx, int16_t* dy);
    void portOut(uint16_t port, uint8_t value);
    uint8_t portIn(uint16_t port) const;
    uint8_t rtcSeconds();
    uint8_t readCharEcho();
    void idle();

private:
    uint8_t* memoryAt(uint16_t segment, uint16_t offset);
    void apply(const InputEvent& event);
    bool handOut();
    void presentIfChanged();
    void waitForClock(uint64_t deadline);
    void waitForInput();
    InputEvent firstReading(const InputEvent& motion);
    void teletype(uint8_t ch);
    void updateSpeaker();

    Host& host_;
    uint32_t bootTicks_;
    bool monochrome_;
    InputQueue input_;
    DosFiles dosFiles_;

    uint8_t biosData_[256] = {};
    uint8_t colourText_[0x8000] = {};
    uint8_t monoText_[0x8000] = {};
    uint8_t cursorColumn_ = 0, cursorRow_ = 0;
    std::deque<uint16_t> keyBuffer_;
    uint8_t pendingScanCode_ = 0;
    bool extendedPending_ = false;
    int keysBeforePaste_ = -1;    // keys to be read before a paste's first, -1: no paste waits
    int keysToPasteEnd_ = -1;     // keys to be read up to a paste's last, -1: no end waits
    bool pasting_ = false;        // the keys read now are a paste's
    bool keyBeganPaste_ = false;  // the key read last was a paste's first
    bool keyInPaste_ = false;     // the key read last was a paste's

    bool mouseInstalled_ = false;
    int pointerLevel_ = -1;
    int16_t pointerX_ = 0, pointerY_ = 0;
    uint8_t buttons_ = 0;
    int16_t motionX_ = 0, motionY_ = 0;
    bool motionReadEmpty_ = false;  // the last motion read found none: the next position read asks

    uint8_t timerLatchLow_ = 0;
    bool timerExpectHigh_ = false;
    uint16_t timerDivisor_ = 0;
    uint8_t port61_ = 0;
    uint32_t toneHertz_ = 0;

    // Which clock the program polled since its last input poll: an idle then waits for it.
    bool tickPolled_ = false, rtcPolled_ = false;
    bool presentedOnce_ = false;
    Frame presented_{};
};

}  // namespace pc
