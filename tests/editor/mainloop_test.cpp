// The event loop: leaving, the corner click, loading another page (F7), saving (F8) and the
// start without a usable name.
#include <memory>
#include <string>
#include <vector>

#include "editor/layout_checks.h"
#include "pc/dosfiles.h"
#include "support/editor_fixture.h"
#include "titlefile/message_log.h"

namespace {

using testing_support::Bytes;
using testing_support::Cells;
using testing_support::editArea;
using testing_support::editCell;
using testing_support::EditorTest;
using testing_support::expectErrorBeeps;
using testing_support::expectStatusText;
using testing_support::lineRow;
using testing_support::makePage;
using testing_support::MessageLog;
using testing_support::pageCells;
using testing_support::rowCells;
using testing_support::statusRow;

const Cells question = lineRow("save changes? <Y/N>:", 7);
const Cells namePrompt = lineRow("Enter Corvanet name:", 7);

void expectBlankScreen(scripted::ScriptedHost& h) {
    for (int r = 0; r < 25; ++r) EXPECT_EQ(rowCells(h, r), Cells(80, 0x0720)) << "row " << r;
    EXPECT_EQ(h.cursorColumn(), 0);
    EXPECT_EQ(h.cursorRow(), 0);
    EXPECT_FALSE(h.machine().pointerShown());
}

TEST_F(EditorTest, EscWithoutChangesEndsAtOnceWithABlankScreen) {
    auto& h = startOn(makePage('x', 0x1E));
    h.clearTones();
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    EXPECT_TRUE(h.tones().empty()) << "no question, no beep";
    expectBlankScreen(h);
}

TEST_F(EditorTest, EscWithChangesAsksAndEscAtTheQuestionGoesBackToEditing) {
    auto& h = startOn(makePage('x', 0x1E));
    editCell(h, 50, 10, 0x4F41);
    h.clearTones();
    keys({KeyEsc});
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), question);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    ASSERT_EQ(h.tones().size(), 1u);
    EXPECT_EQ(h.tones()[0].hertz, 1193182u / 300);
    EXPECT_EQ(h.tones()[0].ticks(), 2u);
    keys({KeyEsc});
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
    EXPECT_EQ(h.cursorColumn(), 43);
    EXPECT_EQ(h.cursorRow(), 3);
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_EQ(h.cell(50, 10), 0x4F41);
}

