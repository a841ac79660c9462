// The event reader: shift-state and button changes, drag arrows, the latch and the pointer.
#include <functional>
#include <string>
#include <vector>

#include "input/input.h"
#include "pc/pc.h"
#include "support/host_fixture.h"

namespace {

using scripted::ScriptedHost;
using scripted::Side;
using testing_support::hex;
using testing_support::HostTest;
using Codes = std::vector<KeyCode>;

// Drives the event reader with scripted keyboard and mouse actions and compares the codes it
// reports. A test makes a host, sets up the mouse where it needs one, chooses the event sources
// with readEvents, queues actions on the host and calls run(), which plays them. Codes add up over
// several run() calls in one test, and `seen` gains a snapshot of the program's state for each
// event, so later checks count from the test's first event. Comparisons go through hex(), so that
// a failure prints readable codes.
struct ScriptCase {
    const char* name;
    std::function<void(ScriptedHost&)> actions;
    Codes expected;
};

class InputTest : public HostTest {
protected:
    // A host with a mouse driver found by mouseInit, reading events with `mask`.
    ScriptedHost& startReading(uint16_t mask, scripted::Options options = {}) {
        ScriptedHost& h = makeHost(options);
        // Column 43, row 3 is the cell the program takes as the pointer's when a driver answers.
        mouseInit(43, 3);
        readEvents(mask);
        return h;
    }
    void expectCases(uint16_t mask, const std::vector<ScriptCase>& cases) {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a new host, because some end with a key still held or a lock still
            // on, which would change the codes of the next.
            ScriptedHost& h = startReading(mask);
            c.actions(h);
            Codes got = run();
            EXPECT_EQ(hex(got), hex(c.expected));
        }
    }
};

// The low byte holds the flags that changed. The high byte is FF if a changed flag is now on or a
// Shift, Ctrl or Alt key is still held, and 00 otherwise. A lock that merely stays on does not
// count towards it.
TEST_F(InputTest, ShiftStateChanges) {
    expectCases(EventShiftState,
                {
                    {"left Shift down", [](ScriptedHost& h) { h.shiftDown(Side::Left); }, {0xFF02}},
                    {"left Shift up",
                     [](ScriptedHost& h) {
                         h.shiftDown(Side::Left);
                         h.shiftUp(Side::Left);
                     },
                     {0xFF02, 0x0002}},
                    {"left Shift up while the right stays down",
                     [](ScriptedHost& h) {
                         h.shiftDown(Side::Right);
                         h.shiftDown(Side::Left);
                         // This is a release, yet the code is FF02 and not 0002, because the right
                         // Shift is still down.
                         h.shiftUp(Side::Left);
                         h.shiftUp(Side::Right);
                     },
                     {0xFF01, 0xFF02, 0xFF02, 0x0001}},
                    {"right Shift down and up",
                     [](ScriptedHost& h) {
                         h.shiftDown(Side::Right);
                         h.shiftUp(Side::Right);
                     },
                     {0xFF01, 0x0001}},
                    {"Ctrl down and up",
                     [](ScriptedHost& h) {
                         h.ctrlDown();
                         h.ctrlUp();
                     },
                     {0xFF04, 0x0004}},
                    {"Alt down and up",
                     [](ScriptedHost& h) {
                         h.altDown();
                         h.altUp();
                     },
                     {0xFF08, 0x0008}},
                    {"the locks on, then off",
                     [](ScriptedHost& h) {
                         for (uint8_t lock : {FlagScrollLock, FlagNumLock, FlagCapsLock}) h.toggleLock(lock);
                         // Scroll Lock goes off while the other two are still on and gives 0010:
                         // locks that stay on do not make the high byte FF.
                         for (uint8_t lock : {FlagScrollLock, FlagNumLock, FlagCapsLock}) h.toggleLock(lock);
                     },
                     {0xFF10, 0xFF20, 0xFF40, 0x0010, 0x0020, 0x0040}},
                    {"a lock going off while Ctrl is held",
                     [](ScriptedHost& h) {
                         h.toggleLock(FlagNumLock);
                         h.ctrlDown();
                         // Num Lock goes off here, but the held Ctrl key makes the code FF20, the
                         // same as when it went on.
                         h.toggleLock(FlagNumLock);
                     },
                     {0xFF20, 0xFF04, 0xFF20}},
                    {"both Shift keys down between two polls",
                     [](ScriptedHost& h) { h.setFlags(FlagLeftShift | FlagRightShift, 0xFF); },
                     {0xFF03}},
                    {"Insert never counts",
                     [](ScriptedHost& h) {
                         // Insert is a flag in the same byte, but toggling it gives no code, so
                         // the Shift press is the first one reported.
                         h.toggleLock(FlagInsert);
                         h.shiftDown(Side::Left);
                     },
                     {0xFF02}},
                });
}

