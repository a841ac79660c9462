// Another tool reads our files: ansilove renders our .bin and .ans to the same cells as our
// PNG. Its font is not the IBM VGA font, so cells are compared by the colours they show; its
// BIN loader draws blinking cells on black with a dark grey background, which is allowed.
#include <gtest/gtest.h>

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
    // ansilove's picture of a file `columns` cells wide, against ours of the page, cell by cell.
    void expectSameCells(const Page& page, const std::string& name, const Bytes& file,
                         const std::string& options, const std::vector<Substitution>& reported = {},
                         int columns = PageColumns) {
        folder_.write(name, file);
        std::string command = "ansilove -q " + options + " -o " + folder_.path(name + ".png") + " " +
                              folder_.path(name) + " >/dev/null";
        ASSERT_EQ(system(command.c_str()), 0) << command;
        Picture theirs = decode(folder_.read(name + ".png"));
        ASSERT_FALSE(theirs.pixels.empty());
        int cellWidth = theirs.width / columns;
        ASSERT_TRUE(cellWidth == 8 || cellWidth == 9) << theirs.width;
        ASSERT_GE(theirs.height, PageRows * 16);
        Picture ours = pagePicture(page, font_, {8, 1, false, false}, false);
        Picture fault = pagePicture(page, font_, {8, 1, false, false}, true);
        int wrong = 0;
        std::set<std::pair<int, int>> skipped;
        for (const Substitution& s : reported) skipped.insert({s.column, s.row});
        for (int row = 0; row < PageRows; ++row) {
            for (int column = 0; column < columns; ++column) {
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
    TempFolder folder_;
    pc::VgaFont font_;
};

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
