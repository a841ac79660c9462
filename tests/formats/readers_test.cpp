// The readers over the files other tools write, and the faults found in the wild: one table,
// each case a small file and the cells, notes or refusal it must give.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using formats_test::attributeAt;
using formats_test::bytesOf;
using formats_test::glyphAt;

// The left operand is taken by value, so a named piece such as sub or comment stays unchanged and
// can go into several rows. A chain of pieces then reads in the order the bytes have in the file.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds a 128-byte SAUCE record by appending its fields in order, using resize to reach the next
// fixed offset: title at 7, date at 82, FileSize at 90, the two types at 94 and 95, width at 96,
// comment count at 104, flags at 105, font at 106. Nothing is compared with the file the record
// will follow, so a row can claim a wrong size or comments that are not there.
Bytes sauceRecord(uint8_t dataType, uint8_t fileType, uint16_t width, uint8_t flags, uint32_t fileSize,
                  uint8_t comments = 0, const std::string& title = "", const std::string& font = "") {
    Bytes record = bytesOf("SAUCE00");
    std::string t = title;
    // Pads a short title with spaces and cuts a long one; any other length would shift the fields
    // behind it.
    t.resize(35, ' ');
    record = record + bytesOf(t) + Bytes(40, ' ') + bytesOf("20261225");
    // Low byte first: 1224 is 0x04C8 and goes out as C8 04 00 00.
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(fileSize >> (8 * i)));
    record.push_back(dataType);
    record.push_back(fileType);
    record.push_back(static_cast<uint8_t>(width));
    record.push_back(static_cast<uint8_t>(width >> 8));
    // Zeroes bytes 98 to 103, so that the comment count pushed next lands at offset 104.
    record.resize(104, 0);
    record.push_back(comments);
    record.push_back(flags);
    record = record + bytesOf(font);
    // Ends a short font name with zeros and brings the record to its fixed length; a name over 22
    // bytes would be cut here.
    record.resize(128, 0);
    return record;
}

// The 11 header bytes, with width and height low byte first. The rows below combine these flag
// bits: 1 for a palette, 2 for a font, 4 for compressed cells, 8 for iCE colours, so 9 is a
// palette with iCE. The caller must append those parts in that order, the cells last.
Bytes xbinHeader(uint16_t width, uint16_t height, uint8_t fontSize, uint8_t flags) {
    return {'X',
            'B',
            'I',
            'N',
            0x1A,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            fontSize,
            flags};
}

// Fills one whole page, 34 x 18 cells of two bytes or 1224 in all, with the same cell. A check of
// the last cell (33, 17) then shows that no byte was lost at the end.
Bytes pageBytes(uint8_t glyph, uint8_t attribute) {
    Bytes bytes;
    for (int i = 0; i < PageBytes / 2; ++i) {
        bytes.push_back(glyph);
        bytes.push_back(attribute);
    }
    return bytes;
}

// Column and row count from 0 within the page, after any placement has been applied. The attribute
// holds the foreground in its low four bits and the background above them.
struct Cell {
    int column, row;
    uint8_t glyph, attribute;
};

// Rows fill this by position, so the order of the fields matters, and a row that sets a late field
// must spell out those before it. Fields left out keep defaults that are mostly checked too: no
// iCE, no mapped colours, nothing ignored.
struct Case {
    const char* name;
    Format format;
    Bytes file;
    // First column, first row and width, in that order: {40, 5, 0} brings the glyph written at
    // ESC[6;41H to cell (0, 0), and {0, 0, 2} wraps "abcd" after two columns.
    Placement placement = {};
    std::vector<Cell> cells = {};  // expected cells of the page
    std::string error = {};        // a refusal's text, or empty
    bool ice = false;
    // Compared exactly, so the default 0 claims that the colours needed no approximation.
    int mapped = 0;
    std::string ignored = {};  // a word that must be in what was ignored
    int width = 0;             // the art's width, when it matters
};