TEST_F(EditorTest, LeavingCheckOutcomes) {
    struct Case {
        const char* name;
        bool failWrite;
        bool answerEsc;
        const char* answer;
        bool ends;
        bool written;
    };
    const Case cases[] = {
        {"Y, page written", false, false, "Y", true, true},
        {"y, page written", false, false, "y", true, true},
        {"Y, the write failed", true, false, "Y", false, false},
        {"Esc", false, true, "", false, false},
        {"n", false, false, "n", true, false},
        {"N", false, false, "N", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes page = makePage('x', 0x1E, 300);
        auto& h = startOn(page);
        editCell(h, 43, 3, 0x4F41);
        if (c.failWrite) pc::injectDosFault({pc::DosCall::Write, 0, 100});
        keys({KeyEsc});
        ASSERT_EQ(rowCells(h, 24), question);
        if (c.answerEsc) {
            keys({KeyEsc});
        } else {
            type(c.answer);
        }
        EXPECT_EQ(h.ended(), c.ends);
        Bytes file = readFile("title.nfo");
        ASSERT_EQ(file.size(), page.size());
        EXPECT_TRUE(std::equal(page.begin() + PageImageSize, page.end(), file.begin() + PageImageSize));
        if (c.written) {
            EXPECT_EQ(file[0], 'A');
            EXPECT_EQ(file[1], 0x4F);
            EXPECT_TRUE(std::equal(page.begin() + 2, page.begin() + PageImageSize, file.begin() + 2));
        } else if (!c.failWrite) {
            EXPECT_EQ(file, page);
        }
        if (c.ends) {
            expectBlankScreen(h);
        } else {
            EXPECT_EQ(state.modifiedCount, 1);
            EXPECT_EQ(h.cell(43, 3), 0x4F41);
            EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
            // The user can try again.
            keys({KeyEsc});
            EXPECT_EQ(rowCells(h, 24), question);
        }
    }
}

// At the save question only Y, y, N, n and Esc answer; any other key is a beep, and the question
// stays until a real answer comes, on each of the three ways to it.
TEST_F(EditorTest, TheSaveQuestionIgnoresKeysThatAreNoAnswer) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    const std::vector<KeyCode> noAnswers = {KeyEnter, 0x1071 /* q */, 0x3920 /* space */, 0x3B00 /* F1 */,
                                            KeyBackspace};
    for (Case c : {Case{"Esc", KeyEsc}, Case{"F7", KeyF7}, Case{"F8", KeyF8}}) {
        SCOPED_TRACE(c.name);
        Bytes page = makePage('x', 0x1E);
        auto& h = startOn(page);
        writeFile("other.nfo", makePage('o', 0x2F));
        editCell(h, 50, 10, 0x4F41);
        keys({c.key});
        for (KeyCode key : noAnswers) {
            SCOPED_TRACE(testing::Message() << std::hex << key);
            h.clearTones();
            keys({key});
            EXPECT_FALSE(h.ended());
            EXPECT_EQ(rowCells(h, 24), question);
            EXPECT_EQ(h.cursorColumn(), 20);
            EXPECT_EQ(h.cursorRow(), 24);
            ASSERT_EQ(h.tones().size(), 1u);
            EXPECT_EQ(h.tones()[0].hertz, 1193182u / 300);
            EXPECT_EQ(h.tones()[0].ticks(), 1u);
        }
        EXPECT_EQ(h.cell(50, 10), 0x4F41);
        EXPECT_EQ(readFile("title.nfo"), page);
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

TEST_F(EditorTest, ATypedGlyphIsShownModifiedAndSavedOnLeaving) {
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
    Bytes expected = page;
    expected[0] = 'a';
    expected[1] = 0x02;
    EXPECT_EQ(file, expected);
}

TEST_F(EditorTest, F7InAPalettePutsTheCursorOnThatPalettesCursor) {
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

TEST_F(EditorTest, ALeftPressOnTheCornerCellLeavesLikeEsc) {
    auto& h = startOn(makePage());
    click(1, 0);
    EXPECT_FALSE(h.ended()) << "column 1 of row 0 is no way out";
    click(0, 0);
    EXPECT_TRUE(h.ended());
    expectBlankScreen(h);
}

TEST_F(EditorTest, TheCornerClickOverChangesAsksTheQuestion) {
    auto& h = startOn(makePage());
    editCell(h, 43, 3, 0x4F41);
    click(0, 0);
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(rowCells(h, 24), question);
    type("n");
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(readFile("title.nfo"), makePage());
}

TEST_F(EditorTest, F8AnsweredNKeepsTheEditorRunningAndSavesNothing) {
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

TEST_F(EditorTest, F8AnsweredYWritesTheEditArea) {
    Bytes page = makePage('x', 0x1E, 50);
    auto& h = startOn(page);
    editCell(h, 76, 20, 0x4F41);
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
    EXPECT_EQ(h.cursorColumn(), 60);
    EXPECT_EQ(h.cursorRow(), 12);
    EXPECT_FALSE(h.ended());
}

TEST_F(EditorTest, GlobalKeysNeverMoveTheFocus) {
    for (Pane pane : {PaneAttributes, PaneCharacters}) {
        SCOPED_TRACE(testing::Message() << "pane " << pane);
        auto& h = startOn(makePage());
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

TEST_F(EditorTest, F7ThenEscKeepsNamePageAndCursors) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    writeFile("other.nfo", makePage('o', 0x2F));
    keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight,
          KeyRight});
    ASSERT_EQ(state.editCol, 50);
    ASSERT_EQ(state.editRow, 7);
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

TEST_F(EditorTest, F7WithANewNameLoadsThatPage) {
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
    EXPECT_EQ(readFile("other.nfo")[0], 'A');
}

TEST_F(EditorTest, F7PlacesTheHardwareCursorOnTheFocusedPanesCursor) {
    for (Pane pane : {PaneEdit, PaneAttributes, PaneCharacters}) {
        for (bool load : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pane " << pane << (load ? " loading" : " Esc"));
            auto& h = startOn(makePage());
            writeFile("other.nfo", makePage('o', 0x2F));
            if (pane == PaneAttributes) keys({KeyGreyMinus});
            if (pane == PaneCharacters) keys({KeyGreyPlus});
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
            EXPECT_EQ(state.editCol, 60);
            EXPECT_EQ(state.editRow, 15);
        }
    }
}

// F7 over unsaved changes first offers to save them.
TEST_F(EditorTest, F7OverChangesAnsweredWithAnotherKeyLoadsWithoutSaving) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    Bytes other = makePage('o', 0x2F);
    writeFile("other.nfo", other);
    editCell(h, 43, 3, 0x4F41);
    keys({KeyF7});
    EXPECT_EQ(rowCells(h, 24), question);
    type("n");
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    type("other\r");
    EXPECT_EQ(editArea(h), pageCells(other));
    EXPECT_EQ(state.modifiedCount, 0) << "the page is what its file holds";
    expectStatusText(h, "other", 1, 1, false);
    EXPECT_EQ(readFile("title.nfo"), page);
    keys({KeyEsc});
    EXPECT_TRUE(h.ended()) << "nothing left to save";
}

TEST_F(EditorTest, F7OverChangesThenEscAtThePromptKeepsPageNameAndChanges) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    writeFile("other.nfo", makePage('o', 0x2F));
    editCell(h, 43, 3, 0x4F41);
    Cells before = editArea(h);
    keys({KeyF7});
    type("n");
    keys({KeyEsc});
    EXPECT_EQ(editArea(h), before);
    EXPECT_STREQ(state.fileName, "title");
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true));
    EXPECT_EQ(readFile("title.nfo"), page);
}

