// The emulated PC on its own, on a small host that hands over whole bursts of input at once.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

using pc::InputEvent;

struct Starved {};  // the program waited for input that will never come
// Thrown in place of ending the process, so that a test can catch the end of the program and then
// look at the screen it left.
struct Broke {};

// A scripted host: tests fill in the clock, the devices and the arriving events, then read back
// the tones and frames the machine sent. Time stands still unless a test sets it or the machine
// waits for the clock, which keeps results exact and the tests fast.
class TestHost : public pc::Host {
public:
    uint64_t now = 0;
    bool mouse = true, mono = false;
    uint8_t second = 0;
    std::vector<InputEvent> arriving;  // handed over in one read, as over a slow link
    // One entry for each call the machine makes, with 0 standing for silence, so a finished beep
    // leaves two entries.
    std::vector<uint32_t> tones;
    std::vector<pc::Frame> frames;
    int inputWaits = 0;

    uint64_t nowMicros() override { return now; }
    uint8_t startSecond() override { return second; }
    bool hasMouse() override { return mouse; }
    bool monochrome() override { return mono; }
    void present(const pc::Frame& frame) override { frames.push_back(frame); }
    void tone(uint32_t hertz) override { tones.push_back(hertz); }
    // The machine waits in two ways. A clock wait jumps straight to the deadline and leaves the
    // input alone, even if events are arriving. An input wait ignores the deadline, doesn't move
    // the clock and hands over the whole burst.
    void wait(uint64_t deadline, bool forInput, pc::InputQueue& input) override {
        if (!forInput) {
            // The maximum keeps the clock from running backwards when the deadline has already
            // passed.
            now = std::max(now, deadline);
            return;
        }
        ++inputWaits;
        // Throwing ends a test that idles with nothing left to come; returning empty-handed would
        // let a polling loop spin forever.
        if (arriving.empty()) throw Starved{};
        input.insert(input.end(), arriving.begin(), arriving.end());
        arriving.clear();
    }
    [[noreturn]] void breakProgram() override { throw Broke{}; }
};

class MachineTest : public ::testing::Test {
protected:
    TestHost host;
    // Declared after the host it is built on, so it is destroyed first and the host outlives it.
    std::unique_ptr<pc::Machine> machine;
    // Starts a fresh machine on the same host, whose clock, tones and frames carry over. A change
    // to the host's devices is followed by another boot in these tests. The old machine is
    // released first, because assigning alone would build the new one while the old was still
    // alive.
    void boot(uint32_t bootTicks = 0) {
        machine.reset();
        machine = std::make_unique<pc::Machine>(host, bootTicks);
    }
    void SetUp() override { boot(); }
    // What a program's polling loop gets: the next key, idling while none is buffered.
    uint16_t nextKey() {
        while (!biosKeyWaiting()) pcIdle();
        return biosReadKey();
    }
    // Adds to what is already arriving; the machine sees none of it until its next input wait.
    void keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t code : codes) host.arriving.push_back(InputEvent::key(code));
    }
    // The cast keeps the low byte of each cell, the character, and drops the attribute. Mind the
    // order: row comes first here, but column comes first in cell().
    std::string text(int row, int column, int width) {
        std::string out;
        for (int c = column; c < column + width; ++c) out += static_cast<char>(machine->cell(c, row));
        return out;
    }
};

// Arriving keys are invisible until the program idles. The first idle takes in all five with one
// input wait and feeds one to the BIOS buffer, which leaves four queued. The later idles feed from
// that queue, so the wait count stays at 1 until the queue is dry, and then the next idle has to
// ask the host again.
TEST_F(MachineTest, KeysComeOutInOrderOneFedPerIdle) {
    keys({0x1E61, 0x4800, 0x3B00, 0x011B, 0x4838});
    EXPECT_FALSE(biosKeyWaiting());
    pcIdle();
    EXPECT_TRUE(biosKeyWaiting());
    EXPECT_EQ(machine->keysBuffered(), 1);
    EXPECT_EQ(machine->input().size(), 4u);
    std::vector<uint16_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(nextKey());
    EXPECT_EQ(got, (std::vector<uint16_t>{0x1E61, 0x4800, 0x3B00, 0x011B, 0x4838}));
    EXPECT_EQ(host.inputWaits, 1);
    EXPECT_THROW(pcIdle(), Starved);
}

