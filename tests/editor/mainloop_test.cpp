// The event loop: leaving, the corner click, loading another page (F7), saving (F8) and the
// start without a usable name; then the layout it draws.
#include <memory>
#include <string>
#include <vector>

#include "editor/run.h"
#include "pc/dosfiles.h"
#include "support/editor_fixture.h"
#include "support/layout_checks.h"
#include "support/message_log.h"

namespace {

using testing_support::Bytes;
using testing_support::Cells;
using testing_support::editArea;
using testing_support::editCell;
using testing_support::EditorTest;
using MainLoopTest = EditorTest;
using testing_support::expectErrorBeeps;
using testing_support::expectStatusText;
using testing_support::lineRow;
using testing_support::makePage;
using testing_support::MessageLog;
using testing_support::pageCells;
using testing_support::rowCells;
using testing_support::statusRow;

// Both prompts are 20 characters long, which is why the tests look for the hardware cursor at
// column 20 of row 24 while either one waits for input.
const Cells question = lineRow("save changes? <Y/N>:", 7);
const Cells namePrompt = lineRow("Enter Corvanet name:", 7);

// The save question waits, its cursor after it, and one tone of divisor 300 sounded for `ticks`.
void expectQuestionAfterOneBeep(scripted::ScriptedHost& h, uint32_t ticks) {
    // The tone check covers the whole tone list, so callers must clear the tones before the key
    // under test or earlier sounds would break the count.
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), question);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    // ASSERT rather than EXPECT, because the next two lines index the first tone and must not run
    // on an empty list. It returns from this helper only; the calling test carries on.
    ASSERT_EQ(h.tones().size(), 1u);
    // The division is an integer one: 1193182 / 300 gives 3977 Hz, the timer clock divided by the
    // divisor with the fraction dropped.
    EXPECT_EQ(h.tones()[0].hertz, 1193182u / 300);
    EXPECT_EQ(h.tones()[0].ticks(), ticks);
}

// A cell holds the attribute in its high byte and the glyph in its low byte, so 0x0720 is a space
// in attribute 7. Leaving the editor must blank all 25 rows, home the cursor and hide the pointer.
void expectBlankScreen(scripted::ScriptedHost& h) {
    for (int r = 0; r < 25; ++r) EXPECT_EQ(rowCells(h, r), Cells(80, 0x0720)) << "row " << r;
    EXPECT_EQ(h.cursorColumn(), 0);
    EXPECT_EQ(h.cursorRow(), 0);
    EXPECT_FALSE(h.machine().pointerShown());
}

TEST_F(MainLoopTest, EscWithoutChangesEndsAtOnceWithABlankScreen) {
    auto& h = startOn(makePage('x', 0x1E));
    // Tones from the start-up are dropped here, so an empty list after Esc means that Esc itself
    // made no sound.
    h.clearTones();
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    EXPECT_TRUE(h.tones().empty()) << "no question, no beep";
    expectBlankScreen(h);
}

// One edited cell is enough to make Esc ask. A second Esc cancels the question: the status line
// replaces it, the cursor returns to the edit position (43, 3) and the change is still counted as
// unsaved.
TEST_F(MainLoopTest, EscWithChangesAsksAndEscAtTheQuestionGoesBackToEditing) {
    auto& h = startOn(makePage('x', 0x1E));
    editCell(h, 50, 10, 0x4F41);
    h.clearTones();
    keys({KeyEsc});
    // The beep that opens the question lasts 2 ticks; the beep for a key that is no answer lasts
    // 1, as the test of ignored keys expects.
    expectQuestionAfterOneBeep(h, 2);
    keys({KeyEsc});
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_EQ(h.cell(50, 10), 0x4F41);
}

