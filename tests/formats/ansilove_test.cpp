// Another tool reads our files and the ones we read: ansilove renders our .bin and .ans to the
// same cells as our PNG, and the ADF, IDF, PCBoard and TND files we read to the cells we import. Its font is
// not the IBM VGA font, so cells are compared by the colours they show; its BIN loader draws blinking cells
// on black with a dark grey background, which is allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "formats/formats.h"
#include "formats/png.h"
#include "formats_support.h"
#include "text/vgafont.h"

namespace {

using namespace formats;
using formats_test::decode;
using formats_test::TempFolder;

std::set<uint32_t> cellColours(const Picture& picture, int column, int row, int cellWidth) {
    std::set<uint32_t> colours;
    for (int y = row * 16; y < row * 16 + 16; ++y) {
        for (int x = column * cellWidth; x < column * cellWidth + cellWidth; ++x) {
            colours.insert(picture.pixels[static_cast<size_t>(y * picture.width + x)] | 0xFF000000);
        }
    }
    return colours;
}

class AnsiloveComparison : public testing::Test {
protected:
    void SetUp() override {
        if (system("command -v ansilove >/dev/null 2>&1") != 0) GTEST_SKIP() << "ansilove is not installed";
        std::string error;
        ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(8), &font_, &error)) << error;
    }
    // ansilove's picture of a file `columns` cells wide, against ours of the page (with `ice`:
    // bit 7 as a bright background), cell by cell over its first `rows` rows.
    void expectSameCells(const Page& page, const std::string& name, const Bytes& file,
                         const std::string& options, const std::vector<Substitution>& reported = {},
                         int columns = PageColumns, int rows = PageRows, bool ice = false) {
        folder_.write(name, file);
        std::string command = "ansilove -q " + options + " -o " + folder_.path(name + ".png") + " " +
                              folder_.path(name) + " >/dev/null";
        ASSERT_EQ(system(command.c_str()), 0) << command;
        Picture theirs = decode(folder_.read(name + ".png"));
        ASSERT_FALSE(theirs.pixels.empty());
        int cellWidth = theirs.width / columns;
        ASSERT_TRUE(cellWidth == 8 || cellWidth == 9) << theirs.width;
        ASSERT_GE(theirs.height, rows * 16);
        Picture ours = pagePicture(page, font_, {8, 1, false, false}, ice);
        Picture fault = pagePicture(page, font_, {8, 1, false, false}, true);
        int wrong = 0;
        std::set<std::pair<int, int>> skipped;
        for (const Substitution& s : reported) skipped.insert({s.column, s.row});
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < std::min(columns, PageColumns); ++column) {
                if (skipped.count({column, row})) continue;
                std::set<uint32_t> expected = cellColours(ours, column, row, 8);
                std::set<uint32_t> got = cellColours(theirs, column, row, cellWidth);
                uint8_t attribute = formats_test::attributeAt(page, column, row);
                if (got != expected && (attribute & 0xF0) == 0x80)
                    expected = cellColours(fault, column, row, 8);
                if (got != expected && wrong++ < 5) {
                    ADD_FAILURE() << name << ": cell " << column << "," << row << " glyph "
                                  << int(formats_test::glyphAt(page, column, row)) << " attribute "
                                  << int(attribute);
                }
            }
        }
    }
    // ansilove's picture of `file`; empty when it cannot draw it.
    Picture drawn(const std::string& name, const Bytes& file, const std::string& options) {
        folder_.write(name, file);
        std::string command = "ansilove -q " + options + " -o " + folder_.path(name + ".png") + " " +
                              folder_.path(name) + " >/dev/null";
        if (system(command.c_str()) != 0) return {};
        return decode(folder_.read(name + ".png"));
    }
    // The font ansilove draws BIN files with, read back from its own picture of the 256 glyphs in
    // white on black.
    Bytes ansiloveFont() {
        Bytes glyphs;  // four whole rows of 80
        for (int cell = 0; cell < 320; ++cell)
            glyphs.insert(glyphs.end(), {static_cast<uint8_t>(cell), 0x0F});
        Picture picture = drawn("glyphs.bin", glyphs, "-c 80");
        Bytes font(4096, 0);
        if (picture.width != 640 || picture.height != 64) return {};
        for (int glyph = 0; glyph < 256; ++glyph) {
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    size_t at = static_cast<size_t>((glyph / 80 * 16 + y) * 640 + glyph % 80 * 8 + x);
                    if (picture.pixels[at] & 0xFFFFFF) font[static_cast<size_t>(glyph * 16 + y)] |= 0x80 >> x;
                }
            }
        }
        return font;
    }
    TempFolder folder_;
    pc::VgaFont font_;
};

