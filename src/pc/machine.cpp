// The emulated PC: each service does what the program relies on from the real one.
#include "pc/machine.h"

#include <string.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "pc/pc.h"

namespace pc {

namespace {

// Plays the BIOS, mouse driver, ports and DOS console of a PC on top of a Host. The free functions
// at the end forward to the one Machine that installed points to, so a Machine must exist before
// they are called. Input events come either from handOut, when the key buffer is empty, or one at
// a time from input_, and apply turns them into keys, shift flags, pointer and buttons. Output
// changes the text buffers, which reach the host as a Frame before a wait. Polls leave notes of
// what was read, from which idle chooses between waiting for a clock and waiting for input.
Machine* installed = nullptr;

// Two decimal digits, one per nibble: 59 becomes 59h. The value must be below 100.
uint8_t toBcd(unsigned value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

int16_t clamp16(int value, int low, int high) { return static_cast<int16_t>(std::clamp(value, low, high)); }

constexpr uint16_t BelDivisor = 1331;  // about 896 Hz, as the BIOS beeps
// Nine ticks of 65536 timer counts last about half a second.
constexpr unsigned BelTicks = 9;

}  // namespace

namespace {

// Ticks since the start: micros x 1193182 / 65536e6, split so that nothing overflows.
uint64_t elapsedTicks(uint64_t micros) {
    // Whole seconds give a whole number of timer counts, so the split loses nothing to rounding.
    // One second is 1193182 counts, which makes 18 full ticks.
    uint64_t seconds = micros / 1000000, rest = micros % 1000000;
    return (seconds * TimerHertz + rest * TimerHertz / 1000000) / 65536;
}

}  // namespace

uint32_t ticksAt(uint64_t micros, uint32_t bootTicks) {
    return bootTicks + static_cast<uint32_t>(elapsedTicks(micros));
}

uint64_t nextTickMicros(uint64_t micros) {
    // Turns the next tick's timer count back into microseconds, rounded up, because rounding down
    // would land just before the tick. From 0 the next tick is at count 65536, which is 54925.4
    // and so 54926 microseconds. The loop after it enforces that the count has really advanced at
    // the returned time.
    uint64_t units = (elapsedTicks(micros) + 1) * 65536;  // timer counts at the next tick
    uint64_t next =
        units / TimerHertz * 1000000 + ((units % TimerHertz) * 1000000 + TimerHertz - 1) / TimerHertz;
    while (elapsedTicks(next) <= elapsedTicks(micros)) ++next;
    return next;
}

// Keeps a reference to the host, which must outlive the machine, since the destructor may still
// call it. The display type is asked for once and then stays fixed.
Machine::Machine(Host& host, uint32_t bootTicks)
    : host_(host), bootTicks_(bootTicks), monochrome_(host.monochrome()) {
    assert(installed == nullptr && "one machine at a time");
    installed = this;
    biosData_[BiosTextColumns] = ScreenColumns;
    biosData_[BiosLastRow] = ScreenRows - 1;
    // Both buffers start as blanks in attribute 07h, whichever of them is displayed.
    for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
        colourText_[i * 2] = monoText_[i * 2] = ' ';
        colourText_[i * 2 + 1] = monoText_[i * 2 + 1] = 0x07;
    }
    pointerX_ = VirtualWidth / 2;
    pointerY_ = VirtualHeight / 2;
}

Machine::~Machine() {
    // A tone sounds at the host until it is told otherwise, so one left on must be stopped here.
    if (toneHertz_ != 0) host_.tone(0);
    installed = nullptr;
}

bool Machine::isInstalled() { return installed != nullptr; }

Machine& Machine::current() {
    assert(installed != nullptr);
    return *installed;
}

// Maps an address to a byte of this object, or to nullptr where nothing is mapped. Only these
// exact segment values are known, so another segment that overlaps the same memory on a PC does
// not reach it. Text offsets wrap at 32K: 8000h is the same byte as 0.
uint8_t* Machine::memoryAt(uint16_t segment, uint16_t offset) {
    if (segment == BiosDataSegment) return offset < sizeof biosData_ ? &biosData_[offset] : nullptr;
    if (segment == ColourTextSegment) return &colourText_[offset & 0x7FFF];
    if (segment == MonoTextSegment) return &monoText_[offset & 0x7FFF];
    return nullptr;
}

uint32_t Machine::ticks() const { return ticksAt(host_.nowMicros(), bootTicks_); }

uint8_t Machine::peek8(uint16_t segment, uint16_t offset) {
    // The tick count is computed from the host's clock and is not stored in biosData_. Its lowest
    // byte is at the lowest offset. Reading it leaves a note that makes a following idle wait for
    // the next tick.
    if (segment == BiosDataSegment && offset >= BiosTickCount && offset < BiosTickCount + 4) {
        tickPolled_ = true;
        return static_cast<uint8_t>(ticks() >> (8 * (offset - BiosTickCount)));
    }
    const uint8_t* byte = memoryAt(segment, offset);
    // Unmapped addresses read as FFh.
    return byte ? *byte : 0xFF;
}

// One reading of the clock for both bytes, so that a word never mixes two tick counts.
uint16_t Machine::peek16(uint16_t segment, uint16_t offset) {
    if (segment == BiosDataSegment && offset == BiosTickCount) {
        tickPolled_ = true;
        return static_cast<uint16_t>(ticks());
    }
    return static_cast<uint16_t>(peek8(segment, offset) | peek8(segment, static_cast<uint16_t>(offset + 1))
                                                              << 8);
}

void Machine::poke8(uint16_t segment, uint16_t offset, uint8_t value) {
    // Writes to the tick count are dropped, since it follows the clock.
    if (segment == BiosDataSegment && offset >= BiosTickCount && offset < BiosTickCount + 4) return;
    if (uint8_t* byte = memoryAt(segment, offset)) *byte = value;
}

// Character in the low byte, attribute in the high byte: an 'A' in attribute 07h is 0741h. The
// position must be on the screen.
uint16_t Machine::cell(int column, int row) const {
    const uint8_t* text = monochrome_ ? monoText_ : colourText_;
    int offset = row * ScreenColumns * 2 + column * 2;
    return static_cast<uint16_t>(text[offset] | text[offset + 1] << 8);
}

void Machine::setCursor(uint8_t column, uint8_t row) {
    cursorColumn_ = column;
    cursorRow_ = row;
}

void Machine::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right) {
    uint8_t* text = monochrome_ ? monoText_ : colourText_;
    // The window is cut to the screen first; one that is then empty changes nothing.
    bottom = std::min<uint8_t>(bottom, ScreenRows - 1);
    right = std::min<uint8_t>(right, ScreenColumns - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // As in the BIOS, 0 lines clears the whole window, and so does a count above its height.
    if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
    // Going from the top down reads each source row before it is overwritten. In a window of rows
    // 0 to 4 scrolled by 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 become blank.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            uint8_t* target = &text[row * ScreenColumns * 2 + column * 2];
            int sourceRow = row + lines;
            if (sourceRow <= bottom) {
                const uint8_t* source = &text[sourceRow * ScreenColumns * 2 + column * 2];
                target[0] = source[0];
                target[1] = source[1];
            } else {
                target[0] = ' ';
                target[1] = attribute;
            }
        }
    }
}