// Esc (leaving) and F7 (another page) over unsaved changes first ask whether to save; each answer,
// and what the key then goes on to do or not.
TEST_F(MainLoopTest, TheSaveQuestionOverChanges) {
    // WriteFails makes the save fail while writing; FileGone deletes the page's file after it was
    // loaded, so the save has nothing to open.
    enum Fault { NoFault, WriteFails, FileGone };
    struct Case {
        const char* name;
        KeyCode key;
        const char* answer;  // "" for Esc
        Fault fault;
        // True when the file must hold the edited page afterwards. A Y answer does not guarantee
        // that, since a fault can stop the save, and then the key must not go on to its work
        // either.
        bool written;
        bool goesOn;            // the key does its work: Esc ends, F7 asks for a name
        const char* nameTyped;  // F7 going on: the name given, "" for Esc at the prompt
        const char* message;
    };
    const Case cases[] = {
        {"Esc, Y", KeyEsc, "Y", NoFault, true, true, nullptr, nullptr},
        {"Esc, y", KeyEsc, "y", NoFault, true, true, nullptr, nullptr},
        {"Esc, Y, the write failed", KeyEsc, "Y", WriteFails, false, false, nullptr,
         "Error: File write error"},
        {"Esc, Esc", KeyEsc, "", NoFault, false, false, nullptr, nullptr},
        {"Esc, n", KeyEsc, "n", NoFault, false, true, nullptr, nullptr},
        {"Esc, N", KeyEsc, "N", NoFault, false, true, nullptr, nullptr},
        {"F7, n, another page", KeyF7, "n", NoFault, false, true, "other\r", nullptr},
        {"F7, n, Esc at the prompt", KeyF7, "n", NoFault, false, true, "", nullptr},
        {"F7, y, another page", KeyF7, "y", NoFault, true, true, "other\r", nullptr},
        {"F7, Esc", KeyF7, "", NoFault, false, false, nullptr, nullptr},
        {"F7, Y, the file gone", KeyF7, "Y", FileGone, false, false, nullptr, "Error: File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra 300 bytes lie behind the page image, so the test can see that a save leaves
        // whatever follows the image in the file as it was.
        Bytes page = makePage('x', 0x1E, 300);
        auto& h = startOn(page);
        // The other page differs from the first in both glyph and attribute, so a load that
        // changed only half of each cell would show.
        Bytes other = makePage('o', 0x2F);
        writeFile("other.nfo", other);
        editCell(h, 43, 3, 0x4F41);
        // The edited screen is captured before the key is pressed. It serves both as the image
        // expected in the file after a save and as the picture that must survive a cancelled or
        // failed one.
        Cells edited = editArea(h);
        // The faults are set up after the page has been loaded and edited, so the start-up is not
        // disturbed and only the save runs into them.
        if (c.fault == WriteFails) h.machine().dosFiles().injectFault({pc::DosCall::Write, 0, 100});
        if (c.fault == FileGone) std::filesystem::remove(path("title.nfo"));
        // The log has to be attached before the key and its answer, or the error message of a
        // failed save would go unrecorded.
        MessageLog log(h);
        h.clearTones();
        keys({c.key});
        // The rest of the case assumes that the question is up. Without it the answer would be
        // taken as a key for the editor and the later failures would mislead.
        ASSERT_EQ(rowCells(h, 24), question);
        if (*c.answer == '\0') {
            keys({KeyEsc});
        } else {
            type(c.answer);
        }
        EXPECT_EQ(log.messages(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (c.message) expectErrorBeeps(h.tones(), 1);  // after the question's own beep
        if (c.fault == FileGone) {
            // Saving must not create the file anew: with the file gone the save reports the error
            // and leaves no title.nfo behind.
            EXPECT_FALSE(std::filesystem::exists(path("title.nfo")));
        } else {
            Bytes file = readFile("title.nfo");
            ASSERT_EQ(file.size(), page.size());
            // Everything from PageImageSize on must be the same as before, even after a failed
            // write.
            EXPECT_TRUE(std::equal(page.begin() + PageImageSize, page.end(), file.begin() + PageImageSize));
            // After a failed write neither branch applies: the image part of the file is left
            // unchecked, and only its size and the bytes behind the image are held to the
            // original.
            if (c.written) {
                EXPECT_EQ(pageCells(file), edited);
            } else if (c.fault == NoFault) {
                EXPECT_EQ(file, page);
            }
        }
        // The editor has ended in these cases, so the checks below, which need it running, are
        // skipped.
        if (c.goesOn && c.key == KeyEsc) {
            EXPECT_TRUE(h.ended());
            expectBlankScreen(h);
            continue;
        }
        EXPECT_FALSE(h.ended());
        bool loaded = false;
        // Only F7 gets here with goesOn set. The name prompt must appear after both y and n, since
        // either answer settles what happens to the changes.
        if (c.goesOn) {
            EXPECT_EQ(rowCells(h, 24), namePrompt);
            if (*c.nameTyped == '\0') {
                keys({KeyEsc});
            } else {
                type(c.nameTyped);
                loaded = true;
            }
        }
        if (loaded) {
            EXPECT_EQ(editArea(h), pageCells(other));
            EXPECT_EQ(state.modifiedCount, 0) << "the page is what its file holds";
            expectStatusText(h, "other", 1, 1, false);
            // With the new page loaded and the change count at 0, a single Esc must end the editor
            // without asking again.
            keys({KeyEsc});
            EXPECT_TRUE(h.ended()) << "nothing left to save";
            continue;
        }
        // The page, its name and its changes stay; the key asks again.
        EXPECT_EQ(editArea(h), edited);
        // The F7 prompt clears the name while it waits, so after Esc at the prompt this shows that
        // the old name was put back.
        EXPECT_STREQ(state.fileName, "title");
        EXPECT_EQ(state.modifiedCount, c.written ? 0 : 1);
        EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, !c.written));
        if (!c.written) {
            // Pressing the same key again must bring the question back, which shows that the
            // editor itself still regards the page as changed and not just the counter.
            keys({c.key});
            EXPECT_EQ(rowCells(h, 24), question);
        }
    }
}

// At the save question only Y, y, N, n and Esc answer; any other key is a beep, and the question
// stays until a real answer comes, on each of the three ways to it.
TEST_F(MainLoopTest, TheSaveQuestionIgnoresKeysThatAreNoAnswer) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // A key code carries the scan code in the high byte and the character in the low byte: 0x1071
    // is scan code 0x10 with 'q' (0x71), and F1 has 0 as its character.
    const std::vector<KeyCode> noAnswers = {KeyEnter, 0x1071 /* q */, 0x3920 /* space */, 0x3B00 /* F1 */,
                                            KeyBackspace};
    for (Case c : {Case{"Esc", KeyEsc}, Case{"F7", KeyF7}, Case{"F8", KeyF8}}) {
        SCOPED_TRACE(c.name);
        Bytes page = makePage('x', 0x1E);
        auto& h = startOn(page);
        writeFile("other.nfo", makePage('o', 0x2F));
        editCell(h, 50, 10, 0x4F41);
        keys({c.key});
        // The tones are cleared before each key, so the helper counts that key's beep alone. It
        // also checks the cursor at column 20, which shows that the key was not echoed after the
        // question.
        for (KeyCode key : noAnswers) {
            SCOPED_TRACE(testing::Message() << std::hex << key);
            h.clearTones();
            keys({key});
            expectQuestionAfterOneBeep(h, 1);
        }
        EXPECT_EQ(h.cell(50, 10), 0x4F41);
        EXPECT_EQ(readFile("title.nfo"), page);
        // The same answer ends differently by key: after Esc the editor ends, after F7 it asks for
        // a name, and after F8 it stays with the page and its change.
        type("n");
        EXPECT_EQ(readFile("title.nfo"), page) << "no means nothing written";
        if (c.key == KeyEsc) {
            EXPECT_TRUE(h.ended());
        } else if (c.key == KeyF7) {
            EXPECT_EQ(rowCells(h, 24), namePrompt) << "no goes on to the other page";
        } else {
            EXPECT_FALSE(h.ended());
            EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
        }
    }
}