// A page whose glyphs every one of the files below carries as it is.
Page plainPage(unsigned seed) {
    Page page = formats_test::randomPage(seed);
    for (int i = 0; i < PageBytes; i += 2) {
        uint8_t& glyph = page[static_cast<size_t>(i)];
        // Line controls, the end of the data, escapes and PCBoard's @; and the glyphs ansilove's
        // TND loader takes for commands even inside a colour record.
        for (int special : {0x01, 0x02, 0x04, 0x06, 0x09, 0x0A, 0x0D, 0x1A, 0x1B, int('@')}) {
            if (glyph == special) glyph = 'x';
        }
    }
    return page;
}

// One picture 80 columns wide, the page in its top left, as BIN, ADF and PCBoard: ansilove draws
// the three pixel for pixel alike (the ADF carrying the font ansilove draws a BIN with), and each
// imports to the page.
TEST_F(AnsiloveComparison, AdfAndPcBoardOfOnePictureImportAsItsBin) {
    Bytes font = ansiloveFont();
    ASSERT_EQ(font.size(), 4096u);
    Page page = plainPage(7);
    Bytes cells;
    std::string pcboard;
    static const char hex[] = "0123456789ABCDEF";
    for (int row = 0; row < PageRows; ++row) {
        for (int column = 0; column < 80; ++column) {
            uint8_t glyph = 0x20, attribute = 0x00;  // black beyond the page, as nothing drawn is
            if (column < PageColumns) {
                glyph = formats_test::glyphAt(page, column, row);
                attribute = formats_test::attributeAt(page, column, row);
                pcboard +=
                    std::string("@X") + hex[attribute >> 4] + hex[attribute & 15] + static_cast<char>(glyph);
            }
            cells.insert(cells.end(), {glyph, attribute});
        }
        pcboard += "\r\n";
    }
    Bytes adf = formats_test::adfFile(cells, font), pcb(pcboard.begin(), pcboard.end());
    // ADF and PCBoard have 16 backgrounds; BIN has them with iCE colours.
    Picture bin = drawn("picture.bin", cells, "-c 80 -i");
    ASSERT_EQ(bin.width, 640);
    ASSERT_EQ(bin.height, PageRows * 16);
    EXPECT_EQ(drawn("picture.adf", adf, "").pixels, bin.pixels) << "the ADF is not drawn as the BIN is";
    EXPECT_EQ(drawn("picture.pcb", pcb, "").pixels, bin.pixels) << "the PCBoard is not drawn as the BIN is";
    EXPECT_EQ(readBin(cells, {0, 0, 80}).page, page);
    EXPECT_EQ(readAdf(adf, {}).page, page);
    EXPECT_EQ(readPcBoard(pcb, {}).page, page);
}

