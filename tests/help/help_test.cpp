// The help screen over each place the editor reads events, left by each kind of input: the
// screen, the cursor, the pointer and the editor's state come back as they were, and the input
// that ended the help does nothing else. While it is up, the page a host is given (to keep
// after a hangup, to export) is still the page under it.
#include <array>
#include <functional>
#include <string>

#include "editor/run.h"
#include "support/editor_fixture.h"

namespace {

using testing_support::Bytes;
using testing_support::EditorTest;
using testing_support::makePage;
using testing_support::setPageCell;
using HelpTest = EditorTest;

// Everything the help must leave as it found it.
struct Seen {
    std::array<Cell, 80 * 25> cells;
    int cursorColumn, cursorRow;
    int16_t pointerX, pointerY, mouseCol, mouseRow;
    uint16_t modifiedCount;
    Pane focus;
    int16_t blockLeft, blockTop, blockRight, blockBottom;
    bool blockShown;
    bool operator==(const Seen&) const = default;
};

std::array<uint8_t, EditorPageBytes> pageGiven() {
    std::array<uint8_t, EditorPageBytes> page;
    editorPage(*reinterpret_cast<uint8_t(*)[EditorPageBytes]>(page.data()));
    return page;
}

Seen seen(scripted::ScriptedHost& h) {
    Seen s{};
    for (int i = 0; i < 80 * 25; ++i) s.cells[i] = h.cell(i % 80, i / 80);
    s.cursorColumn = h.cursorColumn();
    s.cursorRow = h.cursorRow();
    s.pointerX = h.machine().pointerX();
    s.pointerY = h.machine().pointerY();
    s.mouseCol = state.mouseCol;
    s.mouseRow = state.mouseRow;
    s.modifiedCount = state.modifiedCount;
    s.focus = focusPane;
    s.blockLeft = state.blockLeft;
    s.blockTop = state.blockTop;
    s.blockRight = state.blockRight;
    s.blockBottom = state.blockBottom;
    s.blockShown = state.blockShown;
    return s;
}

TEST_F(HelpTest, AnyKeyOrClickGivesBackExactlyWhatWasThereAndDoesNothingElse) {
    struct Place {
        const char* name;
        std::function<void(scripted::ScriptedHost&)> reach;
    };
    const Place places[] = {
        {"the edit area, after a change", [](scripted::ScriptedHost& h) { h.text("ab"); }},
        {"the attribute palette", [](scripted::ScriptedHost& h) { h.key(KeyGreyMinus); }},
        {"the character palette", [](scripted::ScriptedHost& h) { h.key(KeyGreyPlus); }},
        {"block mode by keys",
         [](scripted::ScriptedHost& h) {
             h.key(KeyCtrlB);
             h.key(KeyRight);
             h.key(KeyDown);
         }},
    };
    struct Ending {
        const char* name;
        std::function<void(scripted::ScriptedHost&)> leave;
    };
    const Ending endings[] = {
        {"a glyph key", [](scripted::ScriptedHost& h) { h.text("z"); }},
        {"Esc", [](scripted::ScriptedHost& h) { h.key(KeyEsc); }},
        {"F1 again", [](scripted::ScriptedHost& h) { h.key(KeyF1); }},
        {"a click in the edit area",
         [](scripted::ScriptedHost& h) {
             h.moveTo(60, 12);
             h.press(pc::ButtonLeft);
             h.release(pc::ButtonLeft);
         }},
        {"a right-button drag",
         [](scripted::ScriptedHost& h) {
             h.moveTo(50, 8);
             h.press(pc::ButtonRight);
             h.moveTo(56, 11);
             h.release(pc::ButtonRight);
         }},
    };
    Bytes page = makePage('x', 0x17);
    setPageCell(page, 44, 4, 0xDB, 0x9C);  // a blinking cell comes back blinking
    for (const Place& place : places) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(place.name) + ", left by " + ending.name);
            auto& h = startOn(page);
            h.moveTo(47, 6);
            h.key(KeyRight);  // the pointer hidden again by a key, as F1 finds it
            place.reach(h);
            h.run();
            const Seen before = seen(h);
            const auto pageBefore = pageGiven();

            keys({KeyF1});
            EXPECT_EQ(row(0, 0, 45), "Pelko Title Page Editor  v2.0: keys and mouse");
            EXPECT_NE(seen(h), before);
            EXPECT_TRUE(pageGiven() == pageBefore) << "the page given while the help is up";
            ending.leave(h);
            h.run();
            EXPECT_FALSE(h.ended());
            EXPECT_TRUE(seen(h) == before) << row(0) << "\n" << row(24);
            EXPECT_FALSE(h.machine().pointerShown());
        }
    }
}

// A press on no target holds the cursor still until its left release; a release that comes
// while the help is up still ends that hold, though the help takes it.
TEST_F(HelpTest, ALeftReleaseWhileItIsUpStillEndsAHold) {
    auto& h = startOn(makePage('x', 0x17));
    h.moveTo(40, 22);
    h.press(pc::ButtonLeft);
    h.run();
    keys({KeyF1});
    h.release(pc::ButtonLeft);
    h.run();
    keys({KeyEsc, KeyRight});
    EXPECT_EQ(h.cursorColumn(), 44) << "the arrow moved the cursor";
}

TEST_F(HelpTest, TheLoopThatShowedItGoesOnWhereItWas) {
    startOn(makePage('x', 0x17));
    keys({KeyCtrlB, KeyRight, KeyDown, KeyF1, KeyEsc});
    type("y");  // still in block mode: the block is filled
    for (int r = 3; r <= 4; ++r) {
        EXPECT_EQ(row(r, 43, 3), "yyx") << r;
    }
    keys({KeyF1});
    type("q");  // the help takes the q; the next key is typed
    type("w");
    EXPECT_EQ(row(3, 43, 3), "wyx");
    EXPECT_EQ(state.modifiedCount, 2);
}

}  // namespace
