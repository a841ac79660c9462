// SAUCE as the readers meet it in files other tools write (the EOF byte, FileSize, comments,
// other versions), and the record as we write it.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats_support.h"

namespace {

using namespace formats;
using namespace formats_test;

// The rows about where the data ends and what the record may get wrong. FileSize is off by one in
// two of them, 3 for "AB" and 1225 for a page of 1224 bytes, and the EOF byte must still not turn
// into a cell.
std::vector<ReaderCase> readerCases() {
    Bytes sub = {0x1A};
    // Glyphs and attributes are both 0x1A here, so the end of the data cannot be found by looking
    // for the first such byte.
    Bytes withSub = pageBytes(0x1A, 0x1A);
    // Holds two lines, matching the count 2 in the row that uses it; the row that promises 3
    // leaves the block out.
    Bytes comment = bytesOf("COMNT") + bytesOf(std::string(64, 'c')) + bytesOf(std::string(64, 'd'));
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
        {"SAUCE of another version ignored",
         Format::Bin,
         [&] {
             Bytes record = sauceRecord(SauceBinaryText, 1, 0, 0, 0);
             // Turns the version 00 into 90 while the SAUCE mark itself stays intact.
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
    };
}

TEST(Sauce, ReaderEdgeCases) {
    for (const ReaderCase& c : readerCases()) expectRead(c);
}

TEST(Sauce, FieldsAreCutAtNulAndPaddingAndCommentsRead) {
    // The title carries a NUL at index 2 with more text after it, and the count 10 is what gets
    // those bytes into the string.
    Bytes record = sauceRecord(SauceBinaryText, 17, 0, 0x0C, 1224, 2, std::string("Hi\0garbage", 10));
    // One line padded to 64 bytes and one that fills them, to show that trimming removes only the
    // padding.
    Bytes comment =
        bytesOf("COMNT") + bytesOf("first" + std::string(59, ' ')) + bytesOf(std::string(64, 'z'));
    Bytes file = pageBytes(' ', 7) + Bytes{0x1A} + comment + record;
    SauceSplit split = splitSauce(file.data(), file.size());
    // The expectations below go through split.sauce, so the test cannot continue without it.
    ASSERT_TRUE(split.sauce);
    EXPECT_EQ(split.dataLength, 1224u);
    EXPECT_EQ(split.sauce->title, "Hi");
    // The record holds 40 spaces after the title, and a field of spaces alone reads as empty.
    EXPECT_EQ(split.sauce->author, "");
    EXPECT_EQ(split.sauce->date, "20261225");
    EXPECT_EQ(split.sauce->flags, 0x0C);
    EXPECT_EQ(split.sauce->comments, (std::vector<std::string>{"first", std::string(64, 'z')}));
}

TEST(Sauce, WrittenRecordFollowsTheRules) {
    Sauce sauce;
    sauce.title = "T\x82";
    sauce.author = "A";
    sauce.date = "20261225";
    sauce.dataType = SauceCharacter;
    sauce.comments = {"note"};
    Bytes data = bytesOf("data");
    appendSauce(data, sauce);
    // 4 + 1 + 5 + 64 + 128 = 202; asserted, because the offsets below are counted from both ends.
    ASSERT_EQ(data.size(), 4u + 1 + 5 + 64 + 128);
    EXPECT_EQ(data[4], 0x1A);
    EXPECT_EQ(std::string(data.begin() + 5, data.begin() + 10), "COMNT");
    // Valid only as long as data is not resized.
    const uint8_t* record = &data[data.size() - 128];
    // From here the offsets are the record's own: title 7 to 41, the field after the author 62 to
    // 81, FileSize from 90, comment count at 104.
    EXPECT_EQ(std::string(record, record + 7), "SAUCE00");
    EXPECT_EQ(std::string(record + 7, record + 42), "T\x82" + std::string(33, ' '));
    EXPECT_EQ(std::string(record + 62, record + 82), std::string(20, ' '));
    EXPECT_EQ(record[90], 4) << "FileSize without the EOF byte and the record";
    EXPECT_EQ(record[104], 1);
    // The reader must undo what the writer added: the length falls back to 4, and the byte 0x82 in
    // the title survives unchanged.
    SauceSplit back = splitSauce(data.data(), data.size());
    ASSERT_TRUE(back.sauce);
    EXPECT_EQ(back.dataLength, 4u);
    EXPECT_EQ(back.sauce->title, "T\x82");
    EXPECT_EQ(back.sauce->comments, std::vector<std::string>{"note"});
}

}  // namespace