// Columns in the high byte and the BIOS mode number in the low byte: 7 for monochrome, 3 for
// colour text.
uint16_t Machine::videoMode() const { return ScreenColumns << 8 | (monochrome_ ? 7 : 3); }

uint16_t Machine::readKey() {
    motionReadEmpty_ = false;
    // Blocks until there is a key. What arrives may be a pointer or flag event instead, hence the
    // loop; the wait is entered only when the host had nothing to hand out.
    while (keyBuffer_.empty()) {
        if (!handOut()) waitForInput();
    }
    uint16_t key = keyBuffer_.front();
    keyBuffer_.pop_front();
    // If two keys were buffered when the paste began, the counter is 2, the two reads bring it to
    // 0, and the third key is the paste's first. That read takes it to -1, which means that no
    // paste waits.
    keyBeganPaste_ = keysBeforePaste_ == 0;
    if (keysBeforePaste_ >= 0) --keysBeforePaste_;
    if (keyBeganPaste_) pasting_ = true;
    // Taken before the end of the paste is counted, so that the paste's last key still reports as
    // part of it.
    keyInPaste_ = pasting_;
    if (keysToPasteEnd_ > 0 && --keysToPasteEnd_ == 0) pasting_ = false;
    return key;
}

// Returns FFFFh with a mouse and 0 without one, in which case nothing changes. The pointer starts
// hidden in the middle of the screen, and pending motion is dropped.
uint16_t Machine::mouseReset() {
    if (!host_.hasMouse()) return 0;
    mouseInstalled_ = true;
    pointerLevel_ = -1;
    pointerX_ = VirtualWidth / 2;
    pointerY_ = VirtualHeight / 2;
    motionX_ = motionY_ = 0;
    return 0xFFFF;
}