// The letter takes the current attribute 2 and not the 0x1E of the cell it replaces, giving
// 0x0261, and moves the cursor on to column 2.
TEST_F(MainLoopTest, ATypedGlyphIsShownModifiedAndSavedOnLeaving) {
    Bytes page = makePage('x', 0x1E, 64);
    auto& h = startOn(page);
    type("a");
    EXPECT_EQ(h.cell(43, 3), 0x0261) << "typed in the current attribute";
    expectStatusText(h, "title", 1, 2, true);
    keys({KeyEsc});
    EXPECT_EQ(rowCells(h, 24), question);
    type("y");
    EXPECT_TRUE(h.ended());
    Bytes file = readFile("title.nfo");
    // The file stores each cell as glyph then attribute, starting with cell (43, 3), so the typed
    // letter changes bytes 0 and 1. Comparing whole files also covers the 64 bytes behind the
    // image.
    Bytes expected = page;
    expected[0] = 'a';
    expected[1] = 0x02;
    EXPECT_EQ(file, expected);
}

// Moving from the edit area to the attribute palette does not move the hardware cursor by itself,
// so F7 followed by Esc has to place it. Both expected positions lie inside the frames of their
// palettes.
TEST_F(MainLoopTest, F7InAPalettePutsTheCursorOnThatPalettesCursor) {
    struct Case {
        KeyCode focusKey;
        int col, row;  // the palette's cursor after the start-up
    };
    for (Case c : {Case{KeyGreyMinus, 24, 3}, Case{KeyGreyPlus, 1, 5}}) {
        auto& h = startOn(makePage());
        keys({c.focusKey, KeyF7, KeyEsc});
        EXPECT_EQ(h.cursorColumn(), c.col);
        EXPECT_EQ(h.cursorRow(), c.row);
    }
}

// With a mouse driver, cell (0, 0) shows the glyph 0xFE. That one cell is the target; the space
// beside it, at column 1, is not.
TEST_F(MainLoopTest, ALeftPressOnTheCornerCellLeavesLikeEsc) {
    auto& h = startOn(makePage());
    click(1, 0);
    EXPECT_FALSE(h.ended()) << "column 1 of row 0 is no way out";
    click(0, 0);
    EXPECT_TRUE(h.ended());
    expectBlankScreen(h);
}

// The corner click follows the same path as Esc over changes: it asks first, and n ends the editor
// with the file untouched.
TEST_F(MainLoopTest, TheCornerClickOverChangesAsksTheQuestion) {
    auto& h = startOn(makePage());
    editCell(h, 43, 3, 0x4F41);
    click(0, 0);
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), question);
    type("n");
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(readFile("title.nfo"), makePage());
}

// N after F8 drops neither the change nor its count, so the status line still shows the page as
// modified. The hardware cursor is left behind at (20, 24), which the focus test further down uses
// to see who moves it.
TEST_F(MainLoopTest, F8AnsweredNKeepsTheEditorRunningAndSavesNothing) {
    Bytes page = makePage('x', 0x1E, 50);
    auto& h = startOn(page);
    editCell(h, 43, 3, 0x4F41);
    keys({KeyF8});
    EXPECT_EQ(rowCells(h, 24), question);
    type("N");
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(readFile("title.nfo"), page);
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
    EXPECT_EQ(h.cursorColumn(), 20) << "the cursor stays after the question";
    EXPECT_EQ(h.cursorRow(), 24);
}

TEST_F(MainLoopTest, F8AnsweredYWritesTheEditArea) {
    Bytes page = makePage('x', 0x1E, 50);
    auto& h = startOn(page);
    // The changed cell is the bottom right one of the edit area, so a save that stopped short of
    // the last cell would be noticed.
    editCell(h, 76, 20, 0x4F41);
    // The cursor is set directly in the state, away from its start, to see that a save neither
    // moves nor resets it. The status line counts from 1 at (43, 3), so column 60 shows as 60 - 42
    // = 18 and row 12 as 12 - 2 = 10.
    state.editCol = 60;
    state.editRow = 12;
    keys({KeyF8});
    type("y");
    Bytes file = readFile("title.nfo");
    ASSERT_EQ(file.size(), page.size());
    EXPECT_EQ(pageCells(file), editArea(h));
    EXPECT_TRUE(std::equal(page.begin() + PageImageSize, page.end(), file.begin() + PageImageSize));
    EXPECT_EQ(state.modifiedCount, 0);
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 10, 18, false));
    // After a save the hardware cursor goes back to the edit position, unlike after the answer n.
    EXPECT_EQ(h.cursorColumn(), 60);
    EXPECT_EQ(h.cursorRow(), 12);
    EXPECT_FALSE(h.ended());
}

