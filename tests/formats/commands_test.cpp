// The command line as a user meets it: real files in a fresh folder, the program's exit status,
// its messages and the bytes it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "formats_support.h"
#include "support/command_output.h"
#include "text/vgafont.h"

namespace {

using formats::Bytes;
using formats_test::bytesOf;
using formats_test::decode;
using formats_test::operator+;
using formats_test::randomPage;
using formats_test::Result;
using formats_test::runTpedit;
using formats_test::samplePage;
using formats_test::TempFolder;

// Runs the built tpedit in a temporary folder and compares its exit status, its messages and the
// files it leaves with what is expected. Fixtures write a sample page as DEMO.NFO before the test
// body runs; a test adds its own inputs, runs commands, mostly through runTpedit, and reads the
// results back from the folder. Steps inside a test build on each other, since one command's
// output is often the next one's input. The later suites cover contact sheets, info's descriptions
// and standard input and output.
class Commands : public testing::Test {
protected:
    Commands() {
        Bytes demo(page_.begin(), page_.end());
        // Adds 352 bytes of 0xAB after the page's 1224. Later tests expect DEMO.NFO to stay 1576
        // bytes long, so an import that cut the file to its page would be noticed.
        demo.resize(1576, 0xAB);  // a database file holds more than the page
        folder_.write("DEMO.NFO", demo);
    }
    // Reads the first 1224 bytes, 34 x 18 cells of a character and an attribute byte, and drops
    // what follows, be it the rest of a title file or a SAUCE record. The min stops resize from
    // padding a shorter file with zeros, so a short file compares unequal to a page.
    Bytes pageOf(const std::string& name) const {
        Bytes bytes = folder_.read(name);
        bytes.resize(std::min<size_t>(bytes.size(), 1224));
        return bytes;
    }
    // Hands the status back without judging it. Assert it before reading an output file, so that a
    // failed command shows its own message instead of a later mismatch.
    Result run(const std::vector<std::string>& arguments) const { return runTpedit(folder_, arguments); }

    // Members are initialised in this order and before the constructor's body, which needs both
    // the folder and the page.
    TempFolder folder_;
    formats::Page page_ = samplePage();
};

// The round trip through ANSI can be exact only while the sample page holds no glyph that ANSI
// cannot carry; keep to that when changing the sample.
TEST_F(Commands, ExportThenImportGivesThePageBackAndLeavesTheRestOfTheFile) {
    for (const char* extension : {"ans", "bin", "xb"}) {
        SCOPED_TRACE(extension);
        std::string out = std::string("demo.") + extension;
        Result exported = run({"export", "demo", out});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // Written anew for each format, so the page found afterwards cannot be left over from the
        // round before. 0x55 differs from the 0xAB in DEMO.NFO, which tells a kept tail of 776
        // bytes from one copied out of the source.
        folder_.write("COPY.NFO", Bytes(2000, 0x55));
        Result imported = run({"import", out, "copy"});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_NE(imported.out.find("COPY.NFO"), std::string::npos) << imported.out;
        EXPECT_EQ(pageOf("COPY.NFO"), Bytes(page_.begin(), page_.end()));
        Bytes copy = folder_.read("COPY.NFO");
        ASSERT_EQ(copy.size(), 2000u);
        EXPECT_TRUE(std::all_of(copy.begin() + 1224, copy.end(), [](uint8_t b) { return b == 0x55; }));
    }
}

TEST_F(Commands, BatchExportNamesEachOutputAfterItsPage) {
    formats::Page other = randomPage(3);
    folder_.write("OTHER.NFO", Bytes(other.begin(), other.end()));
    std::filesystem::create_directory(folder_.path("out"));
    // One page is named without its extension and one with it; both outputs take the bare name
    // plus .bin. With --no-sauce a BIN file is the 1224 page bytes alone, so whole files can be
    // compared with the pages.
    Result exported = run({"export", "DEMO", "OTHER.NFO", "--to", "bin", "--out-dir", "out", "--no-sauce"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(folder_.read("out/DEMO.bin"), Bytes(page_.begin(), page_.end()));
    EXPECT_EQ(folder_.read("out/OTHER.bin"), Bytes(other.begin(), other.end()));
}

TEST_F(Commands, AnsiReportsCellsItCannotCarryAndStrictWritesNothing) {
    Bytes page(page_.begin(), page_.end());
    // Row 2, column 5, with 34 cells to a row and two bytes to a cell: (2 x 34 + 5) x 2 = 146, the
    // character byte. The message also counts from zero and puts the column first, hence 5,2.
    page[(2 * 34 + 5) * 2] = 0x1A;
    folder_.write("ODD.NFO", page);
    Result warned = run({"export", "odd", "odd.ans"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("cell 5,2 (column,row): glyph 1Ah cannot be written in ANSI; written as 10h"),
              std::string::npos)
        << warned.err;
    EXPECT_NE(warned.err.find("use .bin or .xb for an exact copy"), std::string::npos);
    EXPECT_TRUE(folder_.exists("odd.ans"));

    // --strict turns the warning into a failure, and no strict.ans may be left under the output's
    // name.
    Result strict = run({"export", "odd", "strict.ans", "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_FALSE(folder_.exists("strict.ans"));
}

TEST_F(Commands, BadInputIsRefusedWithItsNameAndNothingIsWritten) {
    // Six bytes: the five of the signature and one more, so the file starts as an XBin but ends
    // inside its 11-byte header.
    folder_.write("art.xb", bytesOf("XBIN\x1a\x22"));
    folder_.write("art.bin", Bytes(page_.begin(), page_.end()));
    folder_.write("SHORT.NFO", Bytes(1000, 0));
    folder_.write("empty.ans", {});
    // Only control sequences and a line end: the file is not empty, yet it places no character,
    // and that has a message of its own, apart from the one for empty.ans.
    folder_.write("codes.ans", bytesOf("\x1b[0m\x1b[2J\r\n"));
    // Five characters on an 80-column row. --from 40,0 lies inside the 80 x 1 grid but beyond
    // column 4, so the refusal rests on the cells that were written and not on the grid's size.
    folder_.write("small.ans", bytesOf("hello"));
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message;
        int status;
    };
    // Status 2 goes with the messages that point to --help, which are about the command line;
    // status 1 goes with those about a file's name, state or contents. The wording is compared in
    // full, so a changed message in the program has to be changed here too.
    const Refusal refusals[] = {
        {{"import", "art.xb", "DEMO"}, "tpedit: art.xb: not an XBin file: header is 6 bytes, needs 11\n", 1},
        {{"export", "art.xb", "out.bin"},
         "tpedit: art.xb: not an XBin file: header is 6 bytes, needs 11\n",
         1},
        {{"import", "art.bin", "SHORT"},
         "tpedit: SHORT.NFO: not a title file: 1000 bytes, needs at least 1224\n",
         1},
        {{"import", "art.bin", "missing"},
         "tpedit: missing.NFO: no such title file (--create makes a new one)\n",
         1},
        {{"import", "art.bin", "demo", "--create"}, "tpedit: demo.NFO: exists already; not replaced\n", 1},
        {{"export", "art.bin", "art.bin"}, "tpedit: art.bin: is an input; not overwritten\n", 1},
        {{"export", "nothing", "out.bin"}, "tpedit: nothing: no such file\n", 1},
        {{"export", "DEMO", "out.bin", "--title", std::string(36, 't')},
         "tpedit export: --title is 36 characters; SAUCE holds 35 (try tpedit export --help)\n",
         2},
        {{"export", "DEMO", "out.gif"},
         "tpedit export: out.gif: the name says no format tpedit writes (.png, .ans, .bin, .xb, .txt) "
         "(try tpedit export --help)\n",
         2},
        {{"export", "DEMO", "out.ans", "--dots", "8"},
         "tpedit export: --dots does not apply to out.ans: it sets a PNG's cell width (try tpedit export "
         "--help)\n",
         2},
        {{"export", "DEMO", "out.png", "--layout", "screen"},
         "tpedit export: --layout does not apply to out.png: it sets an ANSI file's lines (try tpedit export "
         "--help)\n",
         2},
        {{"export", "DEMO", "--to", "txt", "--no-sauce"},
         "tpedit export: --no-sauce does not apply to DEMO.txt: it sets whether a BIN file has a SAUCE "
         "record "
         "(try tpedit export --help)\n",
         2},
        {{"cat", "DEMO", "-x"}, "tpedit cat: unknown option -x (try tpedit cat --help)\n", 2},
        {{"export", "DEMO", "nofolder/out.bin"},
         "tpedit: nofolder/out.bin: cannot create a file beside it: No such file or directory\n",
         1},
        // Art that leaves the page blank is not what the user meant.
        {{"import", "empty.ans", "DEMO"}, "tpedit: empty.ans: is empty: there is no page in it\n", 1},
        {{"cat", "empty.ans"}, "tpedit: empty.ans: is empty: there is no page in it\n", 1},
        {{"import", "codes.ans", "DEMO"}, "tpedit: codes.ans: holds no cell: there is no page in it\n", 1},
        {{"export", "codes.ans", "out.bin"}, "tpedit: codes.ans: holds no cell: there is no page in it\n", 1},
        {{"import", "small.ans", "DEMO", "--from", "40,0"},
         "tpedit: small.ans: the page at --from 40,0 holds no cell of the art (80 x 1 cells)\n",
         1},
        {{"import", "art.bin", "DEMO", "--from", "0,18"},
         "tpedit: art.bin: the page at --from 0,18 holds no cell of the art (34 x 18 cells)\n",
         1},
        {{"cat", "DEMO", "--ice", "--no-ice"},
         "tpedit cat: --ice and --no-ice together (try tpedit cat --help)\n",
         2},
    };
    Bytes demoBefore = folder_.read("DEMO.NFO");
    for (const Refusal& refusal : refusals) {
        std::string command;
        for (const std::string& argument : refusal.arguments) command += argument + " ";
        SCOPED_TRACE(command);
        Result refused = run(refusal.arguments);
        EXPECT_EQ(refused.status, refusal.status);
        // Takes the first line with its newline, so that further lines do not matter. Without a
        // newline, npos + 1 wraps round to 0 and the empty string fails against the message.
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1), refusal.message);
    }
    EXPECT_EQ(folder_.read("DEMO.NFO"), demoBefore);
    EXPECT_EQ(folder_.read("SHORT.NFO"), Bytes(1000, 0));
    std::vector<std::string> names = folder_.names();
    // Byte order puts capitals before small letters, so DEMO.NFO and SHORT.NFO lead. The whole
    // list is compared so that a stray output of a refused command, such as out.bin, shows up as
    // well.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DEMO.NFO", "SHORT.NFO", "art.bin", "art.xb", "codes.ans",
                                               "empty.ans", "small.ans"}));