// Builds the table that EdgeCases walks. The pieces made first are shared by several rows; a row
// joins them into a complete file in memory, so no test data is read from disk.
std::vector<Case> cases() {
    Bytes sub = {0x1A};
    // A page made only of EOF bytes: a reader that took the first 0x1A as the end of the data
    // would find no cells at all.
    Bytes withSub = pageBytes(0x1A, 0x1A);
    // Two comment lines of 64 bytes behind the 5-byte COMNT mark, 133 bytes in all; the record
    // that follows must give the count 2 for the block to be found.
    Bytes comment = bytesOf("COMNT") + bytesOf(std::string(64, 'c')) + bytesOf(std::string(64, 'd'));
    Bytes eighty;
    // Eighty letters fill row 0 at the default width, so the Z at index 80 must wrap to column 0
    // of row 1.
    for (int i = 0; i < 81; ++i) eighty.push_back(static_cast<uint8_t>(i == 80 ? 'Z' : 'a'));
    // 80 x 25 cells of two bytes make 4000. Row 1 starts at offset 160, which is where Q and its
    // attribute go; read at any other width they would not be at (0, 1).
    Bytes screen4000(4000, 0x20);
    screen4000[160] = 'Q';
    screen4000[161] = 0x1F;
    Bytes palette;
    for (int i = 0; i < 16; ++i) palette = palette + Bytes{static_cast<uint8_t>(i * 4), 0, 0};
    // Some numbers in the rows: 100 raw bytes are 50 cells of 34 x 18 = 612. The run byte 0xC0 | 3
    // repeats one pair four times, which fills both rows of a 2 x 2 XBin. In the wrap row the 34th
    // w already moves the cursor to row 1, so the line feed after it puts x in row 2. ESC[5;44m is
    // 0x97 under iCE, since blink turns into a bright background: blue 1 becomes 9.
    return {
        {"ANSI FileSize counting the EOF byte",
         Format::Ansi,
         bytesOf("AB") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 3),
         {},
         {{0, 0, 'A', 7}, {1, 0, 'B', 7}, {2, 0, 0x20, 7}}},
        {"BIN FileSize one too large",
         Format::Bin,
         pageBytes('x', 0x1E) + sub + sauceRecord(SauceBinaryText, 17, 34, 0, 1225),
         {},
         {{33, 17, 'x', 0x1E}}},
        {"SUB inside BIN data",
         Format::Bin,
         withSub + sub + sauceRecord(SauceBinaryText, 17, 0, 0, 1224),
         {},
         {{0, 0, 0x1A, 0x1A}, {33, 17, 0x1A, 0x1A}}},
        {"comment block",
         Format::Bin,
         pageBytes('y', 0x17) + sub + comment + sauceRecord(SauceBinaryText, 17, 0, 0, 1224, 2),
         {},
         {{33, 17, 'y', 0x17}}},
        {"comments promised but missing",
         Format::Bin,
         pageBytes('y', 0x17) + sub + sauceRecord(SauceBinaryText, 17, 0, 0, 1224, 3),
         {},
         {{33, 17, 'y', 0x17}},
         "",
         false,
         0,
         "comment"},
        {"truncated XBin row",
         Format::XBin,
         xbinHeader(34, 18, 16, 4) + Bytes{0xC0 | 63, 'A', 7, 0x00 | 5, 'B'},
         {},
         {},
         "not a complete XBin file"},
        {"truncated raw XBin",
         Format::XBin,
         xbinHeader(34, 18, 16, 0) + Bytes(100, 'x'),
         {},
         {},
         "not a complete XBin file: 50 of its 612 cells"},
        {"XBin header too short",
         Format::XBin,
         bytesOf("XBIN") + Bytes{0x1A, 34, 0},
         {},
         {},
         "not an XBin file: header is 7 bytes, needs 11"},
        {"XBin run across a row end",
         Format::XBin,
         xbinHeader(2, 2, 16, 4) + Bytes{0xC0 | 3, 'R', 0x4E},
         {},
         {{0, 0, 'R', 0x4E}, {1, 1, 'R', 0x4E}, {2, 0, 0x20, 7}}},
        {"XBin font size 0 with a font",
         Format::XBin,
         xbinHeader(1, 1, 0, 2) + Bytes(4096, 0xFF) + Bytes{'F', 0x2F},
         {},
         {{0, 0, 'F', 0x2F}},
         "",
         false,
         0,
         "font"},
        {"XBin palette mapped to VGA",
         Format::XBin,
         xbinHeader(2, 1, 16, 1) + palette + Bytes{'P', 0x0F, 'Q', 0x07},
         {},
         {{0, 0, 'P', 0x04}, {1, 0, 'Q', 0x04}},
         "",
         false,
         2,
         "palette"},
        {"ANSI 80 wide without SAUCE", Format::Ansi, eighty, {}, {{0, 1, 'Z', 7}}, "", false, 0, "", 80},
        {"BIN 80 x 25 without SAUCE", Format::Bin, screen4000, {}, {{0, 1, 'Q', 0x1F}}, "", false, 0, "", 80},
        {"bare title page BIN",
         Format::Bin,
         pageBytes('t', 0x71),
         {},
         {{33, 17, 't', 0x71}},
         "",
         false,
         0,
         "",
         34},
        {"iCE ANSI by SAUCE flag",
         Format::Ansi,
         bytesOf("\x1b[5;44mI") + sub + sauceRecord(SauceCharacter, 1, 34, SauceNonBlink, 8),
         {},
         {{0, 0, 'I', 0x97}},
         "",
         true},
        {"iCE ANSI by ?33h", Format::Ansi, bytesOf("\x1b[?33h\x1b[105mJ"), {}, {{0, 0, 'J', 0xD7}}, "", true},
        {"iCE XBin whose palette makes a bright background dark",
         Format::XBin,
         xbinHeader(1, 1, 16, 9) +
             [] {
                 // The single cell 0x90 uses entry 0 as foreground and entry 9 as background.
                 // Entry 0 is black already; entry 9 lies closest to VGA blue, colour 1, so the
                 // background loses its high bit and the attribute becomes 0x10, with one colour
                 // mapped. The art still counts as iCE, because that comes from the header flag.
                 Bytes palette(48, 0);
                 palette[9 * 3 + 2] = 40;  // entry 9 is nearly VGA blue
                 return palette;
             }() +
             Bytes{'D', 0x90},
         {},
         {{0, 0, 'D', 0x10}},
         "",
         true,
         1,
         "palette"},
        {"iCE XBin",
         Format::XBin,
         xbinHeader(1, 1, 16, 8) + Bytes{'K', 0x9F},
         {},
         {{0, 0, 'K', 0x9F}},
         "",
         true},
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
        {"SAUCE of another version ignored",
         Format::Bin,
         [&] {
             // FileSize 0 and file type 1 would describe an empty, two-column BIN if this record
             // were believed.
             Bytes record = sauceRecord(SauceBinaryText, 1, 0, 0, 0);
             // Byte 5 is the first of the two version digits, so the record now starts with
             // SAUCE90. The row lists no cells; what it checks is the note about the version.
             record[5] = '9';
             return pageBytes('v', 7) + record;
         }(),
         {},
         {},
         "",
         false,
         0,
         "version"},
        {"file shorter than a SAUCE record", Format::Ansi, bytesOf("SAUCE"), {}, {{4, 0, 'E', 7}}},
        {"BIN odd byte at the end",
         Format::Bin,
         Bytes{'a', 7, 'b'},
         {},
         {{0, 0, 'a', 7}, {1, 0, 0x20, 7}},
         "",
         false,
         0,
         "odd byte"},
        {"BIN SAUCE naming another font",
         Format::Bin,
         pageBytes('f', 7) + sub + sauceRecord(SauceBinaryText, 17, 0, 0, 1224, 0, "", "Amiga Topaz 2+"),
         {},
         {{0, 0, 'f', 7}},
         "",
         false,
         0,
         "the font Amiga Topaz 2+"},
        {"ANSI SAUCE naming the VGA font",
         Format::Ansi,
         bytesOf("v") + sub + sauceRecord(SauceCharacter, 1, 34, 0, 1, 0, "", "IBM VGA"),
         {},
         {{0, 0, 'v', 7}}},
        {"title file too short",
         Format::TitlePage,
         Bytes(1000, 0),
         {},
         {},
         "not a title file: 1000 bytes, needs at least 1224"},
    };
}