TEST_F(InputTest, AShiftHeldBeforeTheCallGivesNoEventUntilItIsReleased) {
    for (Side side : {Side::Left, Side::Right}) {
        makeHost();
        // The flag is set before reading starts, so the reader must take it as the state to
        // compare with and not as a change.
        setShiftFlags(side == Side::Left ? FlagLeftShift : FlagRightShift);
        readEvents(EventShiftState);
        EXPECT_EQ(hex(run()), "");
        host().shiftUp(side);
        // hex() writes a space after each code, so this text stands for exactly one event.
        EXPECT_EQ(hex(run()), side == Side::Left ? "0002 " : "0001 ");
    }
}

// The codes follow the pattern of the shift codes: the low byte is F0 plus the buttons that
// changed, 1 for left, 2 for right and 4 for middle, and the high byte is FF while any button is
// still down.
TEST_F(InputTest, ButtonChanges) {
    using pc::ButtonLeft, pc::ButtonMiddle, pc::ButtonRight;
    expectCases(EventMouse, {
                                {"left press and release",
                                 [](ScriptedHost& h) {
                                     h.press(ButtonLeft);
                                     h.release(ButtonLeft);
                                 },
                                 {KeyLeftPress, KeyLeftRelease}},
                                {"right press and release",
                                 [](ScriptedHost& h) {
                                     h.press(ButtonRight);
                                     h.release(ButtonRight);
                                 },
                                 {KeyRightPress, KeyRightRelease}},
                                {"left up while the right stays down",
                                 [](ScriptedHost& h) {
                                     h.press(ButtonLeft);
                                     h.press(ButtonRight);
                                     // With the right button still held, this release gives FFF1
                                     // instead of the plain KeyLeftRelease.
                                     h.release(ButtonLeft);
                                     h.release(ButtonRight);
                                 },
                                 {KeyLeftPress, KeyRightPress, 0xFFF1, KeyRightRelease}},
                                {"middle down and up",
                                 [](ScriptedHost& h) {
                                     h.press(ButtonMiddle);
                                     h.release(ButtonMiddle);
                                 },
                                 {0xFFF4, 0x00F4}},
                                {"both buttons between two polls",
                                 [](ScriptedHost& h) {
                                     // Both bits change in one step, so a single code reports
                                     // them: F0 + 1 + 2 makes FFF3, and 00F3 when they go up
                                     // together.
                                     h.press(ButtonLeft | ButtonRight);
                                     h.release(ButtonLeft | ButtonRight);
                                 },
                                 {0xFFF3, 0x00F3}},
                            });
}

TEST_F(InputTest, DragArrowsFireAtFiveMickeysDownAndTenAcross) {
    struct Motion {
        int dx, dy;
        Codes expected;
    };
    // The motions sit on both sides of each threshold, in both directions. The last four go well
    // past it and still give one arrow: 12 down is not two steps of 5, and 23 across is not two of
    // 10.
    const Motion motions[] = {
        {0, 5, {KeyDown}},   {0, 4, {}},        {0, -5, {KeyUp}},    {0, -4, {}},
        {10, 0, {KeyRight}}, {9, 0, {}},        {-10, 0, {KeyLeft}}, {-9, 0, {}},
        {0, 12, {KeyDown}},  {0, -12, {KeyUp}}, {23, 0, {KeyRight}}, {-25, 0, {KeyLeft}},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(testing::Message() << "moved " << m.dx << ", " << m.dy);
        ScriptedHost& h = startReading(EventMouse);
        h.press(pc::ButtonLeft);
        h.moveBy(m.dx, m.dy);
        // The press is reported first in every case, whether or not an arrow follows.
        Codes expected{KeyLeftPress};
        expected.insert(expected.end(), m.expected.begin(), m.expected.end());
        EXPECT_EQ(hex(run()), hex(expected));
        // A firing sum is set to 0: what went beyond the threshold is dropped.
        int16_t leftY = m.expected.empty() || m.dy == 0 ? static_cast<int16_t>(m.dy) : 0;
        // A sum survives only if no arrow fired. For 9 across nothing fires and 9 stays; for 23
        // across the arrow fires and 0 is expected, not 13.
        int16_t leftX = m.expected.empty() || m.dx == 0 ? static_cast<int16_t>(m.dx) : 0;
        EXPECT_EQ(state.motionY, leftY);
        EXPECT_EQ(state.motionX, leftX);
    }
}