    // Only cells the page leaves out are said to be left out.
    Result small = run({"import", "small.ans", "DEMO"});
    // The grid is 80 columns wide and the page takes 34, but the five cells of hello fit, so the
    // summary says nothing of cells left out.
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(small.out, "small.ans -> DEMO.NFO: ANSI 80 x 1 (width from the ANSI default), page from 0,0\n");
}

TEST_F(Commands, EachCommandHasItsHelp) {
    for (const char* command : {"cat", "export", "import", "info"}) {
        for (const char* help : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(command) + " " + help);
            Result shown = run({command, help});
            EXPECT_EQ(shown.status, 0) << shown.err;
            // 17 is the length of the expected text. The help of all four commands starts with the
            // same line, so export --help begins with cat's usage too.
            EXPECT_EQ(shown.out.substr(0, 17), "usage: tpedit cat");
        }
    }
}

TEST_F(Commands, CreateMakesANewPageFileAndATitleFileImportsAsArt) {
    // fresh has no extension and gets .NFO. The new file holds the page alone: the 352 bytes that
    // follow it in DEMO.NFO are not copied.
    Result created = run({"import", "DEMO.NFO", "fresh", "--create"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(folder_.read("fresh.NFO"), Bytes(page_.begin(), page_.end()));

    // The recovery file beside a page holds the page: importing it restores the page.
    formats::Page saved = randomPage(9);
    folder_.write("DEMO.NFO.save", Bytes(saved.begin(), saved.end()));
    Result restored = run({"import", "DEMO.NFO.save", "DEMO.NFO"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(pageOf("DEMO.NFO"), Bytes(saved.begin(), saved.end()));
    // Restoring replaces the page inside the file. The recovery file is only 1224 bytes long, so
    // copying it over the title file whole would have lost the tail.
    EXPECT_EQ(folder_.read("DEMO.NFO").size(), 1576u);

    // The page an import writes is a title file found as the editor finds it, whatever else its
    // name ends in: the editor edits A.NFO.ans as a title file, and its kept page goes back so.
    folder_.write("A.NFO.ans", folder_.read("DEMO.NFO"));
    folder_.write("A.NFO.ans.save", Bytes(saved.begin(), saved.end()));
    // The target ends in .ans but exists as a title file, so it is used under exactly that name
    // and receives page bytes, not ANSI text.
    Result intoTitleFile = run({"import", "A.NFO.ans.save", "A.NFO.ans"});
    ASSERT_EQ(intoTitleFile.status, 0) << intoTitleFile.err;
    EXPECT_EQ(pageOf("A.NFO.ans"), Bytes(saved.begin(), saved.end()));
    EXPECT_EQ(folder_.read("A.NFO.ans").size(), 1576u);
}

TEST_F(Commands, ImportSaysWhatItMappedAndIgnored) {
    folder_.write("wide.ans",
                  bytesOf("\x1b[38;2;250;250;80mAB\x1b[0m" + std::string(60, 'x') + "\x1b[?33h\x1b[105mC"));
    // A stands in column 0, B in 1, the x's in 2 to 61 and C in 62. The page takes columns 1 to
    // 34, so A and C fall outside. That is why the summary counts one mapped cell, B, although A
    // has the same colour, and does not mention C's bright background.
    Result imported = run({"import", "wide.ans", "DEMO", "--from", "1,0"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "wide.ans -> DEMO.NFO: ANSI 80 x 1 (width from the ANSI default), page from 1,0; cells outside "
              "it left "
              "out; 1 cells in colours mapped to the nearest VGA colour\n");
    Bytes page = pageOf("DEMO.NFO");
    // The art's column 1 lands in the page's column 0. RGB 250,250,80 lies nearest to VGA yellow,
    // 255,255,85, which is colour 14, hence the attribute 0Eh.
    EXPECT_EQ(page[0], 'B');
    EXPECT_EQ(page[1], 0x0E);
    EXPECT_EQ(page[2], 'x');
    // A row is 34 x 2 = 68 bytes, so this is the first character of row 1. It must be a space now
    // and not what the old page had there.
    EXPECT_EQ(page[34 * 2], 0x20) << "row 1 is not in the art";
}

TEST_F(Commands, ImportOfAnICEXBinSaysWhatItDroppedAndThatBrightBackgroundsWillBlink) {
    Bytes file = bytesOf("XBIN\x1a");
    // Width and height are little-endian words. The flags 0Bh are 1 + 2 + 8 for palette, font and
    // iCE colours. The blocks must follow in this order: 48 bytes of palette, the font, then the
    // cells.
    file.insert(file.end(), {2, 0, 1, 0, 1, 0x0B});  // 2 x 1, 1-line font, palette + font + iCE
    // The VGA palette in 6 bits, but for a greener green.
    for (int i = 0; i < 16; ++i) {
        // Components are stored in 6 bits, so the low two are dropped. The VGA levels survive
        // this: 170 becomes 42, and widening it by repeating its top bits gives 42 x 4 + 2 = 170
        // again.
        pc::Rgb c = pc::vgaPalette[i];
        file.insert(file.end(), {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
                                 static_cast<uint8_t>(c.b >> 2)});
    }
    // The green component of entry 2, past the 11-byte header. 50 widens to 50 x 4 + 3 = 203,
    // which is 33 above VGA green's 170: the 33 in the summary.
    file[11 + 2 * 3 + 1] = 50;
    // A one-line font has one byte for each of its 256 glyphs. A filled line is not what a or b
    // looks like, so both cells count as redrawn.
    file.insert(file.end(), 256, 0xFF);
    // 9Fh is white on colour 9, and its top bit means blinking in the editor, so this cell is the
    // one counted as blinking. The second cell uses the changed green and is the one counted as
    // mapped.
    file.insert(file.end(), {'a', 0x9F, 'b', 0x02});
    folder_.write("ice.xb", file);
    Result imported = run({"import", "ice.xb", "DEMO"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(pageOf("DEMO.NFO")[1], 0x9F) << "white on bright blue kept";
    EXPECT_EQ(pageOf("DEMO.NFO")[3], 0x02) << "the greener green is green";
    EXPECT_EQ(
        imported.out,
        "ice.xb -> DEMO.NFO: XBin 2 x 1 (width from the XBin header), page from 0,0; 1 cells in colours "
        "mapped to the nearest VGA colour; 1 cells with a bright background (iCE colours) blink in the "
        "editor; ignored: a palette (one VGA colour for each entry; the farthest 33 away in RGB), a font (2 "
        "of the "
        "page's cells use glyphs it redraws)\n");
}

// iCE colours come from the file (its SAUCE flag, ESC[?33h, XBin's flag) unless --ice or
// --no-ice says otherwise, in what cat shows and in the PNG.
TEST_F(Commands, ICEColoursComeFromTheFile) {
    using formats_test::sauceRecord;
    Bytes cell = {' ', 0x9F};  // a space: only its background shows, bright blue or blue
    Bytes eof = {0x1A};
    // The two BIN files hold the same cell and differ only in the SAUCE flag, so nothing else can
    // explain a difference in what is shown.
    folder_.write("ice.bin",
                  cell + eof + sauceRecord(formats::SauceBinaryText, 1, 0, formats::SauceNonBlink, 2));
    folder_.write("plain.bin", cell + eof + sauceRecord(formats::SauceBinaryText, 1, 0, 0, 2));
    // The same background in ANSI terms: 44 is blue and 5 is blinking, which after ESC[?33h stands
    // for a bright background instead.
    folder_.write("ice.ans", bytesOf("\x1b[?33h\x1b[5;44;37m "));
    // Flag 8 alone means iCE colours without a palette or a font, so the cell follows the 11-byte
    // header directly.
    folder_.write("ice.xb", bytesOf("XBIN\x1a") + Bytes{1, 0, 1, 0, 16, 0x08} + cell);
    struct Case {
        std::string file;
        std::vector<std::string> options;
        bool ice;
    };
    // Each option is tried on a file that says the opposite, which shows that the option wins over
    // the file's flag.
    const Case cases[] = {
        {"ice.bin", {}, true},    {"ice.bin", {"--no-ice"}, false},
        {"plain.bin", {}, false}, {"plain.bin", {"--ice"}, true},
        {"ice.ans", {}, true},    {"ice.xb", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.options.empty() ? "" : " " + c.options[0]));
        std::vector<std::string> catLine = {"cat", c.file, "--color", "always"};
        catLine.insert(catLine.end(), c.options.begin(), c.options.end());
        Result shown = run(catLine);
        ASSERT_EQ(shown.status, 0) << shown.err;
        // With iCE colours the attribute's top bit is a bright background, so cat must not send
        // the blink code 5; without them it must. The one comparison covers both.
        EXPECT_EQ(shown.out.find("\x1b[5;") == std::string::npos, c.ice) << shown.out;

        // The page's first pixel, alone and on a contact sheet.
        for (bool sheet : {false, true}) {
            // The order matters: cell.png is the plain output name, but after --sheet it is the
            // name of the sheet, so --sheet has to come just before it.
            std::vector<std::string> exportLine = {"export", c.file};
            if (sheet) exportLine.push_back("--sheet");
            exportLine.push_back("cell.png");
            exportLine.insert(exportLine.end(), c.options.begin(), c.options.end());
            Result exported = run(exportLine);
            ASSERT_EQ(exported.status, 0) << exported.err;
            formats::Picture picture = decode(folder_.read("cell.png"));
            ASSERT_FALSE(picture.pixels.empty());
            // Pixels are stored row by row. A sheet has a margin of SheetGap above and to the left
            // of its first page, so that page's corner is at row SheetGap, column SheetGap; in the
            // plain PNG it is pixel 0.
            int at = sheet ? formats::SheetGap * picture.width + formats::SheetGap : 0;
            // The cell is a space, so its corner pixel is pure background: bright blue 5555FF with
            // iCE colours, blue 0000AA without.
            EXPECT_EQ(picture.pixels[static_cast<size_t>(at)], c.ice ? 0xFF5555FFu : 0xFF0000AAu)
                << "sheet " << sheet;
        }
    }
}

// What the reader had to guess, and what the file's own font redraws, are in the summary.
TEST_F(Commands, ImportSaysWhatItGuessedAndWhatTheFontRedraws) {
    // Exactly 80 x 25 cells of two bytes and no SAUCE record. The size is the only hint to the
    // width, so the summary must say that the width was guessed and name the option that sets it.
    folder_.write("screen.bin", Bytes(4000, 0x20));
    Result guessed = run({"import", "screen.bin", "DEMO"});
    ASSERT_EQ(guessed.status, 0) << guessed.err;
    EXPECT_EQ(
        guessed.out,
        "screen.bin -> DEMO.NFO: BIN 80 x 25 (width guessed from its size; --width N sets it), page from "
        "0,0; cells outside it left out\n");

    pc::VgaFont vga;
    std::string error;
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(8), &vga, &error)) << error;
    Bytes font;
    for (const auto& glyph : vga.rows) font.insert(font.end(), glyph, glyph + 16);
    // Row 5 of glyph 65, byte 65 x 16 + 5 = 1045. The exclusive or flips the two outer pixels, so
    // the row differs from the VGA font whatever it held.
    font['A' * 16 + 5] ^= 0x81;  // a redrawn A
    // Cells are counted, not glyphs: A stands twice and B is unchanged, hence 2. The string is
    // split after each 07h because A and B are hex digits, and the escape would otherwise run on
    // into them.
    folder_.write("font.xb", bytesOf("XBIN\x1a") + Bytes{3, 0, 1, 0, 16, 0x02} + font +
                                 bytesOf("A\x07"
                                         "A\x07"
                                         "B\x07"));
    Result redrawn = run({"import", "font.xb", "DEMO"});
    ASSERT_EQ(redrawn.status, 0) << redrawn.err;
    EXPECT_NE(redrawn.out.find("ignored: a font (2 of the page's cells use glyphs it redraws)"),
              std::string::npos)
        << redrawn.out;
}

TEST_F(Commands, APageFromAnArtFileKeepsItsSauceNames) {
    Result first = run({"export", "DEMO", "named.ans", "--title", "Old Maps", "--group", "Pelko"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Title and group come from the SAUCE record in named.ans and the author from the option: an
    // option sets its own field and leaves the others as the input has them.
    Result again = run({"export", "named.ans", "named.xb", "--author", "Ana"});
    ASSERT_EQ(again.status, 0) << again.err;
    Result info = run({"info", "named.xb"});
    EXPECT_NE(info.out.find("SAUCE title \"Old Maps\", author \"Ana\", group \"Pelko\""), std::string::npos)
        << info.out;
}

// A SAUCE field taken over from an input holds to the rule of one typed with --title: no
// control characters.
TEST_F(Commands, AnInputsSauceNamesWithControlCharactersAreRefusedAsTheOptionsAre) {
    using formats_test::operator+;
    // The title is a terminal sequence that would set the window's title: ESC ] 2 ; text BEL. The
    // 2 passed as the record's size is the length of hi.
    Bytes art = bytesOf("hi") + Bytes{0x1A} + formats_test::sauceRecord(1, 1, 34, 0, 2, 0, "esc\x1b]2;x\a");
    folder_.write("titled.ans", art);
    Result kept = run({"export", "titled.ans", "out.ans"});
    // The unwanted text sits in a file here, so the status is 1; the same text typed with --title
    // is an error of the command line and gives 2.
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              "tpedit: titled.ans: its SAUCE title holds control characters; --title gives it another\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.path("out.ans")));
    Result typed = run({"export", "DEMO", "out.ans", "--title", "esc\x1b]2;x\a"});
    EXPECT_EQ(typed.status, 2) << typed.err;
    // With --title the input's own title is not used, so the same file is accepted.
    Result replaced = run({"export", "titled.ans", "out.ans", "--title", "Old Maps"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NE(run({"info", "out.ans"}).out.find("SAUCE title \"Old Maps\""), std::string::npos);
}

// A file's name reaches the terminal with its control characters shown, as ls shows them, in
// every message that names it, and so does any word of the command line a message gives back
// (a glob's file name that begins with - is taken for an option).
TEST_F(Commands, MessagesShowControlCharactersInFileNames) {
    // The expected form is shell quoting with octal escapes: ESC is 033 and BEL is 007.
    const std::string name = "esc\x1b]2;HIJACKED\a.NFO", shown = "$'esc\\033]2;HIJACKED\\007.NFO'";
    Bytes demo = folder_.read("DEMO.NFO");
    demo[0] = 0x1B;  // a glyph ANSI cannot carry: export warns, naming the file
    folder_.write(name, demo);
    folder_.write("art\x1b[2J.ans", bytesOf("\x1b[31mred"));
    // Four bytes cannot hold an XBin header, so info has to fail with a message that names the
    // file.
    folder_.write("bad\x1b[2J.xb", bytesOf("XBIN"));
    struct Case {
        std::vector<std::string> arguments;
        std::string says;  // on standard output or error
    };
    const Case cases[] = {
        {{"info", name}, shown + ": title file"},
        {{"export", name, "out.ans"}, "tpedit: " + shown + ": cell "},
        {{"import", "art\x1b[2J.ans", name}, "$'art\\033[2J.ans' -> " + shown + ": ANSI"},
        {{"cat", "missing\x1b[2J"}, "tpedit: $'missing\\033[2J': no such file"},
        {{"info", "bad\x1b[2J.xb"}, "tpedit: $'bad\\033[2J.xb': "},
        {{"export", "DEMO", "out\x1b[2J.png", "--scale", "1", "--layout", "screen"}, "$'out\\033[2J.png'"},
        {{"export", "-\x1b[2J.NFO", "out.png"}, "tpedit export: unknown option $'-\\033[2J.NFO'"},
        {{"-\x1b[2J.NFO"}, "tpedit: unknown option $'-\\033[2J.NFO'"},
        {{"cat", "DEMO", "--from", "\x1b[2J"}, "--from takes COL,ROW, not $'\\033[2J'"},
        {{"cat", "DEMO", "--width", "\x1b[2J"}, "--width takes a number from 1 to 4096, not $'\\033[2J'"},
        {{"--window", "--dots", "\x1b[2J"}, "tpedit: --dots takes 8 or 9, not $'\\033[2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        // Summaries go to standard output and refusals to standard error. Joined, one search
        // covers both, and neither may hold a raw ESC or BEL. The status is not compared, since
        // some of the cases succeed and others are refused.
        Result result = run(c.arguments);
        std::string said = result.out + result.err;
        EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// An export over an existing file replaces its bytes and nothing else it is: its mode, its
// owner and group where permitted, a symlink to it. A second hard link keeps the old file, as
// the README says.
TEST_F(Commands, AnExportKeepsWhatTheFileItReplacesIs) {
    namespace fs = std::filesystem;
    Bytes old = bytesOf("old bytes");
    // before sets up what the export finds at out.bin, written names the file that should hold the
    // page afterwards (for a symlink, its target), and check looks at what should have survived.
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* written;  // the file that gets the export
        std::function<void()> check;
    };
    fs::create_directory(folder_.path("real"));
    // Mode 0600 is narrower than a new file usually gets, so a replacement made with default
    // permissions would be noticed.
    const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
    // Root can give a file to another owner: a run as root checks that the export keeps it.
    const bool root = geteuid() == 0;
    const Case cases[] = {
        {"a private file",
         [&] {
             folder_.write("out.bin", old);
             fs::permissions(folder_.path("out.bin"), privateMode);
         },
         "out.bin", [&] { EXPECT_EQ(fs::status(folder_.path("out.bin")).permissions(), privateMode); }},
        {"a symlink",
         [&] {
             folder_.write("real/target.bin", old);
             fs::create_symlink("real/target.bin", folder_.path("out.bin"));
         },
         "real/target.bin", [&] { EXPECT_EQ(fs::read_symlink(folder_.path("out.bin")), "real/target.bin"); }},
        {"a symlink to no file yet", [&] { fs::create_symlink("real/new.bin", folder_.path("out.bin")); },
         "real/new.bin", [&] { EXPECT_TRUE(fs::is_symlink(folder_.path("out.bin"))); }},
        {"one of two hard links",
         [&] {
             folder_.write("out.bin", old);
             fs::create_hard_link(folder_.path("out.bin"), folder_.path("other.bin"));
         },
         "out.bin",
         [&] { EXPECT_EQ(folder_.read("other.bin"), old) << "the other name keeps the old file"; }},
        {"a file of another owner and group",
         [&] {
             folder_.write("out.bin", old);
             // Only root may give a file away. For another user this case comes down to a plain
             // overwrite.
             if (root) {
                 EXPECT_EQ(chown(folder_.path("out.bin").c_str(), 1234, 5678), 0);
             }
         },
         "out.bin",
         [&] {
             struct stat info;
             ASSERT_EQ(stat(folder_.path("out.bin").c_str(), &info), 0);
             if (root) {
                 EXPECT_EQ(info.st_uid, 1234u);
                 EXPECT_EQ(info.st_gid, 5678u);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases left, because creating a link fails when its name exists.
        // remove takes away a symlink and not its target, so the targets are listed too; a name
        // that does not exist is no error.
        for (const char* name : {"out.bin", "other.bin", "real/target.bin", "real/new.bin"})
            fs::remove(folder_.path(name));
        c.before();
        Result exported = run({"export", "DEMO", "out.bin", "--no-sauce"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // Read by the target's own name: an export that put a new file in place of the symlink
        // would leave the old bytes, or no file, here.
        EXPECT_EQ(folder_.read(c.written), Bytes(page_.begin(), page_.end()));
        c.check();
    }
    fs::remove(folder_.path("out.bin"));
    // A folder has the output's name now, and the export must refuse it rather than replace it.
    fs::create_directory(folder_.path("out.bin"));
    Result refused = run({"export", "DEMO", "out.bin"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tpedit: out.bin: not a regular file; not replaced\n");
}

// In a folder that everyone may write and only owners may delete from (/tmp), another user's
// symlink could send an export over any file of the user's: it is followed only when it is the
// user's own or the folder owner's, as the kernel follows links there.
TEST_F(Commands, AnExportFollowsNoOtherUsersSymlinkInASharedFolder) {
    namespace fs = std::filesystem;
    if (geteuid() != 0) GTEST_SKIP() << "giving a symlink to another owner needs root";
    // The ids need not belong to real accounts; what counts is which of them are equal.
    const uid_t me = geteuid(), other = 1234, third = 5678;
    struct Case {
        const char* what;
        uid_t folderOwner, linkOwner;
        fs::perms folderMode;
        bool followed;
    };
    // Mode 1777, as on /tmp. The refusal needs both halves: in the last case, with writing for all
    // but no sticky bit, another user's link is followed.
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    // A link is refused when the folder is shared and the link's owner is neither the user nor the
    // folder's owner. In the fourth case the folder belongs to 5678 and the link to 1234, so it is
    // refused just as in a folder of the user's own.
    const Case cases[] = {
        {"the user's own link", me, me, shared, true},
        {"the folder owner's link", other, other, shared, true},
        {"another user's link", me, other, shared, false},
        {"another user's link in a folder of a third", third, other, shared, false},
        {"another user's link where only its owner may write", other, other, fs::perms::owner_all, true},
        {"another user's link where all may write and delete", me, other, fs::perms::all, true},
    };
    Bytes old = bytesOf("the user's own file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_.path("tmp"));
        fs::create_directory(folder_.path("tmp"));
        folder_.write("mine.bin", old);
        // The target is resolved from the link's own folder, hence the ../ to reach mine.bin
        // beside tmp.
        fs::create_symlink("../mine.bin", folder_.path("tmp/out.bin"));
        // lchown changes the link itself, where chown would follow it and give mine.bin away. A
        // group of -1 leaves the group as it is.
        ASSERT_EQ(lchown(folder_.path("tmp/out.bin").c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chown(folder_.path("tmp").c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        fs::permissions(folder_.path("tmp"), c.folderMode);
        Result exported = run({"export", "DEMO", "tmp/out.bin", "--no-sauce"});
        // The link stays in either outcome: when it is followed, its target is rewritten; when it
        // is refused, nothing is.
        EXPECT_TRUE(fs::is_symlink(folder_.path("tmp/out.bin")));
        if (c.followed) {
            EXPECT_EQ(exported.status, 0) << exported.err;
            EXPECT_EQ(folder_.read("mine.bin"), Bytes(page_.begin(), page_.end()));
            continue;
        }
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(exported.err,
                  "tpedit: tmp/out.bin: another user's symlink in a folder all may write; not followed\n");
        EXPECT_EQ(folder_.read("mine.bin"), old);
    }
}

// A title file is its first 1224 bytes and its size, however large it is; an ANSI file is read
// as a stream. Memory stays what a page needs.
TEST_F(Commands, LargeFilesAreReadAsFarAsThePageNeeds) {
    namespace fs = std::filesystem;
    // 32 MiB, in kilobytes like peakKilobytes. big.ans is twice that and BIG.NFO far more, so
    // holding either whole in memory would go over the limit.
    constexpr long MostKilobytes = 32 << 10;
    // AddressSanitizer's shadow and its quarantine of freed memory are no measure of ours.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool memoryMeasured = false;
#else
    constexpr bool memoryMeasured = true;
#endif
    fs::copy_file(folder_.path("DEMO.NFO"), folder_.path("BIG.NFO"));
    // 4294967296 bytes is one more than 32 bits can count, so a size cut to 32 bits would show up
    // as 0 in info's line.
    fs::resize_file(folder_.path("BIG.NFO"), uintmax_t{4} << 30);  // sparse: nothing is stored
    {
        // The block around the stream closes it, so the file is complete before the program reads
        // it.
        std::ofstream art(folder_.path("big.ans"), std::ios::binary);
        std::string row;
        // Every cell sets a colour, so it takes 6 bytes and a row 480, or 482 with its line end.
        // The loop below writes about 139,000 such rows, of which the page needs the first 18.
        for (int c = 0; c < 80; ++c)
            row += "\x1b[3" + std::to_string(1 + c % 7) + "m" + static_cast<char>('A' + c % 26);
        for (size_t written = 0; written < (size_t{64} << 20); written += row.size() + 2)
            art << row << "\r\n";
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // An empty text is found in any output; the export is judged by the size of big.bin after the
    // loop.
    const Case cases[] = {
        {{"info", "BIG"}, "BIG.NFO: title file, 4294967296 bytes"},
        {{"cat", "BIG", "--color", "never"}, std::string(reinterpret_cast<const char*>(u8"╔"))},
        {{"export", "BIG", "big.bin"}, ""},
        {{"import", "big.ans", "DEMO"}, "big.ans -> DEMO.NFO: ANSI 80 x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Result result = run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
        if (memoryMeasured) {
            EXPECT_LT(result.peakKilobytes, MostKilobytes);
        }
    }
    // The 1224 page bytes, the end-of-file byte and a SAUCE record of 128 bytes, with nothing of
    // the 4 GiB behind the page.
    EXPECT_EQ(folder_.read("big.bin").size(), 1224u + 129);
    EXPECT_EQ(pageOf("DEMO.NFO")[0], 'A');
}

// Memory running out is said in words, never by the C++ library's name for it.
TEST_F(Commands, RunningOutOfMemoryIsSaidInWords) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
    // 48 MiB on standard input against an address space of 40 MiB: the input cannot be held whole,
    // however much memory the machine has free.
    folder_.write("big.ans", Bytes(size_t{48} << 20, 'x'));
    // prlimit starts the program under the limit and leaves the test's own process without it.
    // 2>&1 brings the message into the captured output.
    testing_support::CommandOutput said =
        testing_support::runShell("cd '" + folder_.path("") + "' && prlimit --as=$((40 << 20)) " +
                                  TPEDIT_BINARY + " cat - <big.ans 2>&1");
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.output, "tpedit cat: not enough memory\n");
}

TEST_F(Commands, CatGivesPlainTextOffATerminalAndColoursOnRequest) {
    Result plain = run({"cat", "DEMO"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    // One newline for each of the page's 18 rows, the last included.
    EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 18);
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "╔════════════════════════════════╗");

    Result coloured = run({"cat", "DEMO", "--color", "always"});
    ASSERT_EQ(coloured.status, 0);
    size_t lines = 0;
    // Looks at the four bytes ESC [ 0 m before each newline; without the reset a background colour
    // could run on past the row's end. The count afterwards guards against a loop that found no
    // line at all.
    for (size_t at = coloured.out.find('\n'); at != std::string::npos; at = coloured.out.find('\n', at + 1)) {
        EXPECT_EQ(coloured.out.substr(at - 4, 4), "\x1b[0m") << "reset before line end " << lines;
        ++lines;
    }
    EXPECT_EQ(lines, 18u);
}

TEST_F(Commands, InfoShowsTheSauceFieldsExportWrote) {
    Result exported =
        run({"export", "DEMO", "t.bin", "--title", "Old Maps", "--author", "Ana", "--group", "Pelko"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    Result info = run({"info", "t.bin"});
    ASSERT_EQ(info.status, 0) << info.err;
    // 1353 is 1224 + 129. The 34 columns come from the record and not from a guess by size, and
    // info says so.
    EXPECT_NE(info.out.find("t.bin: BIN, 1353 bytes (1224 of data), 34 x 18 cells, width from SAUCE"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("SAUCE title \"Old Maps\", author \"Ana\", group \"Pelko\""), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("FileSize 1224 (the data's size)"), std::string::npos) << info.out;

    // Fields come out as CP437 graphics: an escape in a title cannot act on the terminal.
    Bytes file = folder_.read("t.bin");
    const char title[] = "\x1b[2J";
    // The record is the last 128 bytes, and its title follows 7 bytes of mark and version. Four
    // bytes replace Old and its space, which leaves Maps; the array's closing zero is not copied,
    // so that Maps stays next to them.
    std::copy(title, title + 4, file.end() - 128 + 7);
    folder_.write("escape.bin", file);
    Result shown = run({"info", "escape.bin"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
    EXPECT_NE(shown.out.find("SAUCE title \"←[2JMaps\""), std::string::npos) << shown.out;
}

TEST_F(Commands, AfterTheOptionsEndACommandWordIsAPageName) {
    // Taken as a page name, the word starts the editor, which stops because it is not on a
    // terminal. That message shows which way the word was read.
    Result edited = run({"--", "export"});
    EXPECT_NE(edited.err.find("must be a terminal"), std::string::npos) << edited.err;
}

TEST_F(Commands, WithoutThePngModuleOnlyThePngExportIsRefused) {
    // A copy of the program with no module beside it nor in ../lib/tpedit/.
    std::filesystem::create_directory(folder_.path("lone"));
    std::string lone = folder_.path("lone/tpedit");
    std::filesystem::copy_file(TPEDIT_BINARY, lone);
    Result refused = runTpedit(folder_, {"export", "demo", "demo.png"}, lone);
    EXPECT_EQ(refused.status, 1);
    // rfind from position 0 asks whether the text starts with these words. The reason after them
    // is not compared.
    EXPECT_EQ(refused.err.rfind("tpedit: the PNG export cannot be loaded: ", 0), 0u) << refused.err;
    EXPECT_FALSE(folder_.exists("demo.png"));
    // The same lone copy still exports a BIN, so the module is needed for a PNG and not for
    // starting the program. pageOf drops the SAUCE record before the comparison.
    Result exported = runTpedit(folder_, {"export", "demo", "demo.bin"}, lone);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(pageOf("demo.bin"), Bytes(page_.begin(), page_.end()));
}

}  // namespace

namespace {

// The part of a picture at (left, top), `width` x `height`.
formats::Picture cut(const formats::Picture& from, int left, int top, int width, int height) {
    formats::Picture part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y) {
        // Pixels lie row after row, so a row of the part starts at y x width + left. There is no
        // range check: the rectangle has to lie inside the picture.
        auto row = from.pixels.begin() + static_cast<std::ptrdiff_t>(y * from.width + left);
        part.pixels.insert(part.pixels.end(), row, row + width);
    }
    return part;
}

TEST(Sheet, EachPageAsItsOwnPngAndItsNameInTheVgaFontUnderIt) {
    TempFolder folder;
    std::vector<std::string> arguments = {"export"};
    // In 7 columns, 60 pages fill 8 rows and put 4 in a ninth, so the last row has empty places.
    const int count = 60;
    for (int i = 0; i < count; ++i) {
        std::string name = "P" + std::to_string(i) + ".NFO";
        formats::Page page = randomPage(static_cast<unsigned>(100 + i));
        folder.write(name, Bytes(page.begin(), page.end()));
        arguments.push_back(name);
    }
    // The label of page 7 written on a page of its own, in the row the sheet draws it as.
    formats::Page label = formats::blankPage();
    std::string seventh = "P7.NFO";
    // The name's 6 characters are centred in 34 columns: (34 - 6) / 2 = 14. Another name length or
    // page width needs another start column.
    for (size_t c = 0; c < seventh.size(); ++c) label[(14 + c) * 2] = static_cast<uint8_t>(seventh[c]);
    folder.write("LABEL.NFO", Bytes(label.begin(), label.end()));
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::vector<std::string> singles = arguments, sheet = arguments;
        for (auto* command : {&singles, &sheet})
            command->insert(command->end(), {"--scale", std::to_string(scale)});
        singles.insert(singles.end(), {"--to", "png"});
        sheet.insert(sheet.end(), {"--sheet", "sheet.png", "--columns", "7"});
        ASSERT_EQ(runTpedit(folder, singles).status, 0);
        Result made = runTpedit(folder, sheet);
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_EQ(
            runTpedit(folder, {"export", "LABEL", "label.png", "--scale", std::to_string(scale)}).status, 0);

        formats::Picture all = decode(folder.read("sheet.png"));
        // A page is 34 cells of 9 pixels by 18 cells of 16, which gives 306 x 288. The name under
        // it takes one more text row of 16.
        int gap = formats::SheetGap * scale, width = 306 * scale, height = 288 * scale, name = 16 * scale;
        // There is one more gap than there are pages across, since gaps also frame the edges; the
        // same holds downwards.
        ASSERT_EQ(all.width, 7 * width + 8 * gap);
        ASSERT_EQ(all.height, 9 * (height + name) + 10 * gap);  // 60 pages in rows of 7
        for (int i = 0; i < count; ++i) {
            // Page 7 opens the second row: its column is 7 % 7 = 0 and its row 7 / 7 = 1. A row's
            // height includes the name, so at scale 1 this page starts 288 + 16 pixels and a gap
            // below page 0.
            int left = gap + i % 7 * (width + gap), top = gap + i / 7 * (height + name + gap);
            formats::Picture single = decode(folder.read("P" + std::to_string(i) + ".png"));
            ASSERT_EQ(cut(all, left, top, width, height).pixels, single.pixels) << "page " << i;
            if (i == 7) {
                // Compares the strip under the page with the top text row of label.png over the
                // page's full width, so the background on both sides of the name counts too.
                EXPECT_EQ(cut(all, left, top + height, width, name).pixels,
                          cut(decode(folder.read("label.png")), 0, 0, width, name).pixels);
            }
        }
        // Where no page is, the sheet is black.
        EXPECT_EQ(all.pixels.back(), pc::vgaArgb(0));
    }
}

TEST(Sheet, RefusesWhatItCannotMake) {
    TempFolder folder;
    formats::Page page = samplePage();
    folder.write("DEMO.NFO", Bytes(page.begin(), page.end()));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // More pixels than the picture's arithmetic holds, refused before anything is drawn.
    std::vector<std::string> tooLarge = {"export", "--sheet", "sheet.png", "--scale", "8"};
    // The size is that of 20 x 20 pages at scale 8: 20 x 2448 + 21 x 64 = 50304 wide and 20 x
    // (2304 + 128) + 21 x 64 = 49984 high, together 2,514,395,136 pixels.
    tooLarge.insert(tooLarge.end(), 400, "DEMO");
    const Case cases[] = {
        {{"export", "DEMO", "--sheet", "sheet.bin"}, "--sheet makes a PNG; sheet.bin is not a .png"},
        {{"export", "--sheet", "sheet.png"}, "export --sheet needs at least one PAGE"},
        {{"export", "DEMO", "--sheet", "sheet.png", "--columns", "0"}, "--columns takes a number from 1"},
        {{"export", "DEMO", "--to", "png", "--columns", "2"}, "--columns goes with --sheet"},
        {{"export", "DEMO", "--sheet", "sheet.png", "--to", "png"}, "does not go with --to"},
        {{"export", "DEMO", "--sheet", "sheet.png", "--layout", "screen"},
         "--layout does not apply to sheet.png"},
        {{"export", "DEMO", "--sheet", "DEMO.NFO"}, "--sheet makes a PNG"},
        {tooLarge, "a sheet of 400 pages is 50304 x 49984 pixels, more than 2147483647"},
    };
    for (const Case& c : cases) {
        Result refused = runTpedit(folder, c.arguments);
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(folder.exists("sheet.png"));
    // One case gives DEMO.NFO itself as the sheet's name, so the page must not have been written
    // over.
    EXPECT_EQ(folder.read("DEMO.NFO"), Bytes(page.begin(), page.end()));
}

TEST(Sheet, OutDirIsMadeWhenMissing) {
    TempFolder folder;
    formats::Page page = samplePage();
    folder.write("DEMO.NFO", Bytes(page.begin(), page.end()));
    // Neither pages nor pages/new exists yet, so both levels have to be made.
    Result made = runTpedit(folder, {"export", "DEMO", "--to", "bin", "--out-dir", "pages/new"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(folder.read("pages/new/DEMO.bin").size(), 1224u + 129);
    // A regular file stands where a folder would be needed, so file/sub cannot be made. The
    // failure lies on the disk and not in the command line, hence status 1.
    folder.write("file", Bytes{1});
    Result refused = runTpedit(folder, {"export", "DEMO", "--to", "bin", "--out-dir", "file/sub"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("file/sub: cannot make the folder"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

TEST(Info, DescribesTheExportsAndAnyFileWithSauce) {
    TempFolder folder;
    formats::Page page = samplePage();
    folder.write("DEMO.NFO", Bytes(page.begin(), page.end()));
    ASSERT_EQ(runTpedit(folder, {"export", "DEMO", "d.png"}).status, 0);
    ASSERT_EQ(runTpedit(folder, {"export", "DEMO", "d.txt"}).status, 0);
    ASSERT_EQ(runTpedit(folder, {"export", "DEMO", "d.bin", "--title", "Maps"}).status, 0);
    Bytes bin = folder.read("d.bin");
    Bytes record(bin.end() - 129, bin.end());  // the EOF byte and the record
    Bytes program = bytesOf("MZ\x90");
    // The record still describes d.bin, with 34 columns and a FileSize of 1224, but only 3 bytes
    // stand before it. info has to count the real data, 132 = 3 + 129, and say that the recorded
    // size is not used.
    folder.write("tool.exe", program + record);
    folder.write("notes.txt", bytesOf("one\ntwo\n") + record);
    folder.write("plain.exe", program);
    // FileSize 10 is a line feed in the record: only the data's lines count.
    folder.write("line.txt",
                 bytesOf("one\n\x1a") + formats_test::sauceRecord(formats::SauceCharacter, 0, 0, 0, 10));
    struct Case {
        const char* file;
        std::vector<std::string> lines;  // each in the output, in this order
    };
    const Case cases[] = {
        {"d.png", {"d.png: PNG 306 x 288 pixels, ", "no SAUCE record"}},
        {"d.txt", {"d.txt: text, 18 lines, ", "no SAUCE record"}},
        {"tool.exe",
         {"tool.exe: 132 bytes (3 before SAUCE)", "SAUCE title \"Maps\"",
          "data type 5 (BinaryText), file type 17 (34 columns)",
          "FileSize 1224 (not the data's size; not used)"}},
        {"notes.txt", {"notes.txt: text, 2 lines, 137 bytes (8 before SAUCE)", "SAUCE title \"Maps\""}},
        {"line.txt", {"line.txt: text, 1 line, 133 bytes (4 before SAUCE)"}},
        {"d.bin", {"d.bin: BIN, 1353 bytes (1224 of data), 34 x 18 cells", "data type 5 (BinaryText)"}},
    };
    for (const Case& c : cases) {
        Result shown = runTpedit(folder, {"info", c.file});
        EXPECT_EQ(shown.status, 0) << c.file << ": " << shown.err;
        size_t at = 0;
        for (const std::string& line : c.lines) {
            // The search goes on from where the last line was found, which enforces the order.
            // After a miss, at is npos and the later lines fail as well.
            at = shown.out.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.file << ": " << line << "\n" << shown.out;
        }
    }
    // The same three bytes as in tool.exe but without a record, which leaves info nothing to
    // describe.
    Result refused = runTpedit(folder, {"info", "plain.exe"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("plain.exe: not a file that tpedit reads"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("and no SAUCE record"), std::string::npos) << refused.err;
    EXPECT_EQ(runTpedit(folder, {"info", "missing.exe"}).err, "tpedit: missing.exe: no such file\n");
}

}  // namespace

namespace {

// "-" as the input of cat, import and export and as export's output.
class Pipes : public testing::Test {
protected:
    // Here DEMO.NFO is the bare page, without the tail it has in Commands. The exports serve below
    // both as inputs and as expected outputs. EXPECT is used because a fatal ASSERT returns from
    // its function, which a constructor does not allow.
    Pipes() {
        folder_.write("DEMO.NFO", Bytes(page_.begin(), page_.end()));
        for (const char* out : {"d.ans", "d.bin", "d.xb", "d.png"})
            EXPECT_EQ(runTpedit(folder_, {"export", "DEMO", out}).status, 0) << out;
    }
    // input names a file in the folder whose bytes go to standard input; it is not the text
    // itself.
    Result run(const std::vector<std::string>& arguments, const std::string& input = "") const {
        return runTpedit(folder_, arguments, TPEDIT_BINARY, input);
    }

    TempFolder folder_;
    formats::Page page_ = samplePage();
};

TEST_F(Pipes, StandardInputReadsAsTheFileWouldAndItsFormatComesFromItsBytes) {
    struct Case {
        const char* input;   // in the folder, given on standard input
        const char* format;  // as import names it
    };
    // DEMO.NFO and d.bin begin with the same 1224 bytes. The SAUCE record behind them in d.bin is
    // what sets them apart, so BIN or title file hangs on it.
    const Case cases[] = {
        {"d.ans", "ANSI"},
        {"d.bin", "BIN"},
        {"d.xb", "XBin"},
        {"DEMO.NFO", "title file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Result piped = run({"cat", "-", "--from", "0,0"}, c.input), named = run({"cat", c.input});
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, named.out);
        ASSERT_EQ(run({"import", "-", "new", "--create"}, c.input).status, 0);
        EXPECT_EQ(folder_.read("new.NFO"), Bytes(page_.begin(), page_.end()));
        // --create refuses a name that exists, so new.NFO has to go before the next case.
        std::filesystem::remove(folder_.path("new.NFO"));
        Result imported = run({"import", "-", "DEMO"}, c.input);
        EXPECT_EQ(imported.out.rfind(std::string("standard input -> DEMO.NFO: ") + c.format, 0), 0u)
            << imported.out << imported.err;
    }
    // The bytes do not say ANSI: --from-format does.
    folder_.write("plain", bytesOf("AB\x1b[31mC"));
    // C follows the colour code, so ABC in a row shows that the sequence was obeyed and not
    // printed.
    EXPECT_EQ(run({"cat", "-", "--from-format", "ans"}, "plain").out.substr(0, 3), "ABC");
    EXPECT_EQ(run({"cat", "plain", "--from-format", "ans"}).out.substr(0, 3), "ABC");
    Result png = run({"cat", "-"}, "d.png");
    EXPECT_EQ(png.status, 1);
    EXPECT_EQ(png.err, "tpedit: standard input: tpedit does not read PNG files\n");
}

TEST_F(Pipes, StandardOutputTakesTheExportNamedByTo) {
    for (const char* format : {"png", "ans", "bin", "xb"}) {
        // Standard output has no name to take the format from, so --to has to give it. The bytes
        // must equal the file that the constructor exported.
        Result piped = run({"export", "DEMO", "-", "--to", format});
        ASSERT_EQ(piped.status, 0) << piped.err;
        Bytes file = folder_.read(std::string("d.") + format);
        EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), file) << format;
    }
    // Standard input and output at once: the XBin is recognised by its bytes and comes out as the
    // bare page.
    Result through = run({"export", "-", "-", "--to", "bin", "--no-sauce"}, "d.xb");
    EXPECT_EQ(Bytes(through.out.begin(), through.out.end()), Bytes(page_.begin(), page_.end()));
}

// On a terminal (script's), text goes out in colour as cat shows it, and a picture is refused.
TEST_F(Pipes, StandardOutputOnATerminal) {
    auto onTerminal = [&](const std::string& arguments) {
        // script runs the command on a terminal of its own: -q drops its messages, -e passes on
        // the command's exit status, -c gives the command, and the typescript goes to /dev/null.
        // The command is one shell string, hence the quotes round the program's path.
        return runTpedit(folder_, {"-qec", std::string("'") + TPEDIT_BINARY + "' " + arguments, "/dev/null"},
                         "/usr/bin/script");
    };
    Result cat = onTerminal("cat DEMO"), text = onTerminal("export DEMO - --to txt");
    ASSERT_EQ(cat.status, 0) << cat.err;
    EXPECT_NE(cat.out.find("\x1b["), std::string::npos);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, cat.out);
    // Both output streams end up on that terminal, so the refusal is looked for in out and not in
    // err.
    Result png = onTerminal("export DEMO - --to png");
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.out.find("standard output is a terminal, not a place for PNG bytes"), std::string::npos)
        << png.out;
}

TEST_F(Pipes, RefusesWhatItCannotPlace) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"export", "DEMO", "-"}, "export to standard output (-) needs --to FORMAT"},
        {{"export", "-", "--to", "png"}, "a page from standard input goes to OUT"},
        {{"cat", "-", "--from-format", "png"}, "--from-format takes nfo, ans, bin, xb, adf, idf, pcb or tnd"},
    };
    for (const Case& c : cases) {
        // d.bin is on standard input in each case, so a refusal cannot come from missing input.
        Result refused = run(c.arguments, "d.bin");
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    }
}

}  // namespace