void Machine::mouseShow() {
    // The level stops at 0, so surplus shows are not saved up against later hides.
    if (mouseInstalled_ && pointerLevel_ < 0) ++pointerLevel_;
}

void Machine::mouseHide() {
    // Hides nest: two of them need two shows before the pointer is back.
    if (mouseInstalled_) --pointerLevel_;
}

bool Machine::keyWaiting() {
    // An input poll cancels earlier clock polls, so an idle after it waits for input unless a
    // clock is read again in between.
    tickPolled_ = rtcPolled_ = false;
    motionReadEmpty_ = false;
    // Does not wait and does not touch input_; events queued there are applied one by one when
    // idle or readKey waits for input.
    handOut();
    return !keyBuffer_.empty();
}

uint16_t Machine::mouseState(int16_t* x, int16_t* y) {
    tickPolled_ = rtcPolled_ = false;
    // After a motion read that found nothing, the host is asked once for news, so that the
    // position returned is current. With keys still buffered handOut declines.
    if (motionReadEmpty_) {
        motionReadEmpty_ = false;
        handOut();
    }
    *x = pointerX_;
    *y = pointerY_;
    // Buttons read as 0 until mouseReset has found a mouse, though the position is given
    // regardless.
    return mouseInstalled_ ? buttons_ : 0;
}

void Machine::mouseSetPosition(int16_t x, int16_t y) {
    pointerX_ = clamp16(x, 0, VirtualWidth - 1);
    pointerY_ = clamp16(y, 0, VirtualHeight - 1);
    // The host is told the clamped position, not the one asked for.
    host_.pointerMoved(pointerX_, pointerY_);
}

void Machine::mouseMotion(int16_t* dx, int16_t* dy) {
    *dx = motionX_;
    *dy = motionY_;
    // Must be noted before the counters are cleared, as the motion is handed over only once.
    motionReadEmpty_ = motionX_ == 0 && motionY_ == 0;
    motionX_ = motionY_ = 0;
}

void Machine::portOut(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x43:
            // Channel 2, low byte then high byte: the next two writes to 42h are the divisor.
            if ((value & 0xF0) == 0xB0) timerExpectHigh_ = false;
            break;
        case 0x42:
            // Low and high byte alternate: 33h and then 05h give the divisor 0533h, which is 1331.
            // The speaker is updated only after the second byte, so a half-written divisor does
            // not sound.
            if (!timerExpectHigh_) {
                timerLatchLow_ = value;
                timerExpectHigh_ = true;
            } else {
                timerDivisor_ = static_cast<uint16_t>(timerLatchLow_ | value << 8);
                timerExpectHigh_ = false;
                updateSpeaker();
            }
            break;
        case 0x61:
            port61_ = value;
            updateSpeaker();
            break;
        default: break;
    }
}

uint8_t Machine::portIn(uint16_t port) const { return port == 0x61 ? port61_ : 0xFF; }

void Machine::updateSpeaker() {
    uint32_t hertz = 0;
    // Sound needs both low bits of port 61h, the timer gate and the speaker data. A divisor of 0
    // counts as 65536, as in the timer chip.
    if ((port61_ & 3) == 3) hertz = TimerHertz / (timerDivisor_ == 0 ? 65536u : timerDivisor_);
    // The host hears of changes only, so rewriting the same values does not restart a tone.
    if (hertz != toneHertz_) {
        toneHertz_ = hertz;
        host_.tone(hertz);
    }
}

uint8_t Machine::rtcSeconds() {
    rtcPolled_ = true;
    // With a start second of 50 and 15 seconds of running, 65 wraps to 5 and the result is 05h.
    uint64_t seconds = host_.startSecond() + host_.nowMicros() / 1000000;
    return toBcd(static_cast<unsigned>(seconds % 60));
}