// Reads one small file per row and compares the outcome. The row's name goes into the trace, as a
// failure inside the loop would otherwise not tell which file caused it.
TEST(Readers, EdgeCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // A row with an error text expects a refusal, and its other expectations are not looked
        // at.
        if (!c.error.empty()) {
            try {
                readArt(c.format, c.file, c.placement);
                // Reached only when the reader took the file. The failure is recorded without
                // leaving the test, so later rows still run.
                ADD_FAILURE() << "accepted";
            } catch (const BadInput& bad) {
                // A substring is enough, so a row may give just the part of the message it cares
                // about.
                EXPECT_NE(std::string(bad.what()).find(c.error), std::string::npos) << bad.what();
            }
            continue;
        }
        Art art = readArt(c.format, c.file, c.placement);
        for (const Cell& cell : c.cells) {
            EXPECT_EQ(glyphAt(art.page, cell.column, cell.row), cell.glyph)
                << "cell " << cell.column << "," << cell.row;
            EXPECT_EQ(attributeAt(art.page, cell.column, cell.row), cell.attribute)
                << "cell " << cell.column << "," << cell.row;
        }
        EXPECT_EQ(art.ice, c.ice);
        EXPECT_EQ(art.mappedColours, c.mapped);
        std::string ignored;
        // Joins the notes so that one search covers them, whichever note holds the word.
        for (const std::string& note : art.ignored) ignored += note + "; ";
        // An empty expectation is strict: a note of any kind fails the row, so a reader that
        // starts to report something new shows up here.
        if (c.ignored.empty()) {
            EXPECT_EQ(ignored, "");
        } else {
            EXPECT_NE(ignored.find(c.ignored), std::string::npos) << ignored;
        }
        // Zero stands for a row that makes no claim about the width.
        if (c.width) {
            EXPECT_EQ(art.width, c.width);
        }
    }
}