TEST_F(EditorTest, F7OverChangesWithEscAtTheQuestionCancels) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    editCell(h, 43, 3, 0x4F41);
    Cells before = editArea(h);
    keys({KeyF7});
    keys({KeyEsc});
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true)) << "no name prompt";
    EXPECT_EQ(editArea(h), before);
    EXPECT_STREQ(state.fileName, "title");
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_EQ(readFile("title.nfo"), page);
    // Still waiting in the main loop: the question comes back on Esc.
    keys({KeyEsc});
    EXPECT_EQ(rowCells(h, 24), question);
}

TEST_F(EditorTest, F7OverChangesAnsweredYSavesThenLoads) {
    Bytes page = makePage('x', 0x1E, 40);
    auto& h = startOn(page);
    Bytes other = makePage('o', 0x2F);
    writeFile("other.nfo", other);
    editCell(h, 43, 3, 0x4F41);
    Cells edited = editArea(h);
    keys({KeyF7});
    type("y");
    Bytes saved = readFile("title.nfo");
    ASSERT_EQ(saved.size(), page.size());
    EXPECT_EQ(pageCells(saved), edited);
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    type("other\r");
    EXPECT_EQ(editArea(h), pageCells(other));
    EXPECT_EQ(state.modifiedCount, 0);
}

TEST_F(EditorTest, F7OverChangesWithAFailedSaveEndsThereAndKeepsThePage) {
    Bytes page = makePage('x', 0x1E);
    auto& h = startOn(page);
    writeFile("other.nfo", makePage('o', 0x2F));
    editCell(h, 43, 3, 0x4F41);
    Cells before = editArea(h);
    std::filesystem::remove(path("title.nfo"));
    MessageLog log(h);
    h.clearTones();
    keys({KeyF7});
    type("y");
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Error: File not found"});
    EXPECT_EQ(rowCells(h, 24), statusRow("title", 1, 1, true)) << "no name prompt";
    EXPECT_EQ(editArea(h), before);
    EXPECT_EQ(state.modifiedCount, 1);
    EXPECT_STREQ(state.fileName, "title");
    EXPECT_FALSE(std::filesystem::exists(path("title.nfo")));
    expectErrorBeeps(h.tones(), 1);  // after the question's own beep
}

TEST_F(EditorTest, StartedWithoutANameAsksOverTheDrawnLayoutAndEscEnds) {
    auto& h = start({});
    EXPECT_EQ(rowCells(h, 24), namePrompt);
    EXPECT_EQ(h.cursorColumn(), 20);
    EXPECT_EQ(h.cursorRow(), 24);
    EXPECT_EQ(h.rowText(0, 2, 29), "Pelko Title Page Editor  v2.0");
    EXPECT_EQ(rowCells(h, 1), Cells(80, 0x07C4));
    EXPECT_EQ(rowCells(h, 23), Cells(80, 0x07C4));
    EXPECT_EQ(h.cell(42, 2), 0x07DA);
    EXPECT_EQ(h.rowText(18, 23, 14), "F8: Save      ");
    keys({KeyEsc});
    EXPECT_TRUE(h.ended());
    expectBlankScreen(h);
}

TEST_F(EditorTest, CommandLineNames) {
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
        std::unique_ptr<MessageLog> log;
        auto& h = start(c.arguments, {},
                        [&](scripted::ScriptedHost& host) { log = std::make_unique<MessageLog>(host); });
        if (c.loaded) {
            EXPECT_EQ(h.cell(43, 3), (0x1E << 8) | c.loaded);
            EXPECT_EQ(std::string(state.fileName), c.arguments[0]);
            EXPECT_TRUE(log->messages().empty());
            EXPECT_TRUE(h.tones().empty());
        } else {
            EXPECT_EQ(log->messages(), std::vector<std::string>{"Error: File not found"});
            log->expectMessagesTouchOnlyRow24();
            ASSERT_EQ(h.tones().size(), 2u);
            expectErrorBeeps(h.tones());
            EXPECT_EQ(rowCells(h, 24), namePrompt);
            EXPECT_EQ(state.fileName[0], '\0');
            EXPECT_EQ(h.cell(43, 3), 0x0720) << "nothing loaded";
            type("title\r");
            EXPECT_EQ(h.cell(43, 3), 0x1E74);
        }
        log.reset();
    }
}

}  // namespace