// Work a host kept (the web page, across a reload) comes back as the page was edited, glyph 0
// included, as one unsaved change that F9 takes back; never over a marked block.
TEST_F(MainLoopTest, APageAHostKeptIsTakenCellForCellAsOneChange) {
    Bytes file = makePage('x', 0x1E);
    auto& h = startOn(file);
    Bytes kept = makePage('k', 0x4F);
    // Glyph 0 in the first cell checks that the page is taken as cells and not as text, where a
    // zero could end or skip something.
    kept[0] = 0;
    // The copy takes all of the kept page, so that page must not be larger than EditorPageBytes.
    uint8_t page[EditorPageBytes];
    std::copy(kept.begin(), kept.end(), page);
    // Ctrl-B marks a block, and while it is marked the page is refused. Esc then ends the marking
    // instead of the editor, and the same call succeeds.
    keys({KeyCtrlB});
    EXPECT_FALSE(editorTakePage(page)) << "a block is marked";
    keys({KeyEsc});
    ASSERT_TRUE(editorTakePage(page));
    EXPECT_EQ(editArea(h), pageCells(kept));
    EXPECT_TRUE(editorModified());
    // One F9 must restore the whole loaded page, so the page taken over counts as a single step
    // and not as one per cell.
    keys({KeyF9});
    EXPECT_EQ(editArea(h), pageCells(file));
}

TEST_F(MainLoopTest, GlobalKeysNeverMoveTheFocus) {
    for (Pane pane : {PaneAttributes, PaneCharacters}) {
        SCOPED_TRACE(testing::Message() << "pane " << pane);
        auto& h = startOn(makePage());
        // From the edit area either palette is one key away: grey minus goes left to the
        // attributes, grey plus wraps around to the characters.
        keys({pane == PaneAttributes ? KeyGreyMinus : KeyGreyPlus});
        ASSERT_EQ(focusPane, pane);
        keys({KeyF3, KeyF4});
        EXPECT_EQ(focusPane, pane);
        keys({KeyF8});
        type("n");
        keys({KeyF7, KeyEsc});
        EXPECT_EQ(focusPane, pane);
        EXPECT_FALSE(h.ended());
    }
}

TEST_F(MainLoopTest, F7ThenEscKeepsNamePageAndCursors) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    writeFile("other.nfo", makePage('o', 0x2F));
    keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight,
          KeyRight});
    // The start is (43, 3); seven steps right and four down give (50, 7), which the status line
    // shows as row 5, column 8.
    ASSERT_EQ(state.editCol, 50);
    ASSERT_EQ(state.editRow, 7);
    // The palette cursors are copied before F7, because the dialog must leave them alone as well
    // as the edit cursor.
    const int16_t paletteCursors[] = {state.attrCol, state.attrRow, state.charCol, state.charRow};
    Cells before = editArea(h);
    keys({KeyF7});
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    EXPECT_EQ(state.fileName[0], '\0') << "the dialog asks with an empty name";
    type("other-name-typed-in-part");  // reaches past the status line's first field
    keys({KeyEsc});
    EXPECT_STREQ(state.fileName, "title");
    // The whole buffer is compared, not just the string: 5 letters and 35 zeros make 40 bytes. The
    // 24 characters typed at the prompt would otherwise leave remains behind the terminator that a
    // string comparison cannot see.
    EXPECT_EQ(std::string(state.fileName, state.fileName + FileNameSize),
              std::string("title") + std::string(35, '\0'));
    EXPECT_EQ(editArea(h), before);
    EXPECT_EQ(state.editCol, 50);
    EXPECT_EQ(state.editRow, 7);
    const int16_t paletteCursorsAfter[] = {state.attrCol, state.attrRow, state.charCol, state.charRow};
    EXPECT_TRUE(std::equal(std::begin(paletteCursors), std::end(paletteCursors), paletteCursorsAfter));
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 5, 8, false));
    EXPECT_EQ(h.cursorColumn(), 50);
    EXPECT_EQ(h.cursorRow(), 7);
    EXPECT_FALSE(h.ended());
}

TEST_F(MainLoopTest, F7WithANewNameLoadsThatPage) {
    auto& h = startOn(makePage('x', 0x1E));
    Bytes other = makePage('o', 0x2F, 10);
    writeFile("other.nfo", other);
    keys({KeyF7});
    type("other\r");
    EXPECT_EQ(editArea(h), pageCells(other));
    EXPECT_STREQ(state.fileName, "other");
    EXPECT_EQ(rowCells(h, 24), statusRow("other", 1, 1, false));
    EXPECT_EQ(state.modifiedCount, 0);
    // A save now goes to the new file only.
    editCell(h, 43, 3, 0x4F41);
    keys({KeyF8});
    type("y");
    EXPECT_EQ(readFile("title.nfo"), makePage('x', 0x1E));
    // The edited cell 0x4F41 has the glyph 0x41, 'A', and glyphs come first in the file, so byte 0
    // shows that the save followed the new name.
    EXPECT_EQ(readFile("other.nfo")[0], 'A');
}