TEST_F(InputTest, AVerticalArrowComesFirstAndTheOtherAxisKeepsItsSum) {
    ScriptedHost& h = startReading(EventMouse);
    h.press(pc::ButtonLeft);
    // Both axes pass their threshold in one motion, but a call returns one code, so the second
    // arrow has to come from the next call.
    h.moveBy(20, 6);
    EXPECT_EQ(hex(run()), hex({KeyLeftPress, KeyDown, KeyRight}));
    ASSERT_EQ(seen.size(), 3u);
    // When the down arrow is reported the vertical sum is already 0, while all 20 across are still
    // there; they make the right arrow without further motion.
    EXPECT_EQ(seen[1].motionX, 20);
    EXPECT_EQ(seen[1].motionY, 0);
    EXPECT_EQ(seen[2].motionX, 0);
}

TEST_F(InputTest, ARemainderBelowTheThresholdCarriesIntoTheNextDrag) {
    ScriptedHost& h = startReading(EventMouse);
    h.press(pc::ButtonLeft);
    // 6 down fires and drops the 1 beyond the threshold. The 4 down and 7 across that follow are
    // both too small to fire, and the release leaves them in place.
    h.moveBy(0, 6);
    h.moveBy(0, 4);
    h.moveBy(7, 0);
    h.release(pc::ButtonLeft);
    EXPECT_EQ(hex(run()), hex({KeyLeftPress, KeyDown, KeyLeftRelease}));
    EXPECT_EQ(state.motionY, 4);
    EXPECT_EQ(state.motionX, 7);
    h.press(pc::ButtonLeft);
    // 4 + 1 reaches 5 and then 7 + 3 reaches 10, so both arrows fire on motion that would be too
    // small by itself.
    h.moveBy(0, 1);
    h.moveBy(3, 0);
    // The list starts with the first drag's three codes, since run() returns everything reported
    // so far.
    EXPECT_EQ(hex(run()), hex({KeyLeftPress, KeyDown, KeyLeftRelease, KeyLeftPress, KeyDown, KeyRight}));
}

TEST_F(InputTest, MotionWithoutAButtonMakesNoArrows) {
    ScriptedHost& h = startReading(EventMouse);
    h.moveBy(40, 40);
    // The mask asks only for the mouse, so this key gives no code either.
    h.key(0x1E61);
    EXPECT_EQ(hex(run()), "");
    EXPECT_EQ(state.motionX, 0);
    EXPECT_EQ(state.motionY, 0);
}

TEST_F(InputTest, AKeyDuringADragLatchesTheArrowsUntilAllButtonsAreUp) {
    ScriptedHost& h = startReading(EventKeyboard | EventMouse);
    h.press(pc::ButtonLeft);
    h.moveBy(0, 6);
    // Taking this key with the left button down sets the latch. From here the 10 down, the 30
    // across and the second 10 down give no arrows, though each passes its threshold.
    h.key(0x1E61);
    h.moveBy(0, 10);
    h.moveBy(30, 0);
    h.press(pc::ButtonRight);
    h.moveBy(0, 10);
    h.release(pc::ButtonRight);
    // The last button goes up and clears the latch, so the next press and 6 down give an arrow
    // again.
    h.release(pc::ButtonLeft);
    h.press(pc::ButtonLeft);
    h.moveBy(0, 6);
    EXPECT_EQ(hex(run()),
              hex({KeyLeftPress, KeyDown, 0x1E61, KeyRightPress, 0xFFF2, KeyLeftRelease, KeyLeftPress, KeyDown}));
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[2].buttonLatch, pc::ButtonLeft);
    EXPECT_EQ(seen[4].buttonLatch, pc::ButtonLeft);  // a change that leaves a button down keeps it
    EXPECT_EQ(seen[5].buttonLatch, 0);
}

TEST_F(InputTest, AKeyTakenWithNoButtonDownClearsTheLatch) {
    ScriptedHost& h = startReading(EventKeyboard | EventMouse);
    // The latch is set by hand, as if left over from an earlier drag. If the key did not clear it,
    // the drag below would give no KeyDown.
    state.buttonLatch = pc::ButtonLeft;
    h.key(0x1E61);
    h.press(pc::ButtonLeft);
    h.moveBy(0, 6);
    EXPECT_EQ(hex(run()), hex({0x1E61, KeyLeftPress, KeyDown}));
}

