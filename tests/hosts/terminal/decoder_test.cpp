// The terminal decoder on recorded byte sequences: what each gives the PC, event by event.
#include "hosts/terminal/decoder.h"

#include <ctype.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Events as short words: K key code, F flag mask=value, T toggle, P pointer x,y,dx,dy (R a reading),
// B buttons, Paste and End a paste's first and last key.
std::string describe(const pc::InputQueue& events) {
    // An empty queue gives an empty string, which is how a case says that its input reaches the PC
    // as nothing. Events are joined in queue order, so a comparison checks order as well as
    // content.
    std::string out;
    char word[48];
    for (const pc::InputEvent& e : events) {
        switch (e.kind) {
            case pc::InputEvent::Key: snprintf(word, sizeof word, "K%04X", e.code); break;
            case pc::InputEvent::Flags: snprintf(word, sizeof word, "F%02X=%02X", e.mask, e.value); break;
            case pc::InputEvent::ToggleFlags: snprintf(word, sizeof word, "T%02X", e.mask); break;
            case pc::InputEvent::Pointer:
                snprintf(word, sizeof word, "P%d,%d,%d,%d", e.x, e.y, e.dx, e.dy);
                break;
            case pc::InputEvent::Reading:
                snprintf(word, sizeof word, "R%d,%d,%d,%d", e.x, e.y, e.dx, e.dy);
                break;
            case pc::InputEvent::Buttons: snprintf(word, sizeof word, "B%d", e.value); break;
            case pc::InputEvent::PasteBegins: snprintf(word, sizeof word, "Paste"); break;
            case pc::InputEvent::PasteEnds: snprintf(word, sizeof word, "End"); break;
        }
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Where the reads are split matters, because the decoder treats an Esc alone in a read differently
// from one at the end of a longer read. The events are compared with what describe() returns,
// character for character.
struct Case {
    const char* what;
    std::vector<std::string> reads;  // one string a read
    const char* events;
};

// A case's name in test lists: its description in CamelCase, letters and digits only.
std::string caseName(const char* what) {
    std::string name;
    bool capital = true;
    for (const char* p = what; *p != '\0'; ++p) {
        // isalnum and toupper are undefined for a negative char, which a non-ASCII byte can be.
        unsigned char c = static_cast<unsigned char>(*p);
        if (!isalnum(c)) {
            capital = true;
            continue;
        }
        // "Shift+Up" becomes ShiftUp and "F1 to F4" becomes F1ToF4. Test names must be unique in a
        // suite, so two descriptions may not differ in punctuation alone.
        name += static_cast<char>(capital ? toupper(c) : c);
        capital = false;
    }
    return name;
}

template <typename C>
std::string nameOf(const ::testing::TestParamInfo<C>& info) {
    return caseName(info.param.what);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then print the description instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// One decoder takes the reads in turn, so an unfinished sequence carries over from one to the
// next. flush() is not called: the events expected must come from feed() alone, and input still
// waiting at the end would give none.
std::string decode(const std::vector<std::string>& reads, bool kitty) {
    term::Decoder decoder;
    decoder.setKittyKeys(kitty);
    pc::InputQueue out;
    for (const std::string& read : reads) decoder.feed(read, out);
    return describe(out);
}

// Legacy rule: Shift is left Shift (02), Alt right Shift (01), Ctrl 04; they hold for one key.
const Case legacyCases[] = {
    {"plain letter", {"a"}, "K1E61"},
    {"capital needs Shift", {"A"}, "F07=02 K1E41 F07=00"},
    {"shifted punctuation", {"!"}, "F07=02 K0221 F07=00"},
    {"space", {" "}, "K3920"},
    {"Up, normal and application cursor", {"\x1b[A\x1bOA"}, "K4800 K4800"},
    {"Shift+Up", {"\x1b[1;2A"}, "F07=02 K4800 F07=00"},
    {"Alt+Up is right Shift + Up", {"\x1b[1;3A"}, "F07=01 K4800 F07=00"},
    {"Shift+Alt+Up sets both", {"\x1b[1;4A"}, "F07=03 K4800 F07=00"},
    {"Ctrl+Left and Ctrl+Right", {"\x1b[1;5D\x1b[1;5C"}, "F07=04 K7300 F07=00 F07=04 K7400 F07=00"},
    {"Alt+a is right Shift + a",
     {"\x1b"
      "a"},
     "F07=01 K1E41 F07=00"},
    {"Alt+A sets both Shifts",
     {"\x1b"
      "A"},
     "F07=03 K1E41 F07=00"},
    {"Alt+Enter", {"\x1b\r"}, "F07=01 K1C0D F07=00"},
    {"Shift+Enter by modifyOtherKeys", {"\x1b[27;2;13~"}, "F07=02 K1C0D F07=00"},
    {"Ctrl+a by modifyOtherKeys", {"\x1b[27;5;97~"}, "F07=04 K1E01 F07=00"},
    {"Home and End, xterm", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, "K4700 K4F00 K4700 K4F00"},
    {"Home and End, tmux", {"\x1b[1~\x1b[4~"}, "K4700 K4F00"},
    {"PgUp PgDn Ins Del", {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}, "K4900 K5100 K5200 K5300"},
    {"Shift+Ins", {"\x1b[2;2~"}, "F07=02 K5200 F07=00"},
    {"Shift+Del and Ctrl+End", {"\x1b[3;2~\x1b[1;5F"}, "F07=02 K5300 F07=00 F07=04 K7500 F07=00"},
    {"F1 to F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, "K3B00 K3C00 K3D00 K3E00"},
    {"F5 to F10",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     "K3F00 K4000 K4100 K4200 K4300 K4400"},
    {"Shift+F1, Shift+F3", {"\x1b[1;2P\x1b[1;2R"}, "F07=02 K5400 F07=00 F07=02 K5600 F07=00"},
    {"Ctrl+F5, Alt+F10", {"\x1b[15;5~\x1b[21;3~"}, "F07=04 K6200 F07=00 F07=01 K5D00 F07=00"},
    {"F9 and Shift+F9, undo and redo", {"\x1b[20~\x1b[20;2~"}, "K4300 F07=02 K5C00 F07=00"},
    {"Ctrl+b, Ctrl+p", {"\x02\x10"}, "F07=04 K3002 F07=00 F07=04 K1910 F07=00"},
    {"Tab, Shift+Tab", {"\t\x1b[Z"}, "K0F09 F07=02 K0F00 F07=00"},
    {"Enter, Backspace both ways", {"\r\x7f\x08"}, "K1C0D K0E08 K0E08"},
    {"Ctrl+Enter as LF", {"\n"}, "F07=04 K1C0A F07=00"},
    {"keypad application forms", {"\x1bOm\x1bOk\x1bOj\x1bOM"}, "K4A2D K4E2B K372A K1C0D"},
    {"main minus and plus", {"-+"}, "K0C2D F07=02 K0D2B F07=00"},
    {"lone Esc in a read of its own", {"\x1b"}, "K011B"},
    {"Esc twice, apart", {"\x1b", "\x1b"}, "K011B K011B"},
    {"sequence split across reads", {"\x1b[", "1;2", "A"}, "F07=02 K4800 F07=00"},
    {"non-ASCII to CP437", {"é♥ñ"}, "K0182 K0003 K01A4"},
    {"no CP437 form: nothing", {"€x"}, "K2D78"},
    {"UTF-8 split across reads", {"\xc3", "\xa9"}, "K0182"},
    {"DA1 and kitty replies are not keys", {"\x1b[?62;22c\x1b[?31u\x1b[6;22;10t"}, ""},
    {"XTVERSION reply is skipped",
     {"\x1bP>|kitty(0.26.5)\x1b\\"
      "b"},
     "K3062"},
    {"focus in and out", {"\x1b[I\x1b[O"}, ""},
    {"bracketed paste, line ends and non-ASCII",
     {"\x1b[200~Hé\r\nx\ny\x1b[201~"},
     "Paste K2348 K0182 K1C0D K2D78 K1C0D K1579 End"},
    {"paste end split across reads", {"\x1b[200~ab\x1b[2", "01~c"}, "Paste K1E61 K3062 End K2E63"},
    {"a paste that never ends still hears Esc", {"\x1b[200~a", "\x1b", "b"}, "Paste K1E61 End K011B K3062"},
    {"Esc inside a paste is not typed", {"\x1b[200~a\x1b[Ab\x1b[201~"}, "Paste K1E61 K1A5B K1E41 K3062 End"},
    {"an empty paste begins nothing", {"\x1b[200~\x1b[201~x"}, "K2D78"},
    {"two pastes, each begun and ended",
     {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~"},
     "Paste K1E61 End Paste K3062 End"},
    {"malformed CSI: stray control byte", {"\x1b[1;\x01x"}, "F07=04 K1E01 F07=00 K2D78"},
    {"invalid UTF-8 is dropped", {"\xff\xc3(a\xed\xa0\x80z"}, "F07=02 K0A28 F07=00 K1E61 K2C7A"},
    {"unknown CSI final is dropped", {"\x1b[5;5zq"}, "K1071"},
    {"overlong CSI skipped to its end", {"\x1b[" + std::string(200, '1') + "~b"}, "K3062"},
};

class LegacyDecoder : public ::testing::TestWithParam<Case> {};

// Legacy input has no key releases, so a modified key stands between a flag change and its
// undoing. In ESC [ 1 ; 5 D the 5 is one plus 4 for Ctrl, which gives F07=04, K7300 for Left and
// F07=00. Alt arrives as right Shift, hence a capital: ESC a gives K1E41.
TEST_P(LegacyDecoder, GivesTheseEvents) {
    EXPECT_EQ(decode(GetParam().reads, false), GetParam().events) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Recorded, LegacyDecoder, ::testing::ValuesIn(legacyCases), nameOf<Case>);

// Under the kitty protocol the flag byte (mask 7F: held keys and locks) follows the keys.
const Case kittyCases[] = {
    {"right Shift as kitty 0.26.5 sends it", {"\x1b[57447u", "\x1b[57447;2:3u"}, "F7F=01 F7F=00"},
    {"left Shift press and release", {"\x1b[57441;2u", "\x1b[57441;1:3u"}, "F7F=02 F7F=00"},
    {"both Shifts",
     {"\x1b[57441;2u\x1b[57447;2u\x1b[57441;2:3u\x1b[57447;2:3u"},
     "F7F=02 F7F=03 F7F=01 F7F=00"},
    {"Shift+a, flags 31",
     {"\x1b[57441;2u\x1b[97:65;2;65u\x1b[97:65;2:3;65u\x1b[57441;2:3u"},
     "F7F=02 K1E41 F7F=00"},
    {"press, repeat, release", {"\x1b[97;;97u\x1b[97;1:2;97u\x1b[97;1:3;97u"}, "K1E61 K1E61"},
    {"foot's explicit press type", {"\x1b[97;1:1;97u"}, "K1E61"},
    {"Alt+a gives the Alt form",
     {"\x1b[57443;3u\x1b[97;3u\x1b[97;3:3u\x1b[57443;3:3u"},
     "F7F=08 K1E00 F7F=00"},
    {"Ctrl+Left", {"\x1b[57442u\x1b[1;5D\x1b[1;5:3D\x1b[57442;5:3u"}, "F7F=04 K7300 F7F=00"},
    {"Ctrl+c does not break", {"\x1b[57442u\x1b[99;5u"}, "F7F=04 K2E03"},
    {"Shift+Up keeps the cursor code",
     {"\x1b[57447u\x1b[1;2A\x1b[1;2:3A\x1b[57447;2:3u"},
     "F7F=01 K4800 F7F=00"},
    {"keypad minus, Num Lock off and on", {"\x1b[57412u\x1b[57412;129u"}, "K4A2D F7F=20 K4A2D"},
    {"keypad plus with text", {"\x1b[57413;129;43u"}, "F7F=20 K4E2B"},
    {"keypad 8, Num Lock off then on", {"\x1b[57419u\x1b[57407;129u"}, "K4800 F7F=20 K4838"},
    {"keypad Enter and Del", {"\x1b[57414u\x1b[57426u"}, "K1C0D K5300"},
    {"Esc, Enter, Tab, Backspace",
     {"\x1b[27u\x1b[27;1:3u\x1b[13u\x1b[9u\x1b[127u"},
     "K011B K1C0D K0F09 K0E08"},
    {"F3 old and new forms, F4", {"\x1b[R\x1b[1;1:3R\x1b[13~\x1b[S"}, "K3D00 K3D00 K3E00"},
    {"F5 to F8 with releases", {"\x1b[15~\x1b[15;1:3~\x1b[19~"}, "K3F00 K4200"},
    {"F9, then with either Shift",
     {"\x1b[20~\x1b[20;1:3~\x1b[57441;2u\x1b[20;2~\x1b[20;2:3~\x1b[57441;2:3u\x1b[57447;2u\x1b[20;2~"},
     "K4300 F7F=02 K5C00 F7F=00 F7F=01 K5C00"},
    {"Caps Lock then a", {"\x1b[57358u\x1b[57358;65:3u\x1b[97;65u"}, "F7F=40 K1E41"},
    {"Caps Lock with text field", {"\x1b[97;65;65u"}, "F7F=40 K1E41"},
    {"Shift resynchronised by the next key", {"\x1b[57441;2u\x1b[98u"}, "F7F=02 F7F=00 K3062"},
    {"focus lost lets held keys go", {"\x1b[57441;2u\x1b[57442;6u\x1b[O"}, "F7F=02 F7F=06 F7F=00"},
    {"non-ASCII text of a key", {"\x1b[233;;233u"}, "K0182"},
};

class KittyDecoder : public ::testing::TestWithParam<Case> {};

// In ESC [ 57447 ; 2 : 3 u the key is right Shift, 2 is one plus 1 for Shift, and 3 is a release:
// the flag goes although the modifier field still names it. Lock state comes in the same field:
// 129 is one plus 128 for Num Lock, so F7F=20 is queued ahead of the key. The release of an
// ordinary key gives no event.
TEST_P(KittyDecoder, GivesTheseEvents) {
    EXPECT_EQ(decode(GetParam().reads, true), GetParam().events) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Recorded, KittyDecoder, ::testing::ValuesIn(kittyCases), nameOf<Case>);

TEST(KittyDecoder, AModifierKeyReportTurnsTrackingOn) {
    term::Decoder decoder;
    pc::InputQueue out;
    // Kitty mode is not set beforehand: a modifier key reported by itself is proof enough, since
    // legacy input has no such report. The same report must already count as a key press.
    decoder.feed("\x1b[57447u", out);
    EXPECT_TRUE(decoder.kittyKeys());
    EXPECT_EQ(describe(out), "F7F=01");
}

TEST(DecoderReplies, KittyDa1PixelModeAndCellSize) {
    term::Decoder decoder;
    pc::InputQueue out;
    // Four replies in one read: the keyboard flags, the primary attributes, the state of mode 1016
    // and the cell size, height first. They are kept in replies() and must not reach the PC as
    // keys.
    decoder.feed("\x1b[?31u\x1b[?62;c\x1b[?1016;2$y\x1b[6;22;10t", out);
    EXPECT_EQ(decoder.replies().kittyFlags, 31);
    EXPECT_EQ(decoder.replies().kittyReplies, 1);
    EXPECT_TRUE(decoder.replies().primaryAttributes);
    EXPECT_EQ(decoder.replies().pixelMouseMode, 2);
    EXPECT_EQ(decoder.replies().cellWidth, 10);
    EXPECT_EQ(decoder.replies().cellHeight, 22);
    EXPECT_TRUE(out.empty());
}

// A cell size of 0 by 0 means the reports count cells; otherwise they count pixels of cells that
// large. The origin is the 0-based terminal cell where the PC screen starts.
struct MouseCase {
    const char* what;
    int originColumn, originRow, cellWidth, cellHeight;
    std::vector<std::string> reads;
    const char* events;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.what; }

// A cell is 8 units each way and reports count from 1: column 11, row 3 is 80,16. A column crossed
// gives 10 in dx and a row 5 in dy; the first report has nothing to compare with and gives 0.
// Outside the screen the cell is clamped first, so column 200, row 90 moves 79 columns and 24
// rows, 790 and 120. With pixels, 84 and 88 lie in columns 10 and 11, hence a dx of 10, while 84
// and 85 share column 10.
const MouseCase mouseCases[] = {
    {"motion without a button", 0, 0, 0, 0, {"\x1b[<35;11;3M", "\x1b[<35;12;3M"}, "P80,16,0,0 P88,16,10,0"},
    {"press, drag, release",
     0,
     0,
     0,
     0,
     {"\x1b[<0;13;3M", "\x1b[<32;16;4M", "\x1b[<0;16;4m"},
     "P96,16,0,0 B1 P120,24,30,5 B0"},
    {"right and middle",
     0,
     0,
     0,
     0,
     {"\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m\x1b[<1;1;1m"},
     "P0,0,0,0 B2 B6 B4 B0"},
    {"the wheel presses nothing", 0, 0, 0, 0, {"\x1b[<64;1;1M\x1b[<65;1;1M"}, "P0,0,0,0"},
    {"the centred screen's corner", 5, 1, 0, 0, {"\x1b[<0;6;2M"}, "P0,0,0,0 B1"},
    {"outside the screen is its edge",
     5,
     1,
     0,
     0,
     {"\x1b[<35;1;1M\x1b[<35;200;90M"},
     "P0,0,0,0 P639,199,790,120"},
    // Motion is a cell's worth for each cell boundary crossed, as with cell reports.
    {"pixels: motion into the next cell",
     0,
     0,
     10,
     22,
     {"\x1b[<35;105;47M", "\x1b[<35;110;69M"},
     "P84,17,0,0 P88,25,10,5"},
    {"pixels: motion inside a cell moves no cell",
     0,
     0,
     10,
     22,
     {"\x1b[<35;105;47M", "\x1b[<35;107;50M"},
     "P84,17,0,0 P85,18,0,0"},
    {"a report split across reads", 0, 0, 0, 0, {"\x1b[<0;2", ";3M"}, "P8,16,0,0 B1"},
};

class MouseDecoder : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseDecoder, GivesTheseEvents) {
    const MouseCase& c = GetParam();
    term::Decoder decoder;
    decoder.setOrigin(c.originColumn, c.originRow);
    decoder.setPixelMouse(c.cellWidth, c.cellHeight);
    pc::InputQueue out;
    for (const std::string& read : c.reads) decoder.feed(read, out);
    EXPECT_EQ(describe(out), c.events) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Recorded, MouseDecoder, ::testing::ValuesIn(mouseCases), nameOf<MouseCase>);

// One row short, the terminal's rows from the one left out on are one screen row further down.
TEST(MouseDecoderRowLeftOut, RowsBelowItAreOneFurtherDown) {
    // 0 runs the test with cell reports, 16 with pixel reports.
    for (int cellHeight : {0, 16}) {
        SCOPED_TRACE(cellHeight);
        term::Decoder decoder;
        // Terminal row 22 is the one left out, so terminal rows 21, 22 and 23 show screen rows 21,
        // 23 and 24.
        decoder.setOrigin(0, 0, 22);
        decoder.setPixelMouse(cellHeight / 2, cellHeight);
        pc::InputQueue out;
        auto at = [cellHeight](int row) {  // a left press on the terminal row, 0-based
            // Both forms count rows from 1: row 21 is 22 in cells, or 21 * 16 + 1 = 337 in pixels,
            // the row's first.
            std::string at =
                (cellHeight ? "0;" : "1;") + std::to_string(cellHeight ? row * cellHeight + 1 : row + 1);
            return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
        };
        decoder.feed(at(21) + at(22) + at(23), out);
        // Screen rows 21, 23 and 24 times 8 are 168, 184 and 192. The step over the missing row is
        // two rows of 5, so its dy is 10.
        EXPECT_EQ(describe(out), "P0,168,0,0 B1 B0 P0,184,0,10 B1 B0 P0,192,0,5 B1 B0");
    }
}

TEST(MouseDecoder, PixelReportsBeyondTheTerminalAreTakenAsCells) {
    term::Decoder decoder;
    decoder.setPixelMouse(10, 20, 80, 25);  // 800 x 500 pixels
    pc::InputQueue out;
    decoder.feed("\x1b[<35;400;250M", out);
    EXPECT_TRUE(decoder.pixelMouse());
    // 900 lies beyond the 800 pixels, so reports count as cells from this one on: column 900 is
    // clamped to 639 and row 10 is 9 * 8 = 72. Motion starts afresh with 0,0 instead of being
    // measured from the pixel report.
    decoder.feed("\x1b[<35;900;10M", out);  // no pixel of this terminal: a cell report after all
    EXPECT_FALSE(decoder.pixelMouse());
    // Read as cells this is 2 * 8 and 3 * 8. From column 79, row 9 it goes 77 columns back and 6
    // rows up, -770 and -30.
    decoder.feed("\x1b[<35;3;4M", out);
    EXPECT_EQ(describe(out), "P320,100,0,0 P639,72,0,0 P16,24,-770,-30");
}

TEST(DecoderWaits, OnlyAnUnfinishedSequenceWaitsAndThenGoes) {
    term::Decoder decoder;
    pc::InputQueue out;
    decoder.feed("x\x1b", out);  // an Esc at the end of a longer read may start a sequence
    EXPECT_TRUE(decoder.pending());
    // flush() stands for the pause after which the decoder stops waiting. Here it turns the
    // waiting Esc into the key, K011B.
    decoder.flush(out);
    decoder.feed("\x1b[", out);  // Alt+[ or the start of a sequence: waits
    EXPECT_TRUE(decoder.pending());
    // With its time up, ESC [ is taken as Alt+[, and Alt as right Shift makes that K1A7B, a '{'.
    decoder.flush(out);
    decoder.feed("\x1b[1;2", out);  // an unfinished sequence is dropped when its time is up
    decoder.flush(out);
    EXPECT_FALSE(decoder.pending());
    // Nothing of the dropped sequence may show: this a comes out plain, as K1E61 without flag
    // changes.
    decoder.feed("a", out);
    decoder.feed("\x1b\x1b", out);  // Esc twice in one read: the second may start a sequence
    EXPECT_TRUE(decoder.pending());
    decoder.flush(out);
    decoder.feed("\x1b[200~a\r", out);  // a paste's CR LF split between two reads
    // The LF opens a read but belongs to the CR that ended the last one, so the paste holds a
    // single K1C0D.
    decoder.feed("\nb\x1b[201~", out);
    EXPECT_EQ(describe(out), "K2D78 K011B F07=01 K1A7B F07=00 K1E61 K011B K011B Paste K1E61 K1C0D K3062 End");
}

TEST(DecoderHostileInput, ALongPasteIsTypedInFull) {
    term::Decoder decoder;
    pc::InputQueue out;
    std::string text;
    // Every hundredth character is a line end, so text[99] is the first of them; the rest run
    // through the alphabet.
    for (int i = 0; i < 100000; ++i) text += i % 100 == 99 ? '\n' : static_cast<char>('a' + i % 26);
    std::string stream = "\x1b[200~" + text + "\x1b[201~z";
    // Read by read, as the tty hands it over.
    for (size_t at = 0; at < stream.size(); at += 4096)
        decoder.feed(std::string_view(stream).substr(at, 4096), out);
    // 100000 keys, the two paste markers and the z. The test stops here on a wrong count, since
    // the fixed positions below could then be out of range.
    ASSERT_EQ(out.size(), 100003u);
    EXPECT_EQ(out[0].kind, pc::InputEvent::PasteBegins);
    // With the first marker gone, out[i] is the key for text[i], which puts PasteEnds at 100000;
    // once that is erased too, the z takes its place.
    out.pop_front();
    EXPECT_EQ(out[100000].kind, pc::InputEvent::PasteEnds);
    out.erase(out.begin() + 100000);
    EXPECT_EQ(out[0].code, 0x1E61);
    EXPECT_EQ(out[99].code, 0x1C0D);
    EXPECT_EQ(out[100000].code, 0x2C7A);
    for (const pc::InputEvent& e : out) ASSERT_EQ(e.kind, pc::InputEvent::Key);
}

TEST(DecoderHostileInput, RandomBytesThenAKeyStillGiveTheKey) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(4);
    for (bool kitty : {false, true}) {
        // One decoder lives through all 2000 rounds, so a chunk can start inside a paste that an
        // earlier one left open.
        term::Decoder decoder;
        decoder.setKittyKeys(kitty);
        pc::InputQueue out;
        for (int round = 0; round < 2000; ++round) {
            std::string chunk;
            int length = static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i) {
                // Mostly the bytes sequences are made of, so that the parser goes deep.
                static const char alphabet[] = "\x1b[;:<?0123456789~uMmABO\x80\xc3\xe2";
                // Three draws in four come from the alphabet, where sizeof less one leaves out the
                // closing NUL; the fourth can be any byte.
                chunk +=
                    random() % 4 ? alphabet[random() % (sizeof alphabet - 1)] : static_cast<char>(random());
            }
            decoder.feed(chunk, out);
            if (decoder.pending()) decoder.flush(out);
        }
        // After garbage (and the end of any paste it opened), a key is a key.
        out.clear();
        // An open paste is closed first, and what that queues, such as PasteEnds, is cleared away
        // so that only the events of q are checked.
        decoder.feed("\x1b[201~", out);
        decoder.flush(out);
        out.clear();
        decoder.feed("q", out);
        // Under the kitty protocol the key may first let go of modifiers the garbage pressed.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(describe({out.back()}), "K1071") << "kitty " << kitty;
        for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].kind, pc::InputEvent::Flags);
    }
}

}  // namespace