TEST_F(MachineTest, ALongPasteIsTypedInFull) {
    std::vector<uint16_t> pasted;
    // The low byte runs through the 95 printable characters: i = 94 gives 0x7E and i = 95 starts
    // over at 0x20. A lost or swapped key therefore shows up in the comparison.
    for (int i = 0; i < 2000; ++i) pasted.push_back(static_cast<uint16_t>(0x1E00 | (0x20 + i % 95)));
    for (uint16_t code : pasted) host.arriving.push_back(InputEvent::key(code));
    std::vector<uint16_t> got;
    size_t mostBuffered = 0;
    while (got.size() < pasted.size()) {
        got.push_back(nextKey());
        // The added 1 stands for the key just taken, which was in the buffer a moment before.
        mostBuffered = std::max(mostBuffered, static_cast<size_t>(machine->keysBuffered()) + 1);
    }
    EXPECT_EQ(got, pasted);
    EXPECT_LE(mostBuffered, 1u);  // far inside the BIOS's 15 keys
}

// Only the first key after a paste's beginning is marked as beginning it; every key up to the
// paste's end is marked as the paste's, a paste without an end to the next paste.
TEST_F(MachineTest, APastesKeysAreMarked) {
    host.arriving = {InputEvent::key(0x1E61),   InputEvent::pasteBegins(), InputEvent::key(0x3062),
                     InputEvent::key(0x2E63),   InputEvent::pasteEnds(),   InputEvent::key(0x2064),
                     InputEvent::pasteBegins(), InputEvent::key(0x1265),   InputEvent::pasteEnds(),
                     InputEvent::pasteBegins(), InputEvent::key(0x2166),   InputEvent::key(0x2267)};
    struct Got {
        uint16_t key;
        bool began, inPaste;
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> got;
    // The twelve events hold seven keys; the paste marks produce none of their own.
    for (int i = 0; i < 7; ++i) {
        uint16_t key = nextKey();
        // Both answers describe the key read last, so they have to be fetched before the next key
        // is read.
        got.push_back({key, pcKeyBeganPaste(), pcKeyInPaste()});
    }
    EXPECT_EQ(got, (std::vector<Got>{{0x1E61, false, false},
                                     {0x3062, true, true},
                                     {0x2E63, false, true},
                                     {0x2064, false, false},
                                     {0x1265, true, true},
                                     {0x2166, true, true},
                                     {0x2267, false, true}}));
}

// A paste's end that arrives once its keys are all taken ends it too.
TEST_F(MachineTest, APastesEndAfterItsKeysWereReadEndsIt) {
    host.arriving = {InputEvent::pasteBegins(), InputEvent::key(0x1E61)};
    EXPECT_EQ(nextKey(), 0x1E61);
    EXPECT_TRUE(pcKeyInPaste());
    // The end mark comes in a later burst, after the paste's only key was read, and still has to
    // be applied before the key behind it.
    host.arriving = {InputEvent::pasteEnds(), InputEvent::key(0x3062)};
    EXPECT_EQ(nextKey(), 0x3062);
    EXPECT_FALSE(pcKeyInPaste());
}

// biosReadKey does its own waiting, with no idle loop around it. It applies the Shift press and
// the button on the way to the key, then stops there, so the program sees the flags as they were
// when the key was struck.
TEST_F(MachineTest, ReadKeyWaitsForTheNextKeyApplyingWhatComesBefore) {
    host.arriving = {InputEvent::flags(FlagLeftShift, 0xFF), InputEvent::buttons(pc::ButtonLeft),
                     InputEvent::key(0x1E41), InputEvent::flags(FlagLeftShift, 0)};
    EXPECT_EQ(biosReadKey(), 0x1E41);
    EXPECT_EQ(farPeek8(0x40, 0x17), FlagLeftShift);  // the release is still held back
    EXPECT_EQ(machine->buttons(), pc::ButtonLeft);
    pcIdle();
    EXPECT_EQ(farPeek8(0x40, 0x17), 0);
}

TEST_F(MachineTest, TheFlagByteIsReadableAndWritable) {
    farPoke8(0x40, 0x17, 0x45);
    EXPECT_EQ(farPeek8(0x40, 0x17), 0x45);
    EXPECT_EQ(machine->flagByte(), 0x45);
    // The first argument of flags() picks the bits to change and the second supplies their values,
    // while toggle() flips its bits. From 0x45, clearing Ctrl (0x04) and setting left Shift (0x02)
    // gives 0x43; flipping Caps Lock and Insert (0xC0) then gives 0x83. Each idle applies one of
    // the two events.
    host.arriving = {InputEvent::flags(FlagLeftShift | FlagCtrl, FlagLeftShift),
                     InputEvent::toggle(FlagCapsLock | FlagInsert)};
    pcIdle();
    EXPECT_EQ(farPeek8(0x40, 0x17), 0x43);  // left Shift down, Ctrl up, the rest kept
    pcIdle();
    EXPECT_EQ(farPeek8(0x40, 0x17), 0x83);
    farPoke8(0x40, 0x17, 0);
    EXPECT_EQ(farPeek8(0x40, 0x17), 0);
}

// The byte at 0x84 is the number of the last row, 24, not the count of 25. biosVideoMode packs the
// 80 columns (0x50) into the high byte and the mode into the low byte.
TEST_F(MachineTest, TheBiosDataAreaHoldsTheScreenSize) {
    EXPECT_EQ(farPeek8(0x40, 0x4A), 80);
    EXPECT_EQ(farPeek8(0x40, 0x84), 24);
    EXPECT_EQ(biosVideoMode(), 0x5003);
    EXPECT_EQ(machine->textSegment(), 0xB800);
}

TEST_F(MachineTest, MonochromeHostsGetModeSevenAtB000) {
    host.mono = true;
    boot();
    EXPECT_EQ(biosVideoMode(), 0x5007);
    farPoke16(0xB000, 2, 0x0F41);
    // A write to the colour segment must not reach the monochrome screen, so cell 2 keeps the
    // blank it had at boot.
    farPoke16(0xB800, 4, 0x0F42);
    EXPECT_EQ(machine->cell(1, 0), 0x0F41);
    EXPECT_EQ(machine->cell(2, 0), 0x0720);
}

TEST_F(MachineTest, CellsAreLittleEndianWordsInTheTextBuffer) {
    // A row takes 160 bytes and a cell two, so row 3, column 5 is at offset 490. The character is
    // in the low byte, at the even address, and the attribute follows it.
    farPoke16(0xB800, 160 * 3 + 2 * 5, 0x1E61);
    EXPECT_EQ(farPeek8(0xB800, 160 * 3 + 2 * 5), 0x61);
    EXPECT_EQ(farPeek8(0xB800, 160 * 3 + 2 * 5 + 1), 0x1E);
    EXPECT_EQ(machine->cell(5, 3), 0x1E61);
    EXPECT_EQ(farPeek16(0xB800, 160 * 3 + 2 * 5), 0x1E61);
}

TEST_F(MachineTest, ScrollingUpWithNoLineCountBlanksTheWindow) {
    for (int i = 0; i < 80 * 25; ++i) farPoke16(0xB800, static_cast<uint16_t>(i * 2), 0x1F58);
    // The window runs from row 2, column 3 to row 4, column 6 with both corners included, which
    // makes 12 cells. They become spaces in the attribute passed in, 0x4E, and not in the one they
    // had.
    biosScrollUp(0, 0x4E, 2, 3, 4, 6);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            bool inside = row >= 2 && row <= 4 && column >= 3 && column <= 6;
            EXPECT_EQ(machine->cell(column, row), inside ? 0x4E20 : 0x1F58) << column << ", " << row;
        }
    }
}