// TND and IDF written by hand, drawn by ansilove: the page we import shows the same colours in
// every cell it draws. Its IDF loader counts the picture's rows as if it were 80 columns wide
// (612 cells of a 34-wide page make 7 rows), so only those rows are compared; its TND loader
// draws a picture one row short when a position record sets the row, so the rows here wrap.
TEST_F(AnsiloveComparison, TundraAndIdfCellsAsImported) {
    Page page = plainPage(8);
    for (int i = 20; i < 60; i += 2) page[static_cast<size_t>(i)] = 0xDB;  // runs for the IDF
    for (int i = 21; i < 60; i += 2) page[static_cast<size_t>(i)] = 0x9C;
    Bytes tundra = formats_test::bytesOf("\x18TUNDRA24"), idf;
    for (int row = 0; row < PageRows; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (column >= PageColumns) {
                tundra.push_back(' ');  // rows of 80 wrap by themselves
                continue;
            }
            uint8_t attribute = formats_test::attributeAt(page, column, row);
            pc::Rgb fg = pc::vgaPalette[attribute & 15], bg = pc::vgaPalette[attribute >> 4];
            tundra.insert(tundra.end(), {0x06, formats_test::glyphAt(page, column, row), 0, fg.r, fg.g, fg.b,
                                         0, bg.r, bg.g, bg.b});
        }
    }
    for (int cell = 0; cell < PageColumns * PageRows;) {
        int length = 1;
        while (cell + length < PageColumns * PageRows &&
               page[static_cast<size_t>(2 * (cell + length))] == page[static_cast<size_t>(2 * cell)] &&
               page[static_cast<size_t>(2 * (cell + length) + 1)] == page[static_cast<size_t>(2 * cell + 1)])
            ++length;
        uint8_t glyph = page[static_cast<size_t>(2 * cell)],
                attribute = page[static_cast<size_t>(2 * cell + 1)];
        if (length > 1) {
            idf.insert(idf.end(), {0x01, 0x00, static_cast<uint8_t>(length), 0, glyph, attribute});
        } else {
            idf.insert(idf.end(), {glyph, attribute});
        }
        cell += length;
    }
    idf = formats_test::idfFile(PageColumns, idf, ansiloveFont());
    Art fromTundra = readTundra(tundra, {}), fromIdf = readIdf(idf, {});
    EXPECT_EQ(fromTundra.page, page);
    EXPECT_EQ(fromIdf.page, page);
    ASSERT_TRUE(fromTundra.ice && fromIdf.ice);
    expectSameCells(fromTundra.page, "page.tnd", tundra, "", {}, 80, PageRows, true);
    expectSameCells(fromIdf.page, "page.idf", idf, "", {}, PageColumns, 612 / 80, true);
}

TEST_F(AnsiloveComparison, RendersOurBinAndAnsiAsOurPng) {
    std::vector<Page> pages = {formats_test::samplePage()};
    for (unsigned seed = 1; seed <= 4; ++seed) pages.push_back(formats_test::randomPage(seed));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        // The width from our SAUCE record.
        expectSameCells(pages[i], "page.bin", writeBin(pages[i], {}), "-S");
        WriteOptions dos;
        dos.dos = true;
        // The cells reported as not carried are left out. With -S ansilove would stretch the
        // picture to 4:3, as our SAUCE asks.
        expectSameCells(pages[i], "page.ans", writeAnsi(pages[i], dos), "-c 34",
                        ansiSubstitutions(pages[i], dos));
    }
}

// A cut XBin whose page rows are all there: ansilove draws the cells that are there, as the
// import takes them.
TEST_F(AnsiloveComparison, DrawsACutXBinAsItIsImported) {
    Bytes file = {'X', 'B', 'I', 'N', 0x1A, 2, 0, 30, 0, 16, 4};  // 2 x 30, compressed
    for (int row = 0; row < 20; ++row) file.insert(file.end(), {0xC1, static_cast<uint8_t>('A' + row), 0x1E});
    Art art = readXBin(file, {});
    ASSERT_EQ(formats_test::glyphAt(art.page, 1, 17), 'A' + 17);
    expectSameCells(art.page, "cut.xb", file, "", {}, 2);
}

}  // namespace