uint8_t Machine::readCharEcho() {
    uint8_t ch;
    // A key without a character takes two calls: F1, 3B00h, returns 0 first and then 3Bh, without
    // reading another key.
    if (extendedPending_) {
        extendedPending_ = false;
        ch = pendingScanCode_;
    } else {
        uint16_t key = readKey();
        ch = static_cast<uint8_t>(key);
        if (ch == 0) {
            extendedPending_ = true;
            pendingScanCode_ = static_cast<uint8_t>(key >> 8);
        } else if (ch == 0x03) {
            teletype('^');
            teletype('C');
            teletype('\r');
            teletype('\n');
            // Shows the ^C before the host is told to break.
            presentIfChanged();
            host_.breakProgram();
        }
    }
    // From column 3 this writes five blanks, from column 8 eight. A wrap to column 0 also ends the
    // loop.
    if (ch == '\t') {
        // DOS's character output expands a Tab to blanks up to the next multiple of 8 columns.
        do teletype(' ');
        while (cursorColumn_ % 8 != 0);
    } else {
        teletype(ch);
    }
    return ch;
}

void Machine::teletype(uint8_t ch) {
    uint8_t* text = monochrome_ ? monoText_ : colourText_;
    switch (ch) {
        case 0x07: {
            // The program's divisor and port value are saved, because the beep goes through the
            // same ports.
            uint16_t divisor = timerDivisor_;
            uint8_t gate = port61_;
            portOut(0x43, 0xB6);
            portOut(0x42, BelDivisor & 0xFF);
            portOut(0x42, BelDivisor >> 8);
            portOut(0x61, gate | 3);
            // About 494328 microseconds from now. The ULL factor keeps the product, which is
            // beyond 32 bits, from overflowing.
            uint64_t end = host_.nowMicros() + BelTicks * 1000000ULL * 65536 / TimerHertz;
            waitForClock(end);
            // Clearing both bits ends the tone. The divisor is then put back directly, which
            // leaves the low/high byte sequence of port 42h alone.
            portOut(0x61, gate & ~3);
            timerDivisor_ = divisor;
            return;
        }
        case 0x08:
            // Only moves the cursor, without erasing, and stops at the left edge.
            if (cursorColumn_ > 0) --cursorColumn_;
            return;
        case 0x0D: cursorColumn_ = 0; return;
        // A line feed keeps the column and goes on to the row step below.
        case 0x0A: break;
        default:
            // Only the character is written; the cell keeps its attribute.
            text[cursorRow_ * ScreenColumns * 2 + cursorColumn_ * 2] = ch;
            if (++cursorColumn_ < ScreenColumns) return;
            cursorColumn_ = 0;
            break;
    }
    // Down one row, scrolling the screen at the bottom.
    if (cursorRow_ < ScreenRows - 1) {
        ++cursorRow_;
    } else {
        // The new bottom row takes the attribute of the cursor's cell. After a wrap the column is
        // already 0, so that is the row's first cell.
        uint8_t attribute = text[cursorRow_ * ScreenColumns * 2 + cursorColumn_ * 2 + 1];
        scrollUp(1, attribute, 0, 0, ScreenRows - 1, ScreenColumns - 1);
    }
}

Frame Machine::frame() const {
    Frame frame{};
    const uint8_t* text = monochrome_ ? monoText_ : colourText_;
    memcpy(frame.cells, text, sizeof frame.cells);  // little-endian cells, as the buffer holds them
    frame.monochrome = monochrome_;
    frame.cursorColumn = cursorColumn_;
    frame.cursorRow = cursorRow_;
    frame.pointerVisible = pointerShown();
    // Pointer coordinates are in mouse units, so the division gives the cell. They are filled in
    // even while the pointer is hidden.
    frame.pointerColumn = static_cast<uint8_t>(pointerX_ / UnitsPerCell);
    frame.pointerRow = static_cast<uint8_t>(pointerY_ / UnitsPerCell);
    return frame;
}

void Machine::presentIfChanged() {
    Frame now = frame();
    // The first frame has nothing to be compared with, so it is always sent.
    if (presentedOnce_ && now == presented_) return;
    presented_ = now;
    presentedOnce_ = true;
    host_.present(now);
}