TEST_F(MachineTest, TheCursorIsSetAndRead) {
    biosSetCursor(79, 24);
    uint8_t column, row;
    biosGetCursor(&column, &row);
    EXPECT_EQ(column, 79);
    EXPECT_EQ(row, 24);
}

TEST_F(MachineTest, MouseResetAnswersOnlyWhenTheHostHasAPointingDevice) {
    EXPECT_NE(mouseReset(), 0);
    EXPECT_FALSE(machine->pointerShown());
    host.mouse = false;
    boot();
    EXPECT_EQ(mouseReset(), 0);
    // One idle for each event: without a mouse the machine has to take both from the queue and
    // still report no button and no motion.
    host.arriving = {InputEvent::buttons(pc::ButtonLeft), InputEvent::pointer(8, 8, 8, 16)};
    pcIdle();
    pcIdle();
    int16_t x, y, dx, dy;
    EXPECT_EQ(mouseGetState(&x, &y), 0);
    mouseReadMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    mouseShowPointer();
    EXPECT_FALSE(machine->pointerShown());
}

TEST_F(MachineTest, ThePointerIsVisibleOnlyAtTheTopLevelOfShowAndHide) {
    mouseReset();
    struct Step {
        void (*call)();
        bool shown;
    };
    // Hides add up but shows don't: after two shows a single hide is enough to hide the pointer,
    // while after three hides it takes three shows to bring it back.
    const Step steps[] = {
        {mouseShowPointer, true},  {mouseShowPointer, true},  {mouseHidePointer, false},
        {mouseHidePointer, false}, {mouseHidePointer, false}, {mouseShowPointer, false},
        {mouseShowPointer, false}, {mouseShowPointer, true},  {mouseHidePointer, false},
    };
    int i = 0;
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(machine->pointerShown(), step.shown) << "after step " << i++;
    }
    mouseReset();
    EXPECT_FALSE(machine->pointerShown());  // a reset hides it again
    mouseShowPointer();
    EXPECT_TRUE(machine->pointerShown());
}

