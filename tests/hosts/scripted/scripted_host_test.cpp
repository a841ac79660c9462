// The scripted host: actions turned into what the PC sees, turns with the editor's thread,
// virtual time, the tones heard and the screen dump.
#include "hosts/scripted/scripted_host.h"

#include <memory>
#include <string>
#include <utility>

#include "input/input.h"
#include "pc/pc.h"
#include "support/host_fixture.h"

namespace {

using scripted::ScriptedHost;
using scripted::Side;
using testing_support::hex;
using testing_support::HostTest;

using XY = std::pair<int, int>;

class ScriptedHostTest : public HostTest {
protected:
    // Applies the next queued action on this thread, as the machine's next input idle would.
    void applyNext() { pcIdle(); }
    XY pointer() {
        int16_t x, y;
        mouseGetState(&x, &y);
        return {x, y};
    }
    XY motion() {
        int16_t dx, dy;
        mouseReadMotion(&dx, &dy);
        return {dx, dy};
    }
};

TEST_F(ScriptedHostTest, TextIsTypedOnAUsKeyboardWithLeftShiftForShiftedCharacters) {
    ScriptedHost& h = makeHost();
    readEvents(EventKeyboard | EventShiftState);
    h.text("aB! \r\xDB");
    EXPECT_EQ(hex(run()),
              hex({0x1E61, 0xFF02, 0x3042, 0x0002, 0xFF02, 0x0221, 0x0002, 0x3920, 0x1C0D, 0x01DB}));
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[2].shiftFlags, FlagLeftShift);
}

TEST_F(ScriptedHostTest, ShiftCtrlAltAndTheLocks) {
    ScriptedHost& h = makeHost();
    h.shiftDown(Side::Right);
    h.ctrlDown();
    h.altDown();
    h.toggleLock(FlagNumLock);
    h.shiftDown(Side::Left);
    for (int i = 0; i < 5; ++i) applyNext();
    EXPECT_EQ(shiftFlags(), 0x2F);
    h.shiftUp(Side::Right);
    h.ctrlUp();
    h.altUp();
    h.toggleLock(FlagNumLock);
    for (int i = 0; i < 4; ++i) applyNext();
    EXPECT_EQ(shiftFlags(), FlagLeftShift);
}

TEST_F(ScriptedHostTest, MovingToACellMakesEightMickeysAUnitAcrossAndSixteenDown) {
    ScriptedHost& h = makeHost();
    mouseReset();
    EXPECT_EQ(pointer(), XY(320, 100));
    h.moveTo(40, 12);
    h.moveTo(41, 13);
    applyNext();
    applyNext();
    EXPECT_EQ(motion(), XY(8, -8 + 16));  // up from y 100 to row 12 at 96, then a cell down
    h.moveTo(42, 14);
    applyNext();
    EXPECT_EQ(motion(), XY(8, 16));
    EXPECT_EQ(pointer(), XY(336, 112));
    h.moveTo(0, 0);
    applyNext();
    EXPECT_EQ(motion(), XY(-336, -224));
}

TEST_F(ScriptedHostTest, MovingByMickeysStartsFromWhereThePointerIsThen) {
    ScriptedHost& h = makeHost();
    mouseReset();
    h.moveBy(8, 16);
    mouseSetPosition(100, 50);  // the program places the pointer before the move is applied
    applyNext();
    EXPECT_EQ(pointer(), XY(108, 58));
    EXPECT_EQ(motion(), XY(8, 16));
    // An odd mickey down is half a unit: two of them make one.
    h.moveBy(0, 1);
    h.moveBy(0, 1);
    h.moveBy(0, -3);
    for (int y : {58, 59, 58}) {
        applyNext();
        EXPECT_EQ(pointer(), XY(108, y));
    }
    EXPECT_EQ(motion(), XY(0, -1));
    // The edges stop the pointer, not the mickeys.
    h.moveBy(-1000, 1000);
    applyNext();
    EXPECT_EQ(pointer(), XY(0, 199));
    EXPECT_EQ(motion(), XY(-1000, 1000));
}

TEST_F(ScriptedHostTest, ButtonsAddUpAndComeOffOneByOne) {
    ScriptedHost& h = makeHost();
    mouseReset();
    h.press(pc::ButtonLeft);
    h.press(pc::ButtonRight);
    h.release(pc::ButtonLeft);
    int16_t x, y;
    for (uint16_t expected : {1, 3, 2}) {
        applyNext();
        EXPECT_EQ(mouseGetState(&x, &y), expected);
    }
}

TEST_F(ScriptedHostTest, RunPlaysUntilTheProgramWaitsWithNothingQueued) {
    ScriptedHost& h = makeHost();
    int waits = 0;
    h.onIdle([&waits] { ++waits; });
    std::string typed;
    h.startFunction([&typed] {
        for (uint8_t ch; (ch = dosReadCharEcho()) != '\r';) typed += static_cast<char>(ch);
    });
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(h.ended());
    h.text("ab");
    h.pass(1500000);
    h.text("c");
    h.run();
    EXPECT_EQ(typed, "abc");
    EXPECT_EQ(h.now(), 1500000u);  // time passes only where the script says so
    EXPECT_EQ(h.rowText(0, 0, 3), "abc");
    EXPECT_FALSE(h.ended());
    h.text("\r");
    h.run();
    EXPECT_TRUE(h.ended());
    EXPECT_FALSE(h.brokeOut());
    h.key(0x1E61);
    h.run();  // nothing runs any more
    EXPECT_EQ(typed, "abc");
}

TEST_F(ScriptedHostTest, CtrlCAtConsoleInputEndsTheRunAsDosWould) {
    ScriptedHost& h = makeHost();
    bool returned = false;
    h.startFunction([&returned] {
        dosReadCharEcho();
        returned = true;
    });
    h.key(KeyCtrlC);
    h.run();
    EXPECT_TRUE(h.ended());
    EXPECT_TRUE(h.brokeOut());
    EXPECT_FALSE(returned);
    EXPECT_EQ(h.rowText(0, 0, 2), "^C");
}

TEST_F(ScriptedHostTest, TheDumpShowsGlyphsAsUtf8AndAttributesInHex) {
    ScriptedHost& h = makeHost();
    writeCell(0, 2, makeCell(0xC9, 0x1F));
    putText(1, 2, "Hi", 0x4E);
    setCursor(3, 2);
    std::string dump = h.dump();
    EXPECT_NE(dump.find("cursor at (3, 2)"), std::string::npos) << dump;
    std::string row = " 2 ╔Hi" + std::string(77, ' ') + " |1F4E4E" + std::string(77 * 2, '0');
    for (size_t i = row.find('|') + 8; i < row.size(); i += 2) row[i] = '7';
    EXPECT_NE(dump.find(row + "\n"), std::string::npos) << dump;
}

TEST(ScriptedHostLifetime, EndsCleanlyWhileAToneSounds) {
    auto h = std::make_unique<ScriptedHost>();
    portOut(0x43, 0xB6);
    portOut(0x42, 0x2C);
    portOut(0x42, 0x01);
    portOut(0x61, 0x03);
    ASSERT_EQ(h->tones().size(), 1u);
    EXPECT_TRUE(h->tones()[0].sounding);
    h.reset();
    // A new host can start at once: the old machine is gone.
    ScriptedHost next;
    EXPECT_EQ(next.tones().size(), 0u);
}

}  // namespace