TEST_F(MainLoopTest, F7PlacesTheHardwareCursorOnTheFocusedPanesCursor) {
    for (Pane pane : {PaneEdit, PaneAttributes, PaneCharacters}) {
        for (bool load : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pane " << pane << (load ? " loading" : " Esc"));
            auto& h = startOn(makePage());
            writeFile("other.nfo", makePage('o', 0x2F));
            if (pane == PaneAttributes) keys({KeyGreyMinus});
            if (pane == PaneCharacters) keys({KeyGreyPlus});
            // The three cursors get different positions, so that a cursor placed for the wrong
            // pane cannot pass. They are set after the focus key, which has then already done its
            // own cursor placing.
            state.editCol = 60;
            state.editRow = 15;
            state.attrCol = 30;
            state.attrRow = 7;
            state.charCol = 5;
            state.charRow = 9;
            keys({KeyF7});
            if (load) {
                type("other\r");
                EXPECT_EQ(h.cell(43, 3), 0x2F6F);
            } else {
                keys({KeyEsc});
            }
            int col = pane == PaneEdit ? 60 : pane == PaneAttributes ? 30 : 5;
            int row = pane == PaneEdit ? 15 : pane == PaneAttributes ? 7 : 9;
            EXPECT_EQ(h.cursorColumn(), col);
            EXPECT_EQ(h.cursorRow(), row);
            EXPECT_EQ(focusPane, pane) << "F7 does not move the focus";
            // Loading a page keeps the edit cursor where it was and does not send it back to the
            // first cell.
            EXPECT_EQ(state.editCol, 60);
            EXPECT_EQ(state.editRow, 15);
        }
    }
}

// Without an argument the layout is drawn first and the prompt appears over its status row. Esc
// then ends the editor, as there is no earlier page to go back to.
TEST_F(MainLoopTest, StartedWithoutANameAsksOverTheDrawnLayoutAndEscEnds) {
    auto& h = start({});
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    EXPECT_EQ(h.rowText(0, 2, 29), "Pelko Title Page Editor  v2.0");
    EXPECT_EQ(rowCells(h, 1), Cells(80, 0x07C4));
    EXPECT_EQ(rowCells(h, 23), Cells(80, 0x07C4));
    // 0x07DA is the top left corner of the edit area's frame in attribute 7, the colour of the
    // focused pane, so the edit area has the focus before any page is loaded.
    EXPECT_EQ(h.cell(42, 2), 0x07DA);
    EXPECT_EQ(h.rowText(18, 23, 14), "F8: Save      ");
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    expectBlankScreen(h);
}

TEST_F(MainLoopTest, CommandLineNames) {
    // 35 letters and the 4 characters of ".nfo" make 39, the longest name that fits. Files exist
    // for both the 39 and the 40 character name, so neither cutting the name short nor opening it
    // in full would go unnoticed.
    std::string base(35, 'a');
    writeFile(base + ".nfo", makePage('c', 0x1E));
    writeFile(base + ".nfoX", makePage('X', 0x1E));  // a name that does not fit opens nothing
    writeFile("title.nfo", makePage('t', 0x1E));
    struct Case {
        std::vector<std::string> arguments;
        char loaded;  // 0: the name is refused and the prompt follows
    };
    const Case cases[] = {
        {{base + ".nfo"}, 'c'},  // 39 characters fit
        {{base + ".nfoX"}, 0},   // 40 do not, though the first 39 name a file
        {{base + ".nfo" + std::string(30, 'X')}, 0},
        {{"title", "other"}, 't'},  // further arguments are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // The host exists only once start has begun, so the log is created in the callback.
        // Attached after start returned, it would miss the messages written during the start-up.
        std::unique_ptr<MessageLog> log;
        auto& h = start(c.arguments, {},
                        [&](scripted::ScriptedHost& host) { log = std::make_unique<MessageLog>(host); });
        if (c.loaded) {
            EXPECT_EQ(h.cell(43, 3), (0x1E << 8) | c.loaded);
            // The name is kept as given, with or without the extension: "title" stays "title"
            // although the page comes from title.nfo.
            EXPECT_EQ(std::string(state.fileName), c.arguments[0]);
            EXPECT_TRUE(log->messages().empty());
            EXPECT_TRUE(h.tones().empty());
        } else {
            EXPECT_EQ(log->messages(), std::vector<std::string>{"Error: File not found"});
            log->expectMessagesTouchOnlyRow24();
            // No question was asked here, so the list must hold the two error tones and nothing
            // else.
            ASSERT_EQ(h.tones().size(), 2u);
            expectErrorBeeps(h.tones());
            EXPECT_EQ(rowCells(h, 24), namePrompt);
            EXPECT_EQ(state.fileName[0], '\0');
            EXPECT_EQ(h.cell(43, 3), 0x0720) << "nothing loaded";
            // A refused name must leave the prompt usable: a good name typed there loads its page,
            // whose first cell is 't' (0x74) in attribute 0x1E.
            type("title\r");
            EXPECT_EQ(h.cell(43, 3), 0x1E74);
        }
        log.reset();
    }
}

}  // namespace

