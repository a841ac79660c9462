// The beep's length on the tick count, the wait on the real-time clock and the flashed message.
#include <string.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "pc/pc.h"
#include "screen/screen.h"
#include "support/host_fixture.h"

namespace {

using scripted::Options;
using testing_support::HostTest;

// Runs beep, waitSeconds and flashMessage on a scripted PC whose time is virtual, so lengths can
// be checked against tick counts and microseconds without real delays. Each row of the beep and
// wait tables gets a new host, started at a chosen tick count or clock second, and passMicros
// moves the start into the middle of a tick or second. MessageFlashTest instead keeps one host for
// all its cases and records the bottom row and cursor of the frames presented.
class MessageTest : public HostTest {
protected:
    // Lets virtual time pass before the call under test, as if the program had waited for input.
    void passMicros(uint64_t micros) {
        host().pass(micros);
        host().setFlags(0, 0);  // something to take, so that the idle returns to this thread
        pcIdle();
    }
};

TEST_F(MessageTest, BeepSoundsForItsTicksAcrossTheWrapOfTheTickCount) {
    struct Case {
        uint32_t bootTicks;
        uint64_t startMicros;
        uint16_t ticks;
    };
    // The low 16 bits of the count wrap in the 0xFFFF, 0xFFFE and 0x2FFFF rows: from 0xFFFF, two
    // ticks end at 0x10001, whose low word is 1. The 30000 us rows start part way through a tick,
    // and 300 ticks need more than one byte.
    const Case cases[] = {
        {0, 0, 0},      {0, 0, 1},      {0, 0, 2},          {0, 30000, 2},   {0xFFFF, 0, 1},
        {0xFFFF, 0, 2}, {0xFFFE, 0, 3}, {0xFFFF, 30000, 2}, {0x2FFFF, 0, 2}, {0, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boot " << std::hex << c.bootTicks << std::dec << " + "
                                        << c.startMicros << " us, " << c.ticks << " ticks");
        Options options;
        options.bootTicks = c.bootTicks;
        scripted::ScriptedHost& h = makeHost(options);
        if (c.startMicros != 0) passMicros(c.startMicros);
        // Read after passMicros, so that only the ticks spent inside beep are counted.
        uint32_t start = h.machine().ticks();
        beep(300, c.ticks);
        // Holds for zero ticks too: the tone is still started once and then ends with a length of
        // 0.
        ASSERT_EQ(h.tones().size(), 1u);
        const scripted::Tone& tone = h.tones()[0];
        // The 300 given to beep is a timer divisor, not a pitch: 1193182 / 300 is 3977 Hz.
        EXPECT_EQ(tone.hertz, 3977u);
        EXPECT_FALSE(tone.sounding);
        EXPECT_EQ(tone.ticks(), c.ticks);
        EXPECT_EQ(h.machine().ticks() - start, c.ticks);
        EXPECT_EQ(h.machine().toneHertz(), 0u);
        // Bits 0 and 1 gate timer channel 2 and the speaker, so both must be off again.
        EXPECT_EQ(portIn(0x61) & 3, 0);
    }
}

TEST_F(MessageTest, BeepKeepsTheOtherBitsOfPort61) {
    makeHost();
    // The two speaker bits start clear and the upper four set, so reading back 0xF0 shows that
    // beep changed only what it had to and undid it.
    portOut(0x61, 0xF0);
    beep(300, 1);
    EXPECT_EQ(portIn(0x61), 0xF0);
}

TEST_F(MessageTest, WaitSecondsCountsChangesOfTheClocksSeconds) {
    struct Case {
        uint8_t startSecond;
        uint64_t startMicros;
        int16_t count;
        uint64_t returnsAt;
        uint8_t secondsThen;
    };
    // The times fit a count of one change more than asked, starting from a remembered second of 0.
    // From second 17 the first reading already differs, so count 2 ends at 19, after 2 s; from
    // second 0 it takes 1, 2 and 3, so 3 s. Only the count's low byte matters: 0x102 waits like 2.
    // The seconds read back are BCD, hence 0x19.
    const Case cases[] = {
        {17, 0, 2, 2000000, 0x19},     {0, 0, 2, 3000000, 0x03},  {17, 500000, 2, 2000000, 0x19},
        {0, 500000, 2, 3000000, 0x03}, {59, 0, 2, 2000000, 0x01}, {58, 0, 2, 2000000, 0x00},
        {17, 0, 1, 1000000, 0x18},     {17, 0, 0, 0, 0x17},       {0, 0, 0, 1000000, 0x01},
        {17, 0, 0x102, 2000000, 0x19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << int{c.startSecond} << " + " << c.startMicros
                                        << " us, count " << c.count);
        Options options;
        options.startSecond = static_cast<uint8_t>(c.startSecond);
        scripted::ScriptedHost& h = makeHost(options);
        if (c.startMicros != 0) passMicros(c.startMicros);
        waitSeconds(c.count);
        // Time since the host started, including startMicros: a start at 500000 that returns at
        // 2000000 waited 1.5 s.
        EXPECT_EQ(h.now(), c.returnsAt);
        EXPECT_EQ(rtcSeconds(), c.secondsThen);
    }
}

class MessageFlashTest : public MessageTest {
protected:
    void SetUp() override {
        makeHost();
        mouseInit(43, 3);
        mouseShowPointer();
        // A status row of mixed glyphs and attributes, the kind flashMessage must put back.
        for (int16_t column = 0; column < 80; ++column) {
            // Glyphs run from 1 to 238 and attributes from 0x80 to 0xCF, so no two cells of the
            // row are equal and a shifted restore shows.
            writeCell(column, 24,
                      makeCell(static_cast<int16_t>(column * 3 + 1), static_cast<int16_t>(0x80 + column)));
        }
        putText(0, 24, "title.nfo   row 3  col 1   modified", 0x1F);
        for (int16_t column = 0; column < 80; ++column) row24.push_back(readCell(column, 24));
        // Registered last, so that the painting above is not among the recorded frames.
        host().onPresent([this](const pc::Frame& frame) {
            std::vector<Cell> row(frame.cells + 24 * 80, frame.cells + 25 * 80);
            shown.push_back(row);
            // Column in the low byte, row in the high one: (12, 7) becomes 0x070C.
            cursorsShown.push_back(frame.cursorColumn | frame.cursorRow << 8);
        });
    }
    std::vector<Cell> row24;
    std::vector<std::vector<Cell>> shown;
    std::vector<int> cursorsShown;
};

TEST_F(MessageFlashTest, ShowsTheTextInRedThenPutsRowAndCursorBackExactly) {
    struct Case {
        const char* text;
        int16_t cursorColumn, cursorRow;
    };
    // The empty text must still blank the row, and two cases put the cursor on the very row that
    // is overwritten.
    for (const Case& c :
         {Case{"Error: File not found", 12, 7}, Case{"", 60, 24}, Case{"Save changes (Y/N)? ", 20, 24}}) {
        SCOPED_TRACE(c.text);
        // The host is shared by the cases, so frames and tones of the previous one would otherwise
        // be counted here.
        shown.clear();
        cursorsShown.clear();
        host().clearTones();
        setCursor(c.cursorColumn, c.cursorRow);
        uint64_t calledAt = host().now();
        flashMessage(c.text);

        std::vector<Cell> message;
        for (int column = 0; column < 80; ++column) {
            char glyph = column < static_cast<int>(strlen(c.text)) ? c.text[column] : ' ';
            message.push_back(makeCell(static_cast<uint8_t>(glyph), 4));
        }
        bool messageShown = false;
        // One matching frame is enough, since frames with the old row may come before and after
        // it.
        for (const auto& row : shown) messageShown = messageShown || row == message;
        EXPECT_TRUE(messageShown) << "the message never showed";
        for (int cursor : cursorsShown) EXPECT_EQ(cursor, c.cursorColumn | c.cursorRow << 8);

        std::vector<Cell> after;
        for (int16_t column = 0; column < 80; ++column) after.push_back(readCell(column, 24));
        EXPECT_EQ(after, row24);
        EXPECT_EQ(host().cursorColumn(), c.cursorColumn);
        EXPECT_EQ(host().cursorRow(), c.cursorRow);
        EXPECT_TRUE(host().machine().pointerShown());
        ASSERT_EQ(host().tones().size(), 1u);
        EXPECT_EQ(host().tones()[0].hertz, 3977u);
        EXPECT_EQ(host().tones()[0].ticks(), 2u);
        // A range, because the later cases start at whatever fraction of a second the earlier ones
        // left.
        uint64_t lasted = host().now() - calledAt;
        EXPECT_GE(lasted, 1000000u);
        EXPECT_LE(lasted, 3000000u);
    }
    // Neither hidden nor shown: one hide still takes the pointer away, one show brings it back.
    mouseHidePointer();
    EXPECT_FALSE(host().machine().pointerShown());
    mouseShowPointer();
    EXPECT_TRUE(host().machine().pointerShown());
}

}  // namespace