// The PC hands the program one change at a time and holds the rest back until it polls again,
// so a button change right behind a key is reported by the next call, as a quick PC sees it.
TEST_F(InputTest, AKeyAndAButtonChangeInOneBurstAreBothReportedInOrder) {
    ScriptedHost& h = startReading(EventKeyboard | EventMouse);
    h.key(0x1E61);
    h.press(pc::ButtonLeft);
    h.key(0x3062);
    h.release(pc::ButtonLeft);
    EXPECT_EQ(hex(run()), hex({0x1E61, KeyLeftPress, 0x3062, KeyLeftRelease}));
}

TEST_F(InputTest, AShiftChangeAndAButtonChangeInOneBurstAreBothReportedInOrder) {
    ScriptedHost& h = startReading(EventKeyboard | EventShiftState | EventMouse);
    h.shiftDown(Side::Right);
    h.press(pc::ButtonRight);
    h.release(pc::ButtonRight);
    h.shiftUp(Side::Right);
    EXPECT_EQ(hex(run()), hex({0xFF01, KeyRightPress, KeyRightRelease, 0x0001}));
}

TEST_F(InputTest, AShiftReleasedRightAfterAKeyIsStillHeldWhileTheKeyIsHandled) {
    // Shift changes are not in the mask and give no codes; they show only in the flags stored with
    // each event.
    ScriptedHost& h = startReading(EventKeyboard | EventMouse);
    h.shiftDown(Side::Left);
    h.key(KeyUp);
    h.shiftUp(Side::Left);
    h.key(KeyDown);
    EXPECT_EQ(hex(run()), hex({KeyUp, KeyDown}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].shiftFlags, FlagLeftShift);
    EXPECT_EQ(seen[1].shiftFlags, 0);
}

TEST_F(InputTest, AButtonPressedWhileTheProgramIsBusyIsNotReportedAsAPress) {
    makeHost();
    mouseInit(43, 3);
    // The handler of the first key reads a key of its own, as the file dialogs do; the button
    // goes down meanwhile, so the next call starts with it held.
    readEvents(EventKeyboard | EventMouse, [](KeyCode code) {
        if (code == 0x1E61) biosReadKey();
    });
    // The first key is reported, and its handler then reads 0x3062 itself, passing the button
    // press on the way. So neither that key nor KeyLeftPress is in the list, but the button counts
    // as held: 6 down gives an arrow and the release is reported.
    host().key(0x1E61);
    host().press(pc::ButtonLeft);
    host().key(0x3062);
    host().moveBy(0, 6);
    host().release(pc::ButtonLeft);
    EXPECT_EQ(hex(run()), hex({0x1E61, KeyDown, KeyLeftRelease}));
}

TEST_F(InputTest, MotionMadeBetweenTwoCallsIsDiscarded) {
    makeHost();
    mouseInit(43, 3);
    readEvents(EventKeyboard | EventMouse, [](KeyCode code) {
        if (code == 0x1E61) biosReadKey();
    });
    host().press(pc::ButtonLeft);
    host().key(0x1E61);
    host().moveBy(0, 4);
    host().key(0x3062);
    host().moveBy(0, 4);
    // The two motions of 4 would pass the threshold of 5 if they were added up, yet no arrow comes
    // and the sum ends at 0. The handler has taken 0x3062, so that is missing too.
    EXPECT_EQ(hex(run()), hex({KeyLeftPress, 0x1E61}));
    EXPECT_EQ(state.motionY, 0);
}

TEST_F(InputTest, ThePointerIsHiddenByKeysAndButtonsAndShownAgainByMotion) {
    ScriptedHost& h = startReading(EventKeyboard | EventShiftState | EventMouse);
    pc::Machine& m = h.machine();
    EXPECT_FALSE(m.pointerShown());  // the reset leaves it hidden
    h.moveBy(8, 0);
    run();
    EXPECT_TRUE(m.pointerShown());
    h.key(0x1E61);
    run();
    // Motion without a button gave no event, so the key is the first one seen.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].pointerShown);
    h.moveBy(8, 0);
    h.shiftDown(Side::Left);
    run();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].pointerShown);  // a shift-state event does not hide it
    h.press(pc::ButtonLeft);
    // 16 down is past the threshold, so the drag gives an arrow between press and release; that is
    // seen[3].
    h.moveBy(0, 16);
    h.release(pc::ButtonLeft);
    run();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen[2].pointerShown);
    EXPECT_FALSE(seen[3].pointerShown);  // no show while a button is held
    EXPECT_FALSE(seen[4].pointerShown);
    // Hidden twice (press, release): it takes two polls with motion to come back.
    h.moveBy(1, 0);
    run();
    EXPECT_FALSE(m.pointerShown());
    h.moveBy(1, 0);
    run();
    EXPECT_TRUE(m.pointerShown());
}

