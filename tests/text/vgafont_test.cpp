// The font as rasterised from fonts-pc: IBM's VGA glyphs, bit for bit.
#include "text/vgafont.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Hashes by way of a temporary file and the sha256sum command, and returns the digest as 64 hex
// digits. A failed step is reported as a test failure, but the function still goes on to its end.
std::string sha256(const void* data, size_t size) {
    char path[] = "/tmp/tpedit-font-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data, size), static_cast<ssize_t>(size));
    close(fd);
    std::string command = std::string("sha256sum ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    // One byte more than the digits, all zero, so the text is terminated however much is read.
    char digest[65] = {};
    // The command prints the digest first and the file's name after it; only the digest is read.
    EXPECT_EQ(fread(digest, 1, 64, pipe), 64u);
    pclose(pipe);
    unlink(path);
    return digest;
}

TEST(VgaFont, EightDotFontIsTheIbmVgaRomFont) {
    pc::VgaFont font;
    std::string error;
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(8), &font, &error)) << error;
    // The IBM VGA 8x16 table in CP437 order, as decoded independently from the same outlines.
    EXPECT_EQ(sha256(font.rows, sizeof font.rows),
              "3c91c79ca847c9a5c964c5e780cd15f3d03aa10d580e979d7aabd7c1112cfc31");
}

// Compares the two fonts line by line: a few glyphs must agree or be fixed patterns, while the
// fonts as a whole must not be identical.
TEST(VgaFont, NineDotFontHasTheSameLineGraphicsAndItsOwnLetterForms) {
    pc::VgaFont eight, nine;
    std::string error;
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(8), &eight, &error)) << error;
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(9), &nine, &error)) << error;
    for (int line = 0; line < pc::GlyphRows; ++line) {
        EXPECT_EQ(nine.rows[0xDB][line], 0xFF) << line;  // the full block
        EXPECT_EQ(nine.rows[0x00][line], 0x00) << line;
        EXPECT_EQ(nine.rows[0xC4][line], eight.rows[0xC4][line]) << line;
    }
    // Counts glyph lines, not glyphs, so a letter that differs in three lines adds 3.
    int differing = 0;
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int line = 0; line < pc::GlyphRows; ++line)
            differing += nine.rows[glyph][line] != eight.rows[glyph][line];
    }
    EXPECT_GT(differing, 0);  // the ROM's 9-dot alternates (M, W, m, w, ...)
}

TEST(VgaFont, OnlyTheWantedGlyphsAreDrawnAndTheyAreTheFullFontsOwn) {
    pc::VgaFont all, some;
    std::string error;
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(9), &all, &error)) << error;
    // One bit per glyph code; the two chosen are a letter and a line-drawing glyph.
    std::bitset<256> wanted;
    wanted.set('A');
    wanted.set(0xC4);
    ASSERT_TRUE(text::loadVgaFont(text::vgaFontPath(9), &some, &error, &wanted)) << error;
    for (int glyph = 0; glyph < 256; ++glyph) {
        // Both fonts come from the same file, so a wanted glyph must match in every line.
        bool same = memcmp(all.rows[glyph], some.rows[glyph], pc::GlyphRows) == 0;
        bool blank =
            std::all_of(some.rows[glyph], some.rows[glyph] + pc::GlyphRows, [](uint8_t r) { return r == 0; });
        // A wanted glyph must equal the full font's and have some dots, and every other one must
        // be empty: 'A' is compared, 'B' has to be all zeros. A glyph that is blank in the font
        // itself could not be added to the wanted set here.
        EXPECT_TRUE(wanted.test(static_cast<size_t>(glyph)) ? same && !blank : blank) << glyph;
    }
}

TEST(VgaFont, MissingFontFileSaysWhichPackage) {
    pc::VgaFont font;
    std::string error;
    // The path does not exist, so the load must return false and explain itself through the error
    // text.
    EXPECT_FALSE(text::loadVgaFont("/nonexistent/Px_IBM_VGA9.ttf", &font, &error));
    EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
}

}  // namespace
