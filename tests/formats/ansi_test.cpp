// The ANSI reader over the files other tools write, and the writer: every cell comes back but
// those it reports, and its sequences stay short enough for other readers.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// The fields of a case go by position, so one can be given only when those before it are: many
// cases spell out "", false, 0 just to reach the note or the width behind them.
std::vector<ReaderCase> readerCases() {
    // SUB ends the drawn data, as the controls case shows with its F, so it stands between the art
    // and each SAUCE record here.
    Bytes sub = {0x1A};
    Bytes eighty;
    // Index 80 is the first glyph after a full row of 80, so finding Z at column 0 of row 1 proves
    // the width.
    for (int i = 0; i < 81; ++i) eighty.push_back(static_cast<uint8_t>(i == 80 ? 'Z' : 'a'));
    // SGR numbers its colours in another order than the VGA attribute: 31 is VGA 4, 44 is
    // background 1. So 5;44 gives 0x17 with bit 7 set, 0x97, and 1;31 gives 4 + 8 = 0x0C. In the
    // wrap case 34 glyphs fill the row and the cursor goes to row 1 at once; CR LF then takes it
    // to row 2, where x lands. In the cursor case w is drawn over u, because the position was
    // saved before u. Only the 250;250;80 and 196 colours have no exact VGA match, hence the count
    // of 2.
    return {
        {"ANSI 80 wide without SAUCE", Format::Ansi, eighty, {}, {{0, 1, 'Z', 7}}, "", false, 0, "", 80},
        {"iCE ANSI by SAUCE flag",
         Format::Ansi,
         bytesOf("\x1b[5;44mI") + sub + sauceRecord(SauceCharacter, 1, 34, SauceNonBlink, 8),
         {},
         {{0, 0, 'I', 0x97}},
         "",
         true},
        {"iCE ANSI by ?33h", Format::Ansi, bytesOf("\x1b[?33h\x1b[105mJ"), {}, {{0, 0, 'J', 0xD7}}, "", true},
        {"ANSI controls: CR ignored, TAB, lone ESC, SUB ends",
         Format::Ansi,
         bytesOf("A\tB\nC\rD\x1b"
                 "E\x1a"
                 "F"),
         {},
         {{0, 0, 'A', 7}, {9, 0, 'B', 7}, {0, 1, 'C', 7}, {1, 1, 'D', 7}, {2, 1, 'E', 7}, {3, 1, 0x20, 7}}},
        {"ANSI immediate wrap at the SAUCE width",
         Format::Ansi,
         bytesOf(std::string(34, 'w') + "\r\nx") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 37),
         {},
         {{33, 0, 'w', 7}, {0, 1, 0x20, 7}, {0, 2, 'x', 7}}},
        {"ANSI SGR: bold, blink, reset, inverse, default colours",
         Format::Ansi,
         bytesOf("\x1b[1;31ma\x1b[0;5;32;44mb\x1b[0m\x1b[7;36mc\x1b[27;39;49md\x1b[93;22me"),
         {},
         {{0, 0, 'a', 0x0C}, {1, 0, 'b', 0x92}, {2, 0, 'c', 0x30}, {3, 0, 'd', 0x07}, {4, 0, 'e', 0x0E}}},
        {"ANSI cursor moves and 2J",
         Format::Ansi,
         bytesOf("zz\x1b[2J\x1b[3;5Hp\x1b[2Aq\x1b[4Cr\x1b[3Ds\x1b[1Bt\x1b[su\x1b[10;1Hv\x1b[uw"),
         {},
         {{0, 0, 0x20, 7},
          {4, 2, 'p', 7},
          {5, 0, 'q', 7},
          {10, 0, 'r', 7},
          {8, 0, 's', 7},
          {9, 1, 't', 7},
          {10, 1, 'w', 7},
          {0, 9, 'v', 7}}},
        {"ANSI unknown sequences skipped",
         Format::Ansi,
         bytesOf("\x1b[1;2;3zA\x1b[?25lB\x1b[KC"),
         {},
         {{0, 0, 'A', 7}, {1, 0, 'B', 7}, {2, 0, 'C', 7}}},
        {"ANSI 24-bit and 256 colours to the nearest VGA colour",
         Format::Ansi,
         bytesOf("\x1b[38;2;250;250;80ma\x1b[38;2;255;255;85mb\x1b[48;5;196mc\x1b[0m\x1b[1;255;85;85td\x1b["
                 "38;5;9me"),
         {},
         {{0, 0, 'a', 0x0E}, {1, 0, 'b', 0x0E}, {2, 0, 'c', 0x4E}, {3, 0, 'd', 0x0C}, {4, 0, 'e', 0x0C}},
         "",
         false,
         2},
        {"ANSI cropped at --from", Format::Ansi, bytesOf("\x1b[6;41Hk"), {40, 5, 0}, {{0, 0, 'k', 7}}},
        {"ANSI --width over SAUCE",
         Format::Ansi,
         bytesOf("abcd") + sub + sauceRecord(SauceCharacter, 1, 80, 0, 4),
         {0, 0, 2},
         {{0, 1, 'c', 7}},
         "",
         false,
         0,
         "",
         2},
        {"ANSI SAUCE naming the VGA font",
         Format::Ansi,
         bytesOf("v") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 1, 0, "", "IBM VGA"),
         {},
         {{0, 0, 'v', 7}}},
    };
}