TEST_F(MachineTest, ButtonBitsAreReportedAsTheHostHoldsThem) {
    mouseReset();
    host.arriving = {InputEvent::buttons(pc::ButtonLeft | pc::ButtonMiddle),
                     InputEvent::buttons(pc::ButtonRight), InputEvent::buttons(0)};
    int16_t x, y;
    // Left is 1, right is 2 and middle is 4, so left with middle reads as 5. Each idle applies one
    // event, so the program sees each state in turn even though they arrived together.
    for (uint16_t expected : {5, 2, 0}) {
        pcIdle();
        EXPECT_EQ(mouseGetState(&x, &y), expected);
    }
}

// The screen measures 640 by 200 units, so positions run from 0 to 639 and from 0 to 199. Each
// axis is clamped separately, which turns (1000, 50) into (639, 50). The limit holds both for the
// host's events and for positions the program sets.
TEST_F(MachineTest, ThePointerStaysInsideTheVirtualScreen) {
    mouseReset();
    struct Case {
        int16_t x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {639, 199, 639, 199}, {640, 200, 639, 199},
        {-1, -8, 0, 0}, {1000, 50, 639, 50},  {344, 24, 344, 24},
    };
    for (const Case& c : cases) {
        host.arriving = {InputEvent::pointer(c.x, c.y, 0, 0)};
        pcIdle();
        int16_t x, y;
        mouseGetState(&x, &y);
        EXPECT_EQ(x, c.expectedX) << "moved to " << c.x << ", " << c.y;
        EXPECT_EQ(y, c.expectedY) << "moved to " << c.x << ", " << c.y;
        mouseSetPosition(c.x, c.y);
        mouseGetState(&x, &y);
        EXPECT_EQ(x, c.expectedX) << "set to " << c.x << ", " << c.y;
        EXPECT_EQ(y, c.expectedY) << "set to " << c.x << ", " << c.y;
    }
}

TEST_F(MachineTest, ReadingTheMotionCountersClearsThem) {
    mouseReset();
    // Motion adds up between reads: 8 and -8 cancel across, while 16 and 16 make 32 down.
    host.arriving = {InputEvent::reading(328, 108, 8, 16), InputEvent::reading(320, 116, -8, 16)};
    pcIdle();
    pcIdle();
    int16_t dx, dy;
    mouseReadMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 32);
    mouseReadMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    mouseSetPosition(0, 0);  // setting the position is no motion
    mouseReadMotion(&dx, &dy);
    EXPECT_EQ(dx + dy, 0);
}