// Takes a hand-made file apart with splitSauce and checks both ways a field can end, at a NUL or
// in trailing spaces.
TEST(Sauce, FieldsAreCutAtNulAndPaddingAndCommentsRead) {
    // The explicit length 10 keeps the NUL and the text behind it; built from the plain literal,
    // the string would stop at "Hi" and the cut would go untested.
    Bytes record = sauceRecord(SauceBinaryText, 17, 0, 0x0C, 1224, 2, std::string("Hi\0garbage", 10));
    // The first line has 59 spaces to lose; the second fills its 64 bytes and must come back
    // whole.
    Bytes comment =
        bytesOf("COMNT") + bytesOf("first" + std::string(59, ' ')) + bytesOf(std::string(64, 'z'));
    Bytes file = pageBytes(' ', 7) + Bytes{0x1A} + comment + record;
    SauceSplit split = splitSauce(file.data(), file.size());
    // Stops the test here when no record was found, because the lines below dereference it.
    ASSERT_TRUE(split.sauce);
    // The data ends before the EOF byte: 1224 bytes, without the 1 + 133 + 128 that follow.
    EXPECT_EQ(split.dataLength, 1224u);
    EXPECT_EQ(split.sauce->title, "Hi");
    EXPECT_EQ(split.sauce->author, "");
    EXPECT_EQ(split.sauce->date, "20261225");
    EXPECT_EQ(split.sauce->flags, 0x0C);
    EXPECT_EQ(split.sauce->comments, (std::vector<std::string>{"first", std::string(64, 'z')}));
}

// Checks the written bytes at their fixed offsets first and only then reads them back, since a
// writer and reader sharing the same mistake would still agree with each other.
TEST(Sauce, WrittenRecordFollowsTheRules) {
    Sauce sauce;
    sauce.title = "T\x82";
    sauce.author = "A";
    sauce.date = "20261225";
    sauce.dataType = SauceCharacter;
    sauce.comments = {"note"};
    Bytes data = bytesOf("data");
    appendSauce(data, sauce);
    // Four data bytes, the EOF byte, the COMNT mark, one 64-byte comment line and the record: 202
    // in all. The fixed indexes below rely on this size.
    ASSERT_EQ(data.size(), 4u + 1 + 5 + 64 + 128);
    EXPECT_EQ(data[4], 0x1A);
    EXPECT_EQ(std::string(data.begin() + 5, data.begin() + 10), "COMNT");
    // Points into the vector's own storage, so data must not grow while it is in use.
    const uint8_t* record = &data[data.size() - 128];
    EXPECT_EQ(std::string(record, record + 7), "SAUCE00");
    EXPECT_EQ(std::string(record + 7, record + 42), "T\x82" + std::string(33, ' '));
    // These are the 20 bytes after the author field; the test sets nothing for them, and they must
    // hold spaces, not zeros.
    EXPECT_EQ(std::string(record + 62, record + 82), std::string(20, ' '));
    EXPECT_EQ(record[90], 4) << "FileSize without the EOF byte and the record";
    EXPECT_EQ(record[104], 1);
    SauceSplit back = splitSauce(data.data(), data.size());
    ASSERT_TRUE(back.sauce);
    EXPECT_EQ(back.dataLength, 4u);
    EXPECT_EQ(back.sauce->title, "T\x82");
    EXPECT_EQ(back.sauce->comments, std::vector<std::string>{"note"});
}

}  // namespace