// Sequences that never end must not swallow what follows.
namespace overlong {

namespace {

// Compares the character byte only, so neither the scan code nor flag changes around the key
// matter.
bool typed(const pc::InputQueue& events, char ch) {
    for (const pc::InputEvent& e : events) {
        if (e.kind == pc::InputEvent::Key && (e.code & 0xFF) == static_cast<uint8_t>(ch)) return true;
    }
    return false;
}

// A sequence too long to be one the decoder knows is skipped up to its final byte; when that
// byte never comes, the pause that ends waiting must end the skipping too, or the next key
// typed would be taken for the final byte.
TEST(DecoderHostileInput, AKeyAfterAnOverlongSequenceThatNeverEndedIsTyped) {
    for (bool kitty : {false, true}) {
        SCOPED_TRACE(kitty ? "kitty keys" : "legacy keys");
        term::Decoder decoder;
        decoder.setKittyKeys(kitty);
        pc::InputQueue events;
        // A hundred parameter bytes and no final byte. Without the flush() after them, q would be
        // taken as that final byte and vanish.
        decoder.feed("\x1b[" + std::string(100, ':'), events);
        decoder.flush(events);
        events.clear();
        decoder.feed("q", events);
        EXPECT_TRUE(typed(events, 'q'));
    }
}

}  // namespace

}  // namespace overlong