TEST_F(InputTest, ThePointersCellIsPublishedWithEveryEvent) {
    ScriptedHost& h = startReading(EventKeyboard | EventMouse);
    h.moveTo(10, 5);
    h.key(0x1E61);
    // The moves give no events of their own; the key and the press each carry the cell the pointer
    // had reached by then. This one is the last cell of the screen.
    h.moveTo(79, 24);
    h.press(pc::ButtonLeft);
    run();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mouseCol, 10);
    EXPECT_EQ(seen[0].mouseRow, 5);
    EXPECT_EQ(seen[1].mouseCol, 79);
    EXPECT_EQ(seen[1].mouseRow, 24);
}

TEST_F(InputTest, MotionAfterPlaceMouseStartsFromTheCursorsCell) {
    ScriptedHost& h = makeHost();
    mouseInit(43, 3);
    setCursor(50, 7);
    placeMouse();
    EXPECT_EQ(state.mouseCol, 50);
    EXPECT_EQ(state.mouseRow, 7);
    // Placing the pointer turns the cell into coordinates of 8 to a cell: 50 * 8 = 400 and 7 * 8 =
    // 56.
    EXPECT_EQ(h.machine().pointerX(), 400);
    EXPECT_EQ(h.machine().pointerY(), 56);
    EXPECT_FALSE(h.machine().pointerShown());
    readEvents(EventKeyboard | EventMouse);
    // One cell right is 8 mickeys and one cell down is 16, so the pointer goes from 50, 7 to 51,
    // 8.
    h.moveBy(8, 16);
    h.key(0x1E61);
    run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mouseCol, 51);
    EXPECT_EQ(seen[0].mouseRow, 8);
}

TEST_F(InputTest, WithoutAMouseDriverOnlyTheKeyboardAndTheFlagsCount) {
    scripted::Options noMouse;
    noMouse.mouse = false;
    ScriptedHost& h = makeHost(noMouse);
    mouseInit(43, 3);
    EXPECT_EQ(state.mousePresent, 0);
    // Both calls must be harmless without a driver and leave the cell as it was.
    placeMouse();
    hideMouse();
    // Column and row at -1 each add up to -2, which stands for no pointer cell.
    EXPECT_EQ(state.mouseCol + state.mouseRow, -2);
    readEvents(EventKeyboard | EventShiftState | EventMouse);
    h.moveTo(10, 10);
    h.press(pc::ButtonLeft);
    h.moveBy(0, 20);
    h.key(0x1E61);
    h.release(pc::ButtonLeft);
    h.shiftDown(Side::Right);
    h.key(0x3062);
    // The mask asks for the mouse, but its press, motion and release are absent; the two keys and
    // the Shift change come through in order.
    EXPECT_EQ(hex(run()), hex({0x1E61, 0xFF01, 0x3062}));
    for (const auto& event : seen) EXPECT_EQ(event.mouseCol + event.mouseRow, -2);
    EXPECT_EQ(state.buttonLatch, 0);
}

TEST_F(InputTest, MouseInitTakesTheGivenCellOnlyWhenADriverAnswers) {
    makeHost();
    mouseInit(43, 3);
    EXPECT_EQ(state.mousePresent, 1);
    EXPECT_EQ(state.mouseCol, 43);
    EXPECT_EQ(state.mouseRow, 3);
    EXPECT_FALSE(host().machine().pointerShown());
    // The pointer is already hidden after mouseInit, so it is shown first; otherwise the check
    // after hideMouse would prove nothing.
    host().machine().mouseShow();
    hideMouse();
    EXPECT_FALSE(host().machine().pointerShown());
}

TEST_F(InputTest, AMaskWithNoSourceReturnsAtOnce) {
    makeHost();
    // Called directly and not through run(): with no source to wait for, the reader must return 0
    // rather than poll for ever.
    EXPECT_EQ(readEvent(0), 0);
}

}  // namespace