// A mouse read many times on its way gives small readings: a host's motion comes to the program a
// cell's worth a reading at most (10 mickeys across, 5 down), one reading an input wait, with the
// pointer as far along as the motion handed out; what the user did next waits behind it all.
TEST_F(MachineTest, AHostsLargeMotionIsHandedOutACellsWorthAReading) {
    struct Reading {
        int16_t x, y, dx, dy;
    };
    struct Case {
        const char* what;
        InputEvent motion;
        std::vector<Reading> readings;
    };
    // The position advances in proportion to the motion handed out, separately on each axis. Going
    // left, 20 units for 25 mickeys makes 8 units for each 10, so x goes 100, 92, 84 and then 80
    // with the last 5. In the diagonal case the downward motion is used up after six readings, and
    // y then rests at 96.
    const Case cases[] = {
        {"within a cell's worth: as it came", InputEvent::pointer(110, 40, 7, -3), {{110, 40, 7, -3}}},
        {"left", InputEvent::pointer(80, 48, -25, 0), {{92, 48, -10, 0}, {84, 48, -10, 0}, {80, 48, -5, 0}}},
        {"down", InputEvent::pointer(96, 72, 0, 12), {{96, 58, 0, 5}, {96, 68, 0, 5}, {96, 72, 0, 2}}},
        {"12 cells right and 6 down",
         InputEvent::pointer(196, 96, 120, 30),
         {{108, 56, 10, 5},
          {116, 64, 10, 5},
          {124, 72, 10, 5},
          {132, 80, 10, 5},
          {140, 88, 10, 5},
          {148, 96, 10, 5},
          {156, 96, 10, 0},
          {164, 96, 10, 0},
          {172, 96, 10, 0},
          {180, 96, 10, 0},
          {188, 96, 10, 0},
          {196, 96, 10, 0}}},
        {"a reading is never split", InputEvent::reading(96, 72, 0, 12), {{96, 72, 0, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        mouseReset();
        // The expected positions are worked out from this starting point, so it is set again after
        // each boot.
        mouseSetPosition(100, 48);
        host.arriving = {c.motion, InputEvent::key(0x1E61)};
        int16_t x, y, dx, dy;
        for (const Reading& expected : c.readings) {
            pcIdle();
            // The key stays queued until the last reading is out, so a click or key can't overtake
            // the pointer on its way.
            EXPECT_FALSE(biosKeyWaiting());
            mouseGetState(&x, &y);
            mouseReadMotion(&dx, &dy);
            EXPECT_EQ((std::vector<int>{x, y, dx, dy}),
                      (std::vector<int>{expected.x, expected.y, expected.dx, expected.dy}));
        }
        pcIdle();
        EXPECT_TRUE(biosKeyWaiting());
        mouseReadMotion(&dx, &dy);
        // The bitwise or is zero only when both counters are, so motions of opposite sign can't
        // hide each other.
        EXPECT_EQ(dx | dy, 0);
    }
}

// The tone is 1193182 divided by the divisor, rounded down: 300 gives 3977. A divisor of 0 counts
// as 65536 and gives 18.
TEST_F(MachineTest, TheSpeakerSoundsTheTimersFrequencyWhileBothGateBitsAreSet) {
    struct Case {
        uint16_t divisor;
        uint32_t hertz;
    };
    for (const Case& c : {Case{300, 3977}, Case{1193, 1000}, Case{1, 1193182}, Case{0, 18}}) {
        host.tones.clear();
        portOut(0x43, 0xB6);
        portOut(0x42, static_cast<uint8_t>(c.divisor));
        // The divisor goes through one 8-bit port, low byte first and then high; swapping the two
        // writes would set another pitch.
        portOut(0x42, static_cast<uint8_t>(c.divisor >> 8));
        EXPECT_TRUE(host.tones.empty());
        portOut(0x61, portIn(0x61) | 0x01);
        EXPECT_TRUE(host.tones.empty()) << "the gate alone is no tone";
        // Port 0x61 is read and written back so that its other bits survive. The tone starts when
        // both low bits are set, and clearing them sends the host a 0.
        portOut(0x61, portIn(0x61) | 0x03);
        EXPECT_EQ(portIn(0x61) & 3, 3);
        EXPECT_EQ(machine->toneHertz(), c.hertz);
        portOut(0x61, portIn(0x61) & ~0x03);
        EXPECT_EQ(host.tones, (std::vector<uint32_t>{c.hertz, 0})) << "divisor " << c.divisor;
    }
}

// The divisors are 0x012C (300) and 0x04A9 (1193). The host hears exactly two tones, so a divisor
// of which just the low byte has arrived must not sound.
TEST_F(MachineTest, ANewDivisorChangesASoundingTone) {
    portOut(0x43, 0xB6);
    portOut(0x42, 0x2C);
    portOut(0x42, 0x01);
    portOut(0x61, 0x03);
    portOut(0x43, 0xB6);
    portOut(0x42, 0xA9);
    portOut(0x42, 0x04);
    EXPECT_EQ(host.tones, (std::vector<uint32_t>{3977, 1000}));
}

TEST_F(MachineTest, TheTickCountAdvancesAbout18Point2TimesASecond) {
    struct Case {
        uint64_t micros;
        uint32_t ticks;
    };
    // A tick lasts about 54925.4 microseconds, so the count is still 0 at 54924 and is 1 at 54926.
    // An hour gives 65543 ticks, which is 65536 + 7, so the low word reads 7.
    const Case cases[] = {
        {0, 0},          {54924, 0},        {54926, 1},          {1000000, 18},
        {10000000, 182}, {100000000, 1820}, {3600000000, 65543},
    };
    for (const Case& c : cases) {
        // No idle is needed here: the count is worked out from the host's clock at the moment it
        // is read.
        host.now = c.micros;
        EXPECT_EQ(machine->ticks(), c.ticks) << c.micros << " us";
        EXPECT_EQ(farPeek16(0x40, 0x6C), static_cast<uint16_t>(c.ticks)) << c.micros << " us";
    }
    EXPECT_EQ(farPeek8(0x40, 0x6E), 1);  // 65543 ticks: the high word counts the wraps
}

TEST_F(MachineTest, TheLowWordOfTheTickCountWraps) {
    boot(0xFFFE);
    EXPECT_EQ(farPeek16(0x40, 0x6C), 0xFFFE);
    uint16_t seen[4];
    for (uint16_t& value : seen) {
        // Reading the count before idling makes the idle wait for the clock. Nothing is arriving
        // in this test, so an idle that waited for input would throw Starved.
        value = farPeek16(0x40, 0x6C);
        while (farPeek16(0x40, 0x6C) == value) pcIdle();
        value = farPeek16(0x40, 0x6C);
    }
    EXPECT_EQ(seen[0], 0xFFFF);
    EXPECT_EQ(seen[1], 0x0000);
    EXPECT_EQ(seen[2], 0x0001);
    farPoke16(0x40, 0x6C, 0x1234);  // the count belongs to the clock
    EXPECT_EQ(farPeek16(0x40, 0x6C), 0x0002);
}

TEST_F(MachineTest, AnIdleThatPolledTheClockWaitsForTheNextTickOnly) {
    for (int i = 0; i < 5; ++i) {
        uint64_t before = host.now;
        uint16_t tick = farPeek16(0x40, 0x6C);
        pcIdle();
        EXPECT_EQ(farPeek16(0x40, 0x6C), static_cast<uint16_t>(tick + 1));
        // One microsecond earlier the old tick still held, so the idle woke at the very start of
        // the new one and not somewhere inside it.
        EXPECT_EQ(pc::ticksAt(host.now - 1, 0), tick) << "woke " << host.now - before << " us later";
    }
    EXPECT_EQ(host.inputWaits, 0);
}

TEST_F(MachineTest, TheRealTimeClockGivesItsSecondsInBcd) {
    struct Case {
        uint8_t start;
        uint64_t micros;
        uint8_t bcd;
    };
    // Decimal digits are packed one to a half byte, so second 18 reads as 0x18 and 9 + 1 reads as
    // 0x10. Seconds wrap at 60: 30 + 125 is 155, which leaves 35.
    const Case cases[] = {{0, 0, 0x00},       {17, 0, 0x17},       {17, 999999, 0x17},   {17, 1000000, 0x18},
                          {9, 1000000, 0x10}, {59, 1000000, 0x00}, {30, 125000000, 0x35}};
    for (const Case& c : cases) {
        host.second = c.start;
        host.now = c.micros;
        EXPECT_EQ(rtcSeconds(), c.bcd) << int{c.start} << " + " << c.micros << " us";
    }
}

TEST_F(MachineTest, AnIdleThatPolledTheRealTimeClockWaitsForTheNextSecond) {
    host.now = 1500000;
    uint8_t before = rtcSeconds();
    pcIdle();
    // The wait ends on the boundary of the second, half a second on, and not a full second after
    // the poll.
    EXPECT_EQ(host.now, 2000000u);
    EXPECT_NE(rtcSeconds(), before);
}

// Keys typed during a tone or a message wait are read afterwards, not applied meanwhile.
TEST_F(MachineTest, AClockWaitLeavesQueuedInputQueued) {
    keys({0x1E61, 0x3062});
    EXPECT_EQ(nextKey(), 0x1E61);
    uint16_t tick = farPeek16(0x40, 0x6C);
    // The second key is already queued, yet this idle must wait for the tick and leave it there,
    // because the clock was polled just before.
    pcIdle();
    EXPECT_EQ(farPeek16(0x40, 0x6C), static_cast<uint16_t>(tick + 1));
    EXPECT_FALSE(biosKeyWaiting());
    EXPECT_EQ(nextKey(), 0x3062);
}

TEST_F(MachineTest, ConsoleInputEchoesLikeTheTeletype) {
    struct Case {
        const char* name;
        uint8_t column, row;
        uint16_t key;
        uint8_t returned;
        uint8_t columnAfter, rowAfter;
        uint16_t cellAt;  // the cell at the starting position afterwards
    };
    // An echoed glyph takes the attribute already in the cell, so 0xDB over 0x1E58 gives 0x1EDB. A
    // tab writes blanks and moves from column 10 to 16, or from 78 past the edge to column 0 of
    // the next row. Backspace, carriage return and line feed move the cursor and leave the cell as
    // it was.
    const Case cases[] = {
        {"a printable glyph", 10, 5, 0x1E61, 'a', 11, 5, 0x1E61},
        {"a graphic glyph", 10, 5, 0x00DB, 0xDB, 11, 5, 0x1EDB},
        {"at the last column", 79, 5, 0x1E41, 'A', 0, 6, 0x1E41},
        {"backspace steps left without erasing", 10, 5, 0x0E08, 0x08, 9, 5, 0x1E58},
        {"backspace at column 0 stays", 0, 5, 0x0E08, 0x08, 0, 5, 0x1E58},
        {"carriage return", 10, 5, 0x1C0D, 0x0D, 0, 5, 0x1E58},
        {"line feed", 10, 5, 0x240A, 0x0A, 10, 6, 0x1E58},
        {"tab: blanks to the next multiple of 8", 10, 5, 0x0F09, 0x09, 16, 5, 0x1E20},
        {"tab at a multiple of 8: eight blanks", 16, 5, 0x0F09, 0x09, 24, 5, 0x1E20},
        {"tab near the end: blanks to the next row", 78, 5, 0x0F09, 0x09, 0, 6, 0x1E20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        for (int i = 0; i < 80 * 25; ++i) farPoke16(0xB800, static_cast<uint16_t>(i * 2), 0x1E58);
        biosSetCursor(c.column, c.row);
        keys({c.key});
        EXPECT_EQ(dosReadCharEcho(), c.returned);
        EXPECT_EQ(machine->cursorColumn(), c.columnAfter);
        EXPECT_EQ(machine->cursorRow(), c.rowAfter);
        EXPECT_EQ(machine->cell(c.column, c.row), c.cellAt);
        EXPECT_TRUE(host.tones.empty());
    }
}

TEST_F(MachineTest, ALineFeedOnTheBottomRowScrollsTheScreen) {
    // Column 0 gets a different letter in each row, 0x41 + row, so a scroll can be traced: row 1's
    // 0x42 ends up in row 0, and row 24's 0x59 in row 23.
    for (int row = 0; row < 25; ++row)
        farPoke16(0xB800, static_cast<uint16_t>(row * 160), static_cast<uint16_t>(0x1E41 + row));
    biosSetCursor(3, 24);
    keys({0x1E61, 0x240A});
    dosReadCharEcho();
    dosReadCharEcho();
    EXPECT_EQ(machine->cursorColumn(), 4);
    EXPECT_EQ(machine->cursorRow(), 24);
    EXPECT_EQ(machine->cell(0, 0), 0x1E42);
    EXPECT_EQ(machine->cell(0, 23), 0x1E59);
    // The 'a' was written at column 3 of the bottom row and then moved up a row with it. The line
    // feed itself keeps the column, which is why the cursor stays at 4.
    EXPECT_EQ(machine->cell(3, 23), 0x0761);
    EXPECT_EQ(machine->cell(0, 24), 0x0720);
}

// A key whose low byte is zero takes two calls, so the machine has to remember the scan code in
// between. Each returned byte is echoed, the zeros and scan codes too, which is why five calls
// move the cursor five columns.
TEST_F(MachineTest, AnExtendedKeyGivesZeroThenItsScanCode) {
    biosSetCursor(0, 0);
    keys({0x3B00, 0x4800, 0x1E61});
    EXPECT_EQ(dosReadCharEcho(), 0x00);
    EXPECT_EQ(dosReadCharEcho(), 0x3B);
    EXPECT_EQ(dosReadCharEcho(), 0x00);
    EXPECT_EQ(dosReadCharEcho(), 0x48);
    EXPECT_EQ(dosReadCharEcho(), 'a');
    EXPECT_EQ(machine->cursorColumn(), 5);
}

TEST_F(MachineTest, BelSoundsATone) {
    biosSetCursor(10, 5);
    keys({0x2207});
    EXPECT_EQ(dosReadCharEcho(), 0x07);
    // The tone is switched on and off within the call, and the clock moves on meanwhile. The
    // cursor and the cell under it stay untouched.
    ASSERT_EQ(host.tones.size(), 2u);
    EXPECT_GT(host.tones[0], 0u);
    EXPECT_EQ(host.tones[1], 0u);
    EXPECT_GT(host.now, 0u);
    EXPECT_EQ(machine->cursorColumn(), 10);
    EXPECT_EQ(machine->cell(10, 5), 0x0720);
}

TEST_F(MachineTest, CtrlCAtConsoleInputEchoesAndEndsTheProgram) {
    biosSetCursor(4, 2);
    keys({0x2E03});
    // The echo and the move to a new line happen before breakProgram, which never returns. The
    // frame is presented before it too, or the ^C would never be seen.
    EXPECT_THROW(dosReadCharEcho(), Broke);
    EXPECT_EQ(text(2, 4, 2), "^C");
    EXPECT_EQ(machine->cursorColumn(), 0);
    EXPECT_EQ(machine->cursorRow(), 3);
    ASSERT_FALSE(host.frames.empty());
    EXPECT_EQ(host.frames.back().cells[2 * 80 + 5], 0x0743);  // shown before the end
}

TEST_F(MachineTest, AnIdlePresentsTheScreenOnlyWhenSomethingChanged) {
    // A key has to be arriving each time, or the idle's input wait would throw. Reading it at once
    // leaves the buffer empty, so the next call idles again.
    auto nextKeyArriving = [this] {
        keys({0x1E61});
        nextKey();
    };
    nextKeyArriving();
    ASSERT_EQ(host.frames.size(), 1u);
    nextKeyArriving();
    EXPECT_EQ(host.frames.size(), 1u);
    farPoke16(0xB800, 0, 0x1F41);
    nextKeyArriving();
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.frames.back().cells[0], 0x1F41);
    biosSetCursor(5, 6);
    nextKeyArriving();
    ASSERT_EQ(host.frames.size(), 3u);
    EXPECT_EQ(host.frames.back().cursorColumn, 5);
    EXPECT_EQ(host.frames.back().cursorRow, 6);
    mouseReset();
    mouseShowPointer();
    // The screen is presented before the wait, so the frame is there even though the wait throws.
    EXPECT_THROW(pcIdle(), Starved);
    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_TRUE(host.frames.back().pointerVisible);
    EXPECT_EQ(host.frames.back().pointerColumn, 40);
    EXPECT_EQ(host.frames.back().pointerRow, 12);
    EXPECT_EQ(host.frames.back().cells[12 * 80 + 40], 0x0720);  // the pointer is an overlay
    // This read is for its effect alone: it turns the next idle into a clock wait, which needs no
    // arriving input.
    farPeek16(0x40, 0x6C);
    farPoke16(0xB800, 2, 0x1F42);
    pcIdle();  // a clock wait presents too, so that a message shows while it waits
    ASSERT_EQ(host.frames.size(), 5u);
    EXPECT_EQ(host.frames.back().cells[1], 0x1F42);
}

}  // namespace