void Machine::apply(const InputEvent& event) {
    uint8_t& flags = biosData_[BiosShiftFlags];
    switch (event.kind) {
        case InputEvent::Key: keyBuffer_.push_back(event.code); break;
        case InputEvent::Flags:
            // Only bits in the mask change: flags 21h with mask 03h and value 02h become 22h.
            flags = static_cast<uint8_t>((flags & ~event.mask) | (event.value & event.mask));
            break;
        case InputEvent::ToggleFlags: flags ^= event.mask; break;
        case InputEvent::Pointer:
        case InputEvent::Reading:
            pointerX_ = clamp16(event.x, 0, VirtualWidth - 1);
            pointerY_ = clamp16(event.y, 0, VirtualHeight - 1);
            // The position follows the host at all times, but motion is counted only once the
            // program has reset the mouse.
            if (mouseInstalled_) {
                motionX_ = static_cast<int16_t>(motionX_ + event.dx);
                motionY_ = static_cast<int16_t>(motionY_ + event.dy);
            }
            break;
        case InputEvent::Buttons: buttons_ = event.value & 7; break;
        // The keys buffered now will be read before the paste's first key.
        case InputEvent::PasteBegins: keysBeforePaste_ = static_cast<int>(keyBuffer_.size()); break;
        case InputEvent::PasteEnds:
            keysToPasteEnd_ = static_cast<int>(keyBuffer_.size());
            // With every key already read, no later read could count down to the end, so the paste
            // ends here.
            if (keysToPasteEnd_ == 0) pasting_ = false;
            break;
    }
}

// True if the host handed out anything; only with the key buffer empty, as a feeder would.
bool Machine::handOut() {
    // Buffered keys must be read first, so that later events do not overtake them.
    if (!keyBuffer_.empty()) return false;
    InputQueue handed;
    host_.handOut(handed);
    // These events are applied together and bypass input_. True therefore does not promise a key,
    // and callers look at the buffer again.
    for (const InputEvent& event : handed) apply(event);
    return !handed.empty();
}

void Machine::waitForClock(uint64_t deadline) {
    // The screen is brought up to date before the wait. The loop covers a host that returns before
    // the deadline, and events put in input_ meanwhile stay there unapplied.
    presentIfChanged();
    while (host_.nowMicros() < deadline) host_.wait(deadline, false, input_);
}

// Each input wait hands the program one event, so that every pass of its polling loop sees
// the user's actions one at a time and in order, as a quick PC would.
void Machine::waitForInput() {
    // Queued events are used up before the host is waited on again.
    if (input_.empty()) {
        presentIfChanged();
        host_.wait(UINT64_MAX, true, input_);
    }
    // The wait may end without an event; readKey then simply loops.
    if (input_.empty()) return;
    InputEvent event = input_.front();
    input_.pop_front();
    if (event.kind == InputEvent::Pointer) event = firstReading(event);
    apply(event);
}

// At most a cell's worth of the motion, with the pointer as far along as the reading; the rest
// waits at the front of the queue for the next input waits.
InputEvent Machine::firstReading(const InputEvent& motion) {
    int dx = std::clamp<int>(motion.dx, -MickeysPerCellAcross, MickeysPerCellAcross);
    int dy = std::clamp<int>(motion.dy, -MickeysPerCellDown, MickeysPerCellDown);
    if (dx == motion.dx && dy == motion.dy) return motion;
    auto along = [](int from, int to, int part, int whole) {
        // Moves the same share of the way as of the motion: from 100 to 200 with 8 of 40 mickeys
        // gives 120. Without motion on an axis it goes straight to the target.
        return whole == 0 ? to : from + (to - from) * part / whole;
    };
    InputEvent reading = InputEvent::reading(static_cast<int16_t>(along(pointerX_, motion.x, dx, motion.dx)),
                                             static_cast<int16_t>(along(pointerY_, motion.y, dy, motion.dy)),
                                             static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    // Put back at the front, so that a click queued behind the motion still comes after all of it.
    // The last piece fits whole and ends exactly on the target.
    input_.push_front(InputEvent::pointer(motion.x, motion.y, static_cast<int16_t>(motion.dx - dx),
                                          static_cast<int16_t>(motion.dy - dy)));
    return reading;
}

void Machine::idle() {
    uint64_t now = host_.nowMicros();
    // A program that polled a clock is waiting for it to change, so sleep to the earlier of the
    // next tick and the next full second. Otherwise only input can bring news.
    if (tickPolled_ || rtcPolled_) {
        uint64_t deadline = UINT64_MAX;
        if (tickPolled_) deadline = std::min(deadline, nextTickMicros(now));
        if (rtcPolled_) deadline = std::min(deadline, (now / 1000000 + 1) * 1000000);
        // Cleared before the wait, so that the next idle depends on what is polled after this one.
        tickPolled_ = rtcPolled_ = false;
        waitForClock(deadline);
        return;
    }
    waitForInput();
}

}  // namespace pc