TEST(Ansi, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

// The cells of `text` from `column` on in one row, each in `attribute`: a space checks a blank.
std::vector<Cell> row(int r, const std::string& text, uint8_t attribute = 7, int column = 0) {
    std::vector<Cell> cells;
    // Columns simply count up from `column` with no wrap, so row(0, "C", 0x0C, 1) is the one cell
    // at column 1. The cast keeps bytes above 0x7F as glyph numbers where char is signed.
    for (size_t i = 0; i < text.size(); ++i)
        cells.push_back({column + static_cast<int>(i), r, static_cast<uint8_t>(text[i]), attribute});
    return cells;
}

using formats_test::operator+;

// Declaring an operator+ in this namespace hides the one the using directive brings in; the
// using-declaration above names that one again so both stay overloads, and files can still be
// joined with +. The left side is taken by value and extended, so chained sums keep the cells in
// the order written.
std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bold adds 8 to the eight SGR colours only; a colour given by its value is that colour.
// A file larger than the window the readers keep of it: sequences and strings that straddle a
// window's end are read whole, from the disk as from memory (expectRead compares the two).
TEST(Ansi, WhatStraddlesTheReadersWindowIsReadWhole) {
    std::vector<ReaderCase> cases;
    // These are the offsets at which the OSC string starts. With 65536 - 1 only its ESC lies
    // before the edge, with - 2 the ESC and the bracket, with - 4 also "0;". At 65536 it opens the
    // next window, and the last value splits it at the second edge.
    for (size_t at : {65536u - 4, 65536u - 2, 65536u - 1, 65536u, 2 * 65536u - 3}) {
        Bytes file = bytesOf("\x1b[20B");  // below the page: what follows draws nothing on it
        while (file.size() < at) file.push_back(file.size() % 81 == 80 ? '\n' : 'x');
        // The filler loop counts the cursor sequence too, so this begins exactly at `at`.
        // Foreground 31 with bold is 0x0C and background 44 is 1, together 0x1C. The @X2F is a
        // PCBoard colour code, but in an ANSI file it has to stay plain glyphs, which the '@'
        // expected at column 1 checks.
        file = file + bytesOf("\x1b]0;a title\x07\x1b[1;1H\x1b[1;31;44mZ@X2Fq");
        cases.push_back({"a sequence from the window's end",
                         Format::Ansi,
                         file,
                         {},
                         {{0, 0, 'Z', 0x1C}, {1, 0, '@', 0x1C}},
                         "",
                         false,
                         0,
                         "an OSC string"});
        cases.back().name = at == 65536u ? "at the window's end" : "across a window's end";
    }
    for (const ReaderCase& c : cases) expectRead(c);
}

TEST(Ansi, BoldBrightensOnlyTheEightColours) {
    // 170;170;170 is exactly VGA 7, so A must be 0x07; were bold added it would be 0x0F. Bold
    // stays on meanwhile: the later 31 gives 4 + 8 = 0x0C and 32 gives 2 + 8 = 0x0A. Entry 37 of
    // the 256 colours is 0;175;175, nearest to VGA cyan 3, and counts as one mapped colour, while
    // entry 1 is one of the sixteen and counts none.
    const ReaderCase cases[] = {
        {"bold then a 24-bit t foreground",
         Format::Ansi,
         bytesOf("\x1b[1;30m\x1b[1;170;170;170tA"),
         {},
         row(0, "A", 0x07)},
        {"bold then 38;2, then 31 brightened again",
         Format::Ansi,
         bytesOf("\x1b[1m\x1b[38;2;170;0;0mB\x1b[31mC"),
         {},
         row(0, "B", 0x04) + row(0, "C", 0x0C, 1)},
        {"bold then 38;5 below 16, then 32",
         Format::Ansi,
         bytesOf("\x1b[1;38;5;1mD\x1b[32mE"),
         {},
         row(0, "D", 0x04) + row(0, "E", 0x0A, 1)},
        {"bold then 38;5 above 16",
         Format::Ansi,
         bytesOf("\x1b[1;38;5;37mF"),
         {},
         row(0, "F", 0x03),
         "",
         false,
         1},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

// CSI as ECMA-48 has it: a sequence with an intermediate byte or a private marker is another
// command than its final byte alone, and ignored unless it is one we know.
TEST(Ansi, SequencesWithIntermediatesOrPrivateMarkersAreOtherCommands) {
    // Read by its final byte alone, "3;0 D" would move the cursor three columns left and X would
    // overwrite F; the expected row has X straight after H. The sub-parameter case takes 38:2 with
    // an empty colour space field and 48:2 without that field. U keeps V's foreground 2 and gets
    // background 1, hence 0x12. In the last case the malformed sequence is dropped up to and
    // including its D, so C follows B.
    const ReaderCase cases[] = {
        {"font selection, cursor style, private and soft reset",
         Format::Ansi,
         bytesOf("ABCDEFGH\x1b[3;0 D\x1b[0;255 DX\x1b[1 q\x1b[=1n\x1b[!pY"),
         {},
         row(0, "ABCDEFGHXY  ")},
        {"sub-parameters",
         Format::Ansi,
         bytesOf("\x1b[4:3mZ\x1b[38:2::170:0:0mW\x1b[38:5:2mV\x1b[48:2:0:0:170mU"),
         {},
         row(0, "Z", 0x07) + row(0, "W", 0x04, 1) + row(0, "V", 0x02, 2) + row(0, "U", 0x12, 3)},
        {"a parameter byte after an intermediate", Format::Ansi, bytesOf("AB\x1b[ 1DC"), {}, row(0, "ABC")},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

// Control strings run to their terminator and draw nothing; the notes say what was skipped.
TEST(Ansi, ControlStringsAreSkipped) {
    // The byte count in the hyperlink note includes introducer and terminator: 5 + 11 + 1 for the
    // first string and 5 + 2 for the second make 24. The blank expected after the last glyph shows
    // that nothing of a string was drawn. Without a terminator the rest of the file belongs to the
    // string, so B is lost. An ESC that does not begin ST ends the string and still starts its own
    // sequence, so the last B is red.
    const ReaderCase cases[] = {
        {"OSC 8 hyperlink, ended by BEL and by ST",
         Format::Ansi,
         bytesOf("A\x1b]8;;http://a.b/\aB\x1b]8;;\x1b\\C"),
         {},
         row(0, "ABC "),
         "",
         false,
         0,
         "2 OSC strings (24 bytes)"},
        {"DCS font",
         Format::Ansi,
         bytesOf("A\x1bP0;1;0;16;0;0{ @AAAA\x1b\\B"),
         {},
         row(0, "AB "),
         "",
         false,
         0,
         "a DCS string"},
        {"APC",
         Format::Ansi,
         bytesOf("A\x1b_Gf=24;AAAA\x1b\\B"),
         {},
         row(0, "AB "),
         "",
         false,
         0,
         "an APC string"},
        {"PM", Format::Ansi, bytesOf("A\x1b^private\x1b\\B"), {}, row(0, "AB "), "", false, 0, "a PM string"},
        {"SOS",
         Format::Ansi,
         bytesOf("A\x1bXstart\x1b\\B"),
         {},
         row(0, "AB "),
         "",
         false,
         0,
         "an SOS string"},
        {"unterminated DCS",
         Format::Ansi,
         bytesOf("A\x1bPq#0;2;0;0;0B"),
         {},
         row(0, "A "),
         "",
         false,
         0,
         "to the end of the data"},
        {"an escape in a string ends it",
         Format::Ansi,
         bytesOf("A\x1b]0;title\x1b[31mB"),
         {},
         row(0, "A") + row(0, "B", 0x04, 1),
         "",
         false,
         0,
         "an OSC string"},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

// Erase and edit as a terminal does them on the art's canvas; erased cells take the background.
TEST(Ansi, EraseAndEditAsATerminal) {
    Bytes sub = {0x1A};
    // EL 1 and ED 1 include the cursor's own cell: after FOO the cursor is at column 3, and TEST
    // starts there. ICH at column 1 turns ABCD into A, two blanks, BCD, and X fills the first
    // blank. In the coloured DCH the canvas is 6 wide and column 5 was never drawn. Deleting two
    // cells at column 1 moves that cell to column 3 with its 0x07, and only columns 4 and 5 are
    // new blanks in 0x17.
    const ReaderCase cases[] = {
        {"EL 0",
         Format::Ansi,
         bytesOf("\x1b[44mABCDEF\x1b[4D\x1b[K"),
         {},
         row(0, "AB", 0x17) + row(0, "    ", 0x17, 2) + row(0, " ", 0x17, 33)},
        {"EL 1", Format::Ansi, bytesOf("FOO\x1b[1KTEST"), {}, row(0, "   TEST ")},
        {"EL 2", Format::Ansi, bytesOf("ABC\x1b[2KD"), {}, row(0, "   D ")},
        {"ED 0",
         Format::Ansi,
         bytesOf("AB\nCD\nEF\x1b[2;2H\x1b[J"),
         {},
         row(0, "AB") + row(1, "C ") + row(2, "  ")},
        {"ED 1",
         Format::Ansi,
         bytesOf("AB\nCD\nEF\x1b[2;1H\x1b[1J"),
         {},
         row(0, "  ") + row(1, " D") + row(2, "EF")},
        {"CNL", Format::Ansi, bytesOf("AB\x1b[2EC"), {}, row(0, "AB") + row(2, "C ")},
        {"CPL", Format::Ansi, bytesOf("\n\nABC\x1b[1FD"), {}, row(1, "D ") + row(2, "ABC")},
        {"CHA", Format::Ansi, bytesOf("AB\x1b[5GC"), {}, row(0, "AB  C ")},
        {"VPA", Format::Ansi, bytesOf("AB\x1b[4dC"), {}, row(0, "AB ") + row(3, "  C ")},
        {"ICH", Format::Ansi, bytesOf("ABCD\x1b[3D\x1b[2@X"), {}, row(0, "AX BCD ")},
        {"ICH pushes cells off the canvas's edge",
         Format::Ansi,
         bytesOf("abcdef\x1b[1;1H\x1b[2@") + sub + sauceRecord(SauceCharacter, 1, 6, 0, 8),
         {},
         row(0, "  abcd ")},
        {"DCH", Format::Ansi, bytesOf("ABCDE\x1b[4D\x1b[2P"), {}, row(0, "ADE   ")},
        {"DCH in a colour: the blanks coming in at the row's end take it",
         Format::Ansi,
         bytesOf("\x1b[44mABCDE\x1b[1;2H\x1b[2P") + sub + sauceRecord(SauceCharacter, 1, 6, 0, 15),
         {},
         row(0, "ADE", 0x17) + row(0, " ", 0x07, 3) + row(0, "  ", 0x17, 4)},
        {"DCH brings in cells from outside the page",
         Format::Ansi,
         bytesOf("ABCDEFGH\x1b[1G\x1b[2P"),
         {2, 0, 0},
         row(0, "EFGH ")},
        {"ECH", Format::Ansi, bytesOf("ABCDE\x1b[4D\x1b[2XZ"), {}, row(0, "AZ DE ")},
        {"REP",
         Format::Ansi,
         bytesOf("\x1b[31mAB\x1b[3b\x1b[32mC"),
         {},
         row(0, "ABBBB", 0x04) + row(0, "C", 0x02, 5)},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

// REP draws what the glyphs written out draw, through rows the page keeps and rows it does not,
// without wrap and in the last row the reader keeps.
TEST(Ansi, RepeatDrawsAsTheGlyphsWrittenOut) {
    struct Case {
        const char* name;
        // REP n follows a glyph already drawn, so the written-out text has n + 1 of them: 300b
        // stands against 301 letters. In most cases a different glyph follows, to show where the
        // cursor was left.
        std::string repeated, writtenOut;
        Placement placement;
    };
    const std::string last = "\x1b[99999;1H";  // the reader's last row
    // In the first case the page starts at row 3 of art 80 wide: 240 of the 301 glyphs fill the
    // rows above it, the other 61 land in row 3, and B comes at column 61. Without wrap the
    // surplus glyphs all fall on the last column, where B then replaces them.
    const Case cases[] = {
        {"into the page from above", "A\x1b[300bB", std::string(301, 'A') + "B", {0, 3, 0}},
        {"through the page and back up",
         "\x1b[31mX\x1b[3000bY\x1b[40AZ",
         "\x1b[31m" + std::string(3001, 'X') + "Y\x1b[40AZ",
         {5, 0, 0}},
        {"below the page",
         "\x1b[30;1HQ\x1b[500bR\x1b[20;3HS",
         "\x1b[30;1H" + std::string(501, 'Q') + "R\x1b[20;3HS",
         {}},
        {"from above, after a glyph on the page",
         "\x1b[2;1HA\x1b[1;1H\x1b[100b",
         "\x1b[2;1HA\x1b[1;1H" + std::string(100, 'A'),
         {0, 1, 0}},
        {"without wrap, on the page",
         "\x1b[?7lA\x1b[500bB\x1b[1;3HC",
         "\x1b[?7l" + std::string(501, 'A') + "B\x1b[1;3HC",
         {40, 0, 0}},
        {"without wrap, below the page",
         "\x1b[?7l\x1b[30;1HA\x1b[500bB",
         "\x1b[?7l\x1b[30;1H" + std::string(501, 'A') + "B",
         {}},
        {"in the last row, not kept",
         last + "X\x1b[250bY\x1b[1;1HZ",
         last + std::string(251, 'X') + "Y\x1b[1;1HZ",
         {}},
        {"in the last row, kept", last + "X\x1b[250bY", last + std::string(251, 'X') + "Y", {70, 65535, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Art repeated = readAnsi(bytesOf(c.repeated), c.placement),
            writtenOut = readAnsi(bytesOf(c.writtenOut), c.placement);
        EXPECT_EQ(repeated.page, writtenOut.page);
        EXPECT_EQ(repeated.width, writtenOut.width);
        EXPECT_EQ(repeated.height, writtenOut.height);
        // The counts must agree as well as the picture: a repeat whose cells are not drawn one by
        // one still has to count the cells on the page and those left out.
        EXPECT_EQ(repeated.cellsOnPage, writtenOut.cellsOnPage);
        EXPECT_EQ(repeated.cellsLeftOut, writtenOut.cellsLeftOut);
        EXPECT_EQ(repeated.mappedColours, writtenOut.mappedColours);
    }
}

// A REP of 99999 glyphs is eight bytes: a file of them draws no cell the page cannot show.
TEST(Ansi, RepeatCountsCostNoMoreThanThePageShows) {
    std::string file = "A";
    for (int i = 0; i < 20000; ++i) file += "\x1b[99999b";
    // A steady clock, so that a change of the system time during the run cannot upset the limit.
    auto start = std::chrono::steady_clock::now();
    Art art = readAnsi(bytesOf(file), {});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The last column and row of the page, so the repeats must have filled it to its end. About
    // two billion glyphs at 80 to a row would need some 25 million rows; the height stops at 65537
    // instead.
    EXPECT_EQ(glyphAt(art.page, 33, 17), 'A');
    EXPECT_EQ(art.height, 65537);
    // Two billion glyphs drawn one by one took nine seconds; the cells the page keeps, milliseconds.
    EXPECT_LT(seconds, 2.0);
}

TEST(Ansi, KeepsEveryCellButTheReportedOnes) {
    for (AnsiLayout layout : {AnsiLayout::Canvas, AnsiLayout::Screen}) {
        for (bool dos : {false, true}) {
            WriteOptions options;
            options.layout = layout;
            options.dos = dos;
            for (const Page& page : testPages()) {
                // The report must come from the same page and options as the file, since `dos`
                // changes which glyphs are replaced.
                std::vector<Substitution> substituted = ansiSubstitutions(page, options);
                Bytes file = writeAnsi(page, options);
                Page back = readAnsi(file, {}).page;
                std::set<int> reported;
                for (const Substitution& s : substituted) {
                    // A page is glyph and attribute pairs, row by row: column 3 of row 2 is cell 2
                    // * 34 + 3 = 71, with its glyph at byte 142 and its attribute at 143.
                    int cell = s.row * PageColumns + s.column;
                    reported.insert(cell);
                    EXPECT_EQ(page[static_cast<size_t>(cell * 2)], s.glyph);
                    EXPECT_EQ(back[static_cast<size_t>(cell * 2)], s.writtenAs);
                }
                for (int cell = 0; cell < PageColumns * PageRows; ++cell) {
                    size_t at = static_cast<size_t>(cell * 2);
                    // Reported cells had their glyph checked against writtenAs above; the others
                    // must come back unchanged. The attribute is compared for both kinds, as a
                    // substitution may change only the glyph.
                    if (!reported.count(cell)) {
                        ASSERT_EQ(back[at], page[at]) << "glyph of cell " << cell << " dos " << dos;
                    }
                    ASSERT_EQ(back[at + 1], page[at + 1]) << "attribute of cell " << cell;
                }
            }
        }
    }
}

TEST(Ansi, ReportsExactlyTheGlyphsItCannotCarry) {
    Page page = blankPage();
    const uint8_t glyphs[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B, 0x41};
    // Only the glyph bytes of the first nine cells are set; the attributes stay those of the blank
    // page. 0x41 is an ordinary letter that must not be reported.
    for (size_t i = 0; i < sizeof glyphs; ++i) page[i * 2] = glyphs[i];
    for (bool dos : {false, true}) {
        WriteOptions options;
        options.dos = dos;
        std::vector<Substitution> substituted = ansiSubstitutions(page, options);
        Bytes file = writeAnsi(page, options);
        std::set<uint8_t> reported;
        for (const Substitution& s : substituted) reported.insert(s.glyph);
        // Tab, line feed, carriage return, SUB and ESC act as controls when read back, so they are
        // replaced in either mode; `dos` adds NUL, BEL and backspace.
        std::set<uint8_t> expected = {0x09, 0x0A, 0x0D, 0x1A, 0x1B};
        if (dos) expected.insert({0x00, 0x07, 0x08});
        EXPECT_EQ(reported, expected) << "dos " << dos;
        // The data before the EOF byte holds none of them but line ends and escapes that start
        // sequences; the line ends and cell positions are checked by the round trip above.
        size_t dataEnd = file.size() - 129;
        // The 129 bytes at the end are SUB and the 128-byte SAUCE record. The check also guards
        // the loop below: should the writer put anything more between them, dataEnd would point
        // elsewhere.
        ASSERT_EQ(file[dataEnd], 0x1A);
        for (size_t i = 0; i < dataEnd; ++i) {
            if (file[i] == 0x1B) {
                // Reading i + 1 stays inside the file, because the SUB at dataEnd follows the last
                // byte looked at.
                EXPECT_EQ(file[i + 1], '[');
            }
            if (file[i] == 0x0A || file[i] == 0x0D || file[i] == 0x1B) continue;
            EXPECT_FALSE(expected.count(file[i])) << "byte " << int(file[i]) << " at " << i;
        }
    }
}

// Text-art readers accept no SGR longer than 14 bytes after ESC [.
TEST(Ansi, SequencesStayShort) {
    for (const Page& page : testPages()) {
        Bytes file = writeAnsi(page, {});
        for (size_t i = 0; i + 1 < file.size(); ++i) {
            if (file[i] != 0x1B) continue;
            ASSERT_EQ(file[i + 1], '[');
            // Skips ESC [ and runs to the final byte, 0x40 to 0x7E. The length counts parameters
            // and final byte: 0;1;34;44m would be 10.
            size_t end = i + 2;
            while (end < file.size() && !(file[end] >= 0x40 && file[end] <= 0x7E)) ++end;
            EXPECT_LE(end - (i + 2) + 1, 14u);
        }
    }
}

// PCBoard: the ANSI reader's text with @X codes (the attribute byte in hex) and @CLS@.
TEST(PcBoard, ReaderEdgeCases) {
    Bytes sub = {0x1A};
    // A colour code takes exactly two hex digits, so in @X8Eb the b is a glyph though it is a hex
    // digit too. @POS counts from 1: 10 is column 9, and 999 stops at column 19 of a 20-wide
    // canvas. The e drawn there wraps to row 1 and CR LF goes on to row 2. There @POS:x@ has no
    // number and is drawn as text, with its colon at column 4.
    const ReaderCase cases[] = {
        {"PCBoard colour codes set the attribute byte, blink and all",
         Format::PcBoard,
         bytesOf("@X1FHi@X8Eb\r\n@X07x"),
         {},
         {{0, 0, 'H', 0x1F}, {1, 0, 'i', 0x1F}, {2, 0, 'b', 0x8E}, {0, 1, 'x', 0x07}},
         "",
         false,
         0,
         "",
         80},
        {"PCBoard @ that starts no code is a glyph",
         Format::PcBoard,
         bytesOf("a@b @X1 @Xgg"),
         {},
         {{1, 0, '@', 0x07}, {2, 0, 'b', 0x07}, {4, 0, '@', 0x07}, {5, 0, 'X', 0x07}, {8, 0, '@', 0x07}}},
        {"PCBoard @CLS@ clears the screen",
         Format::PcBoard,
         bytesOf("gone@CLS@@X2Ek"),
         {},
         {{0, 0, 'k', 0x2E}, {1, 0, 0x20, 0x07}}},
        {"PCBoard @POS:n@ moves to column n",
         Format::PcBoard,
         bytesOf("ab@POS:10@c@POS:2@d@POS:999@e\r\n@POS:x@"),
         {0, 0, 20},
         {{0, 0, 'a', 0x07},
          {1, 0, 'd', 0x07},
          {9, 0, 'c', 0x07},
          {19, 0, 'e', 0x07},
          {0, 2, '@', 0x07},
          {4, 2, ':', 0x07}},
         "",
         false,
         0,
         "",
         20},
        {"PCBoard keeps ANSI sequences",
         Format::PcBoard,
         bytesOf("@X07\x1b[1;31mr"),
         {},
         {{0, 0, 'r', 0x0C}}},
        {"PCBoard width from SAUCE",
         Format::PcBoard,
         bytesOf("abc") + sub + sauceRecord(SauceCharacter, SaucePcBoard, 2, 0, 3),
         {},
         {{0, 1, 'c', 0x07}},
         "",
         false,
         0,
         "",
         2},
    };
    for (const ReaderCase& c : cases) expectRead(c);
}

}  // namespace