// The start-up screen, the status line, the pointer tests and the focus frames.
namespace layout {

namespace {

using testing_support::Cells;
using testing_support::EditorTest;
using MainLoopTest = EditorTest;
using testing_support::expectFrame;
using testing_support::expectStatusText;
using testing_support::lineRow;
using testing_support::makePage;
using testing_support::putCells;
using testing_support::rowCells;
using testing_support::statusRow;

// Each line is padded to 14 characters to fill columns 23 to 36 of its row, so the comparison also
// covers the blanks behind the shorter texts.
const char* const legendLines[6] = {"F3: Undo Block", "F4: Flash     ", "F5: Single box",
                                    "F6: Double box", "F7: File      ", "F8: Save      "};

// The cells no part of the layout draws keep the attribute-7 blanks of the start-up.
void expectUndrawnBlank(const scripted::ScriptedHost& h) {
    auto blank = [&](int c, int r) { EXPECT_EQ(h.cell(c, r), 0x0720) << "(" << c << ", " << r << ")"; };
    for (int c = 0; c < 80; ++c) blank(c, 22);
    for (int r = 2; r <= 22; ++r) {
        // These columns are the gaps between the frames, which span columns 0 to 17, 21 to 38 and
        // 42 to 77, and the margin to the right of the last one.
        for (int c : {18, 19, 20, 39, 40, 41, 78, 79}) blank(c, r);
    }
    // Inside the legend frame the text fills columns 23 to 36, which leaves columns 22 and 37
    // blank on either side.
    for (int r = 13; r <= 18; ++r) {
        blank(22, r);
        blank(37, r);
    }
}

// This describes the screen right after a start with the page "title": the edit area has the
// focus, the cursor is on its first cell and nothing is changed. With a mouse the banner begins at
// column 2, behind the corner glyph; without one it begins at column 0.
void expectLayout(const scripted::ScriptedHost& h, bool mouse) {
    Cells title(80, 0x0720);
    putCells(title, 0,
             mouse ? std::string("\xFE ") + "Pelko Title Page Editor  v2.0"
                   : std::string("Pelko Title Page Editor  v2.0"),
             2);
    EXPECT_EQ(rowCells(h, 0), title);
    EXPECT_EQ(rowCells(h, 1), Cells(80, 0x07C4));
    EXPECT_EQ(rowCells(h, 23), Cells(80, 0x07C4));
    expectFrame(h, 0, 2, 17, 19, 2);
    expectFrame(h, 21, 2, 38, 11, 2);
    expectFrame(h, 42, 2, 77, 21, 7);
    expectFrame(h, 21, 12, 38, 19, 2);
    for (int i = 0; i < 6; ++i) {
        Cells expected, shown;
        // The shift binds tighter than the or, so 'F' (0x46) becomes 0x0246, attribute 2. Going
        // through unsigned char keeps a glyph above 0x7F from spreading its sign into the
        // attribute.
        for (unsigned char ch : std::string(legendLines[i])) expected.push_back(ch | 2 << 8);
        for (int c = 23; c < 37; ++c) shown.push_back(h.cell(c, 13 + i));
        EXPECT_EQ(shown, expected) << "legend row " << 13 + i;
    }
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false));
    expectUndrawnBlank(h);
}

TEST_F(MainLoopTest, StartUpDrawsTheLayoutWithAMouseDriver) {
    auto& h = startOn(makePage('x', 0x1E));
    expectLayout(h, true);
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_EQ(state.editCol, 43);
    EXPECT_EQ(state.editRow, 3);
    EXPECT_EQ(state.mousePresent, 1);
    EXPECT_EQ(state.mouseCol, 43);
    EXPECT_EQ(state.mouseRow, 3);
    // The pointer is measured in pixels, 8 to a cell, so cell (43, 3) is the point (344, 24),
    // while mouseCol and mouseRow hold cells.
    EXPECT_EQ(h.machine().pointerX(), 43 * 8);
    EXPECT_EQ(h.machine().pointerY(), 3 * 8);
    EXPECT_EQ(focusPane, PaneEdit);
    EXPECT_EQ(state.videoCells.segment, ColourBufferSegment);
    EXPECT_EQ(state.modifiedCount, 0);
}

TEST_F(MainLoopTest, StartUpWithoutAMouseDriverShowsTheBannerAloneAndNoPointerTestMatches) {
    scripted::Options options;
    options.mouse = false;
    auto& h = startOn(makePage('x', 0x1E), options);
    expectLayout(h, false);
    EXPECT_EQ(state.mousePresent, 0);
    // Without a driver the pointer cell stays at (-1, -1), outside every target, so legendKey
    // hands a left press back unchanged and the edit area does not claim it.
    EXPECT_EQ(state.mouseCol, -1);
    EXPECT_EQ(state.mouseRow, -1);
    EXPECT_EQ(legendKey(KeyLeftPress), KeyLeftPress);
    EXPECT_FALSE(EditArea.contains(state.mouseCol, state.mouseRow));
}

TEST_F(MainLoopTest, StartUpInMonochromeModeDrawsIntoTheMonochromeBuffer) {
    scripted::Options options;
    options.monochrome = true;
    auto& h = startOn(makePage('x', 0x1E), options);
    // Only the buffer segment differs in monochrome mode; the cells drawn, attributes included,
    // are expected to be the same as in colour.
    EXPECT_EQ(state.videoCells.segment, MonoBufferSegment);
    expectLayout(h, true);
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
}