// pc.h on the installed machine.
using pc::Machine;

uint8_t farPeek8(uint16_t segment, uint16_t offset) { return Machine::current().peek8(segment, offset); }
uint16_t farPeek16(uint16_t segment, uint16_t offset) { return Machine::current().peek16(segment, offset); }
void farPoke8(uint16_t segment, uint16_t offset, uint8_t value) {
    Machine::current().poke8(segment, offset, value);
}
void farPoke16(uint16_t segment, uint16_t offset, uint16_t value) {
    Machine& m = Machine::current();
    // Low byte first, as on the PC; the second offset wraps within the segment.
    m.poke8(segment, offset, static_cast<uint8_t>(value));
    m.poke8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}
void biosSetCursor(uint8_t column, uint8_t row) { Machine::current().setCursor(column, row); }
void biosGetCursor(uint8_t* column, uint8_t* row) {
    *column = Machine::current().cursorColumn();
    *row = Machine::current().cursorRow();
}
void biosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    Machine::current().scrollUp(lines, attribute, top, left, bottom, right);
}
uint16_t biosVideoMode() { return Machine::current().videoMode(); }
bool biosKeyWaiting() { return Machine::current().keyWaiting(); }
uint16_t biosReadKey() { return Machine::current().readKey(); }
bool pcKeyBeganPaste() { return Machine::current().keyBeganPaste(); }
bool pcKeyInPaste() { return Machine::current().keyInPaste(); }
void pcCopyGlyphs(const uint8_t* glyphs, uint8_t columns, uint8_t rows) {
    // Goes straight to the host and leaves the machine's state alone.
    Machine::current().host().copyGlyphs(glyphs, columns, rows);
}
uint16_t mouseReset() { return Machine::current().mouseReset(); }
void mouseShowPointer() { Machine::current().mouseShow(); }
void mouseHidePointer() { Machine::current().mouseHide(); }
uint16_t mouseGetState(int16_t* x, int16_t* y) { return Machine::current().mouseState(x, y); }
void mouseSetPosition(int16_t x, int16_t y) { Machine::current().mouseSetPosition(x, y); }
void mouseReadMotion(int16_t* dx, int16_t* dy) { Machine::current().mouseMotion(dx, dy); }
void portOut(uint16_t port, uint8_t value) { Machine::current().portOut(port, value); }
uint8_t portIn(uint16_t port) { return Machine::current().portIn(port); }
uint8_t rtcSeconds() { return Machine::current().rtcSeconds(); }
uint8_t dosReadCharEcho() { return Machine::current().readCharEcho(); }
// The DOS file calls from here on go to the installed machine's own DosFiles, so a handle has
// meaning only for that machine.
int16_t dosOpen(const char* name, DosOpenMode mode) { return Machine::current().dosFiles().open(name, mode); }
int16_t dosRead(int16_t handle, void* buffer, uint16_t count) {
    return Machine::current().dosFiles().read(handle, buffer, count);
}
int16_t dosWrite(int16_t handle, const void* buffer, uint16_t count) {
    return Machine::current().dosFiles().write(handle, buffer, count);
}
int32_t dosSeek(int16_t handle, int32_t offset, DosSeekFrom from) {
    return Machine::current().dosFiles().seek(handle, offset, from);
}
bool dosCommit(int16_t handle) { return Machine::current().dosFiles().commit(handle); }
bool dosClose(int16_t handle) { return Machine::current().dosFiles().close(handle); }
DosFileId dosFileId(int16_t handle) { return Machine::current().dosFiles().fileId(handle); }
bool dosMarkEdited(int16_t handle) { return Machine::current().dosFiles().markEdited(handle); }
bool dosKeepBeside(const char* name, const void* bytes, uint16_t count, char* kept, uint16_t size) {
    return Machine::current().dosFiles().keepBeside(name, bytes, count, kept, size);
}
void dosKeptPagesNotice(const char* name, char* notice, uint16_t size) {
    Machine::current().dosFiles().keptPagesNotice(name, notice, size);
}
void pcIdle() { Machine::current().idle(); }