TEST_F(MainLoopTest, StatusLineShowsRowColumnAndModified) {
    struct Case {
        int16_t col, row;
        uint16_t modified;
        int shownRow, shownColumn;
    };
    // Cell (76, 20) is the last of the edit area and shows as row 18, column 34. The first case
    // returns at the end to show that the shorter numbers fully replace the longer ones and the
    // modified mark goes away.
    const Case cases[] = {{43, 3, 0, 1, 1}, {76, 20, 5, 18, 34}, {50, 10, 1, 8, 8}, {43, 3, 0, 1, 1}};
    auto& h = startOn(makePage());
    for (const Case& c : cases) {
        state.editCol = c.col;
        state.editRow = c.row;
        state.modifiedCount = c.modified;
        // Answering the save question with N saves nothing and rewrites the status line over it.
        keys({KeyF8});
        type("n");
        EXPECT_EQ(rowCells(h, 24), statusRow("title", c.shownRow, c.shownColumn, c.modified != 0)) << c.row;
    }
}

TEST_F(MainLoopTest, StatusLineIsRewrittenAfterAnEventForTheEditAreaAndWipesLongerValues) {
    auto& h = startOn(makePage());
    // The longest values are put on the status line first, so that leftovers show if the later
    // rewrite does not cover them.
    state.editCol = 76;
    state.editRow = 20;
    state.modifiedCount = 5;
    keys({KeyF8});
    type("n");
    state.editCol = 43;
    state.editRow = 3;
    state.modifiedCount = 0;
    click(79, 22);  // a click outside every target goes to the edit area
    expectStatusText(h, "title", 1, 1, false);
}

TEST_F(MainLoopTest, StatusLineOfALongNameIsOverwrittenFromColumn50) {
    std::string name(35, 'n');
    name += ".nfo";  // 39 characters, the most a name holds
    writeFile(name, makePage());
    auto& h = start({name});
    // The text takes 70 columns: 5 for "File:", 39 for the name and 26 for the rest, with "Row:"
    // starting at column 49. Columns 50 to 65 are then overwritten by 16 blanks in attribute 4, so
    // only the "R" of the row field and the last 4 blanks remain.
    std::string first = "File:" + name + "     Row:1  Column:1      ";
    EXPECT_EQ(h.rowText(24, 0, 50), first.substr(0, 50));
    EXPECT_EQ(h.rowText(24, 50, 16), std::string(16, ' '));
    EXPECT_EQ(h.rowText(24, 66, static_cast<int>(first.size()) - 66), first.substr(66));
    for (int col = 50; col < 66; ++col) EXPECT_EQ(h.attribute(col, 24), 4);
    for (int col = 66; col < static_cast<int>(first.size()); ++col) EXPECT_EQ(h.attribute(col, 24), 2);
}

TEST_F(MainLoopTest, ClicksOnTheLegendActAsItsKeys) {
    auto& h = startOn(makePage());
    // Columns 22 and 37 are the outermost cells inside the frame, one beyond the text on each
    // side, and still count as part of the line. F8 asks even though nothing was changed, while F7
    // goes straight to the name prompt.
    for (int col : {22, 37}) {
        click(col, 18);  // F8: the save question
        EXPECT_EQ(rowCells(h, 24), lineRow("save changes? <Y/N>:", 7)) << col;
        keys({KeyEsc});
        click(col, 17);  // F7: the name prompt
        EXPECT_EQ(rowCells(h, 24), lineRow("Enter Corvanet name:", 7)) << col;
        keys({KeyEsc});
        EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false));
    }
    EXPECT_FALSE(h.ended());
}

TEST_F(MainLoopTest, ClicksBesideTheLegendLinesAreNoFunctionKeys) {
    auto& h = startOn(makePage());
    // All four cells lie on the legend's frame, one on each side. Had one of them acted as F7 or
    // F8, a prompt would have replaced the file name in row 24.
    for (auto [col, row] : {std::pair{21, 18}, std::pair{38, 17}, std::pair{30, 19}, std::pair{30, 12}}) {
        click(col, row);
        EXPECT_EQ(h.rowText(24, 0, 11), "File:title ") << col << ", " << row;
    }
    EXPECT_FALSE(h.ended());
}

// The frames of the three panes, the focused one in attribute 7.
void expectFocusFrames(const scripted::ScriptedHost& h, Pane focused) {
    expectFrame(h, 0, 2, 17, 19, focused == PaneCharacters ? 7 : 2);
    expectFrame(h, 21, 2, 38, 11, focused == PaneAttributes ? 7 : 2);
    expectFrame(h, 42, 2, 77, 21, focused == PaneEdit ? 7 : 2);
    // The legend cannot take the focus, so its frame stays in attribute 2 whichever pane is
    // focused.
    expectFrame(h, 21, 12, 38, 19, 2);
}

TEST_F(MainLoopTest, FocusKeysMoveOnePaneOverAndWrapAround) {
    struct Move {
        KeyCode key;
        bool left;
    };
    const Move moves[] = {
        {KeyGreyMinus, true}, {KeyCtrlLeft, true}, {KeyGreyPlus, false}, {KeyCtrlRight, false}};
    // From left to right on the screen: character palette, attribute palette, edit area.
    auto leftOf = [](Pane p) {
        return p == PaneEdit ? PaneAttributes : p == PaneAttributes ? PaneCharacters : PaneEdit;
    };
    auto rightOf = [](Pane p) {
        return p == PaneCharacters ? PaneAttributes : p == PaneAttributes ? PaneEdit : PaneCharacters;
    };
    // Each pane is tried with each of the four keys on a fresh start, so no run depends on the
    // focus or the cursor left by the one before.
    for (Pane from : {PaneEdit, PaneAttributes, PaneCharacters}) {
        for (const Move& move : moves) {
            SCOPED_TRACE(testing::Message() << "from pane " << from << " key " << std::hex << move.key);
            auto& h = startOn(makePage());
            if (from == PaneAttributes) keys({KeyGreyMinus});
            if (from == PaneCharacters) keys({KeyGreyPlus});
            ASSERT_EQ(focusPane, from);
            // Leaves the hardware cursor at (20, 24), to see which changes of focus move it.
            keys({KeyF8});
            type("n");
            ASSERT_EQ(h.cursorRow(), 24);
            keys({move.key});
            Pane to = move.left ? leftOf(from) : rightOf(from);
            EXPECT_EQ(focusPane, to);
            expectFocusFrames(h, to);
            // Going from the edit area to the attribute palette is the one change of focus that
            // leaves the hardware cursor where it was. The others put it on the edit position,
            // here (43, 3), even when a palette gets the focus.
            if (from == PaneEdit && to == PaneAttributes) {
                EXPECT_EQ(h.cursorColumn(), 20);
                EXPECT_EQ(h.cursorRow(), 24);
            } else {
                EXPECT_EQ(h.cursorColumn(), 43);
                EXPECT_EQ(h.cursorRow(), 3);
            }
            // And back with the opposite key.
            KeyCode back = move.left ? (move.key == KeyGreyMinus ? KeyGreyPlus : KeyCtrlRight)
                                     : (move.key == KeyGreyPlus ? KeyGreyMinus : KeyCtrlLeft);
            // The way back uses the partner from the same pair, grey with grey and Ctrl with Ctrl,
            // and must restore both the focus and the frame colours.
            keys({back});
            EXPECT_EQ(focusPane, from);
            expectFocusFrames(h, from);
            EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, false)) << "focus changes leave row 24";
        }
    }
}

// The frame of a pane, as switchPane draws it.
void expectPaneFrame(const scripted::ScriptedHost& h, Pane pane, uint8_t attribute) {
    switch (pane) {
        case PaneEdit: expectFrame(h, 42, 2, 77, 21, attribute); break;
        case PaneAttributes: expectFrame(h, 21, 2, 38, 11, attribute); break;
        case PaneCharacters: expectFrame(h, 0, 2, 17, 19, attribute); break;
    }
}

TEST_F(MainLoopTest, GreyMinusThreeTimesVisitsEveryPaneAndReturns) {
    auto& h = startOn(makePage());
    Pane before = PaneEdit;
    // Going left from the edit area passes the attributes and the characters and wraps back. Each
    // step checks the frame just lit and the one just left, which must fall back to attribute 2.
    for (Pane expected : {PaneAttributes, PaneCharacters, PaneEdit}) {
        keys({KeyGreyMinus});
        EXPECT_EQ(focusPane, expected);
        expectPaneFrame(h, expected, 7);
        expectPaneFrame(h, before, 2);
        before = expected;
    }
    expectFocusFrames(h, PaneEdit);
}

TEST_F(MainLoopTest, ALetterDeclinedByTheCharacterPaletteReturnsTheFocusAndIsDropped) {
    auto& h = startOn(makePage('x', 0x1E));
    keys({KeyGreyPlus});
    ASSERT_EQ(focusPane, PaneCharacters);
    // The letter only hands the focus back to the edit area. It must not also be typed there, so
    // the first cell keeps its 'x' (0x78) and the change count stays 0.
    type("a");
    EXPECT_EQ(focusPane, PaneEdit);
    expectFrame(h, 0, 2, 17, 19, 2);
    expectFrame(h, 42, 2, 77, 21, 7);
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
    EXPECT_EQ(state.modifiedCount, 0);
    type("b");
    EXPECT_EQ(h.glyph(43, 3), 'b') << "the next letter is typed into the page";
    EXPECT_NE(state.modifiedCount, 0);
    expectStatusText(h, "title", 1, 2, true);
}

}  // namespace

}  // namespace layout

// The whole run at its simplest.
namespace smoke {

namespace {

using testing_support::EditorTest;
using MainLoopTest = EditorTest;
using testing_support::makePage;

// MainLoopTest is an alias of EditorTest in each namespace here, so all these tests share one
// fixture class, as GoogleTest demands of tests under one suite name.
TEST_F(MainLoopTest, LoadsThePageAndEndsOnEsc) {
    auto page = makePage('x', 0x1E, 100);
    auto& h = startOn(page);
    // The text read back is UTF-8: the corner glyph 0xFE comes out as a square, and the 31 cells
    // are that glyph, a space and the 29 characters of the banner.
    EXPECT_EQ(h.rowText(0, 0, 31), "■ Pelko Title Page Editor  v2.0");
    EXPECT_EQ(h.cell(43, 3), 0x1E78);
    // Cells (43, 3) and (76, 20) are the first and last of the edit area, so the two checks
    // together span the loaded page.
    EXPECT_EQ(h.cell(76, 20), 0x1E78);
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_FALSE(h.ended());
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(h.cell(43, 3), 0x0720);
}

}  // namespace

}  // namespace smoke
