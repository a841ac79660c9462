// The terminal encoder: what it writes for a frame, read back through a small model of a
// terminal that knows cursor positioning, colours and UTF-8 text.
#include "hosts/terminal/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/colour.h"
#include "text/cp437.h"

namespace {

// A default cell is a space with empty colour strings, and empty stands for the terminal's own
// colours. An erase puts cells back to this state, so a cell the encoder never draws on still
// reads as "".
struct TermCell {
    char32_t ch = ' ';
    std::string fg, bg;  // the last SGR parameters that set them
};

// Plays encoder output onto a grid; fails the test on anything it does not expect.
struct Model {
    int columns, rows;
    std::vector<TermCell> cells;
    // Position counts from 0, while the sequences count from 1. After a glyph in the last column,
    // column equals columns and stays there: the model has no automatic wrap.
    int column = 0, row = 0;
    std::string fg, bg;
    bool reversed = false;
    bool cursorShown = true;
    // Both counters run on across calls to play; a test that wants the count for one frame sets
    // them to 0 first.
    int sequences = 0;
    int written = 0;  // glyphs

    Model(int c, int r) : columns(c), rows(r), cells(static_cast<size_t>(c * r)) {}
    TermCell& at(int c, int r) { return cells[static_cast<size_t>(r * columns + c)]; }

    // Splits the parameters at semicolons, then applies them from left to right. An empty
    // parameter counts as 0, and because the loop runs while start <= size, an empty string still
    // yields one 0, so a bare ESC[m resets everything.
    void sgr(const std::string& params) {
        std::vector<int> p;
        size_t start = 0;
        while (start <= params.size()) {
            size_t end = params.find(';', start);
            if (end == std::string::npos) end = params.size();
            std::string digits = params.substr(start, end - start);
            p.push_back(digits.empty() ? 0 : std::stoi(digits));
            start = end + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            // Copies an extended colour whole: kind 2 has four parameters after the 38 or 48 (2,
            // r, g, b), otherwise two (5, index). For 38;5;227 at i = 0, n is 2, the target
            // becomes "38;5;227" and i ends at 2, from where the outer loop steps past it. A
            // sequence cut short makes p.at throw.
            auto take = [&](std::string& target) {
                int kind = p.at(i + 1);
                size_t n = kind == 2 ? 4 : 2;
                target.clear();
                for (size_t k = i; k <= i + n; ++k) {
                    target += std::to_string(p.at(k));
                    if (k < i + n) target += ';';
                }
                i += n;
            };
            if (p[i] == 0) {
                fg = bg = "";
                reversed = false;
            } else if (p[i] == 7 || p[i] == 27)
                reversed = p[i] == 7;
            else if (p[i] == 38)
                take(fg);
            else if (p[i] == 48)
                take(bg);
            else if ((p[i] >= 30 && p[i] <= 37) || (p[i] >= 90 && p[i] <= 97))
                fg = std::to_string(p[i]);
            else if ((p[i] >= 40 && p[i] <= 47) || (p[i] >= 100 && p[i] <= 107))
                bg = std::to_string(p[i]);
            else
                ADD_FAILURE() << "unexpected SGR " << p[i];
        }
    }

    // Under reverse video a background's parameters colour the glyph, and the other way round.
    static std::string otherRole(const std::string& params) {
        // The terminal's default colour has no number to convert, and std::stoi would throw on it.
        if (params.empty()) return params;
        if (params.compare(0, 2, "38") == 0) return "48" + params.substr(2);
        if (params.compare(0, 2, "48") == 0) return "38" + params.substr(2);
        // Foreground and background codes lie 10 apart in both ranges: 93 becomes 103, and 44
        // becomes 34.
        int code = std::stoi(params);
        bool foreground = (code >= 30 && code <= 37) || (code >= 90 && code <= 97);
        return std::to_string(foreground ? code + 10 : code - 10);
    }

    // Reads the bytes one sequence or one glyph at a time. Grid, cursor and colours persist
    // between calls, so successive frames can be played on one model as on a real terminal. A
    // failed ASSERT returns from this function only; the calling test runs on unless it checks for
    // the failure itself.
    void play(const std::string& out) {
        size_t i = 0;
        while (i < out.size()) {
            unsigned char c = static_cast<unsigned char>(out[i]);
            if (c == 0x1B) {
                ASSERT_LT(i + 1, out.size());
                ASSERT_EQ(out[i + 1], '[') << "only CSI sequences are expected";
                // The parameters run up to the first byte in 0x40..0x7E, which is the final byte.
                // Digits, ';' and '?' all lie below that range.
                size_t end = i + 2;
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
                // Each piece of output must end its last sequence: the model carries no half-read
                // sequence over to the next call.
                ASSERT_LT(end, out.size());
                std::string params = out.substr(i + 2, end - i - 2);
                char final = out[end];
                ++sequences;
                // A missing parameter is 1.
                auto number = [](const std::string& digits) {
                    return digits.empty() ? 1 : std::stoi(digits);
                };
                if (final == 'H') {
                    size_t semi = params.find(';');
                    // Without a semicolon, substr(0, npos) takes all the parameters as the row and
                    // the column becomes 0. So "4;11" gives row 3, column 10, and an empty string
                    // gives the top left corner.
                    row = number(params.substr(0, semi)) - 1;
                    column = semi == std::string::npos ? 0 : number(params.substr(semi + 1)) - 1;
                } else if (final == 'G') {
                    column = number(params) - 1;
                } else if (final == 'm') {
                    sgr(params);
                } else if (final == 'J') {
                    EXPECT_EQ(params, "2");
                    // Erasing leaves the cursor and the current colours alone; the cells go back
                    // to the terminal's own colours whatever is set at the time.
                    for (TermCell& cell : cells) cell = TermCell{};
                } else if (params == "?25" || params == "?2026") {
                    // The ?2026 brackets around an update are accepted but change nothing in the
                    // model, since it has no notion of a half-drawn screen.
                    if (params == "?25") cursorShown = final == 'h';
                } else {
                    ADD_FAILURE() << "unexpected sequence " << params << final;
                }
                i = end + 1;
                continue;
            }
            // Line feeds and carriage returns count as raw control bytes too, so the encoder can
            // change rows only by positioning.
            ASSERT_GE(c, 0x20) << "a raw control byte reached the terminal";
            ASSERT_NE(c, 0x7F);
            char32_t cp = c;
            // The lead byte gives the length, and the mask keeps its payload bits. For E2 96 91
            // the length is 3 and the mask 0x0F: 2, then 2 << 6 | 0x16 = 0x96, then 0x96 << 6 |
            // 0x11 = U+2591.
            size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (length > 1) cp = c & (0x3F >> (length - 1));
            for (size_t k = 1; k < length; ++k)
                cp = cp << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3F);
            // A glyph beyond the right or bottom edge fails the test instead of wrapping or
            // scrolling, so a model built to the exact size also checks that the output stays
            // inside it.
            ASSERT_LT(column, columns);
            ASSERT_LT(row, rows);
            at(column, row) = reversed ? TermCell{cp, otherRole(bg), otherRole(fg)} : TermCell{cp, fg, bg};
            ++column;
            ++written;
            i += length;
        }
    }
};

// A cell holds the attribute in its high byte and the glyph in its low byte; 0x0720 is a space in
// light grey on black. The cursor stays at the top left, which the tests that expect a closing
// ESC[H rely on.
pc::Frame blankFrame(uint16_t cell = 0x0720) {
    pc::Frame f{};
    for (uint16_t& c : f.cells) c = cell;
    return f;
}

// Nothing is checked here: column must be 0 to 79 and row 0 to 24.
void set(pc::Frame& f, int column, int row, uint16_t cell) {
    f.cells[row * pc::ScreenColumns + column] = cell;
}

TEST(Encoder, ClipboardTextGoesOutAsOsc52InBase64) {
    // Lengths of one, two and three bytes give two, one and no padding characters, and the empty
    // text gives an empty payload. The last case has bytes above 0x7F and a newline. The strings
    // are compared directly because the model accepts only CSI sequences, not OSC.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\x1b]52;c;\a"},
        {"a", "\x1b]52;c;YQ==\a"},
        {"ab", "\x1b]52;c;YWI=\a"},
        {"abc", "\x1b]52;c;YWJj\a"},
        {"\xe2\x99\xa5\n~", "\x1b]52;c;4pmlCn4=\a"},
    };
    for (const auto& [text, sequence] : cases) EXPECT_EQ(term::clipboardSequence(text), sequence) << text;
}

TEST(Encoder, AChangedCellIsAllThatIsSent) {
    term::Encoder encoder(text::ColourDepth::Palette256);
    pc::Frame frame = blankFrame();
    std::string out;
    // The first frame draws the whole screen and gives the encoder something to compare with; the
    // checks are about the frames after it.
    encoder.encode(frame, true, out);
    set(frame, 10, 3, 0x0758);  // 'X' in the same colours
    out.clear();
    encoder.encode(frame, true, out);
    // Positions count from 1, so column 10, row 3 is sent as 4;11. No colour is sent since it is
    // already set, and the closing ESC[H returns to the frame's cursor at 0,0.
    EXPECT_EQ(out, "\x1b[?2026h\x1b[4;11HX\x1b[H\x1b[?2026l");
    out.clear();
    encoder.encode(frame, true, out);
    EXPECT_EQ(out, "") << "nothing changed, nothing sent";
    frame.cursorColumn = 5;
    encoder.encode(frame, true, out);
    EXPECT_EQ(out, "\x1b[?2026h\x1b[6G\x1b[?2026l") << "on the same row the column alone";
}

TEST(Encoder, TheScreenIsCentredAndRedrawnWhenMoved) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    // In a terminal of 90 x 29 this leaves 5 columns on either side and 2 rows above and below, so
    // the last cell, 79,24, lands on 84,26.
    encoder.setOrigin(5, 2);
    pc::Frame frame = blankFrame();
    set(frame, 0, 0, 0x1E41);
    set(frame, 79, 24, 0x0742);
    std::string out;
    encoder.encode(frame, true, out);
    Model model(90, 29);
    model.play(out);
    EXPECT_EQ(model.at(5, 2).ch, U'A');
    EXPECT_EQ(model.at(84, 26).ch, U'B');
    EXPECT_EQ(model.at(4, 2).ch, U' ');
    EXPECT_EQ(model.at(85, 26).fg, "") << "outside the screen stays in the terminal's colours";
    EXPECT_EQ(model.at(5, 2).fg, "93");
    EXPECT_EQ(model.at(5, 2).bg, "44");
}

// In a terminal one row short, the row left out is never sent and the rows below it, with the
// cursor, go one terminal row up.
TEST(Encoder, ARowLeftOutIsSkipped) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    // The third argument is the frame row to leave out. Row 21 stays where it is, while rows 23
    // and 24 move to terminal rows 22 and 23.
    encoder.setOrigin(0, 0, 22);
    pc::Frame frame = blankFrame();
    set(frame, 0, 21, 0x0744);
    set(frame, 0, 22, 0x0741);
    set(frame, 0, 23, 0x0742);
    set(frame, 79, 24, 0x0743);
    frame.cursorColumn = 20;
    frame.cursorRow = 24;
    std::string out;
    encoder.encode(frame, true, out);
    // With only 24 rows, anything sent for a 25th fails inside play.
    Model model(80, 24);
    model.play(out);
    EXPECT_EQ(model.at(0, 21).ch, U'D');
    EXPECT_EQ(model.at(0, 22).ch, U'B');
    EXPECT_EQ(model.at(79, 23).ch, U'C');
    // Searching the raw bytes is enough: the sequences the model accepts end in other letters, so
    // an 'A' could only be the glyph from row 22.
    EXPECT_EQ(out.find('A'), std::string::npos) << "row 22 is not sent";
    EXPECT_EQ(model.column, 20);
    EXPECT_EQ(model.row, 23);
    set(frame, 5, 22, 0x0745);
    out.clear();
    encoder.encode(frame, true, out);
    EXPECT_EQ(out, "") << "a change on the row left out sends nothing";
}

TEST(Encoder, EveryGlyphIsOnePrintableCharacter) {
    for (int glyph = 0; glyph < 256; ++glyph) {
        char32_t cp = text::cp437ToUnicode(static_cast<uint8_t>(glyph));
        // Rules out the control characters below 0x20, DEL, and the second control block 0x80 to
        // 0x9F. The next check rules out the variation selector that asks for an emoji form.
        EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << "glyph " << glyph;
        EXPECT_NE(cp, 0xFE0F);
        term::Encoder encoder(text::ColourDepth::TrueColour);
        pc::Frame frame = blankFrame(static_cast<uint16_t>(0x0700 | glyph));
        std::string out;
        encoder.encode(frame, true, out);
        Model model(80, 25);
        model.play(out);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                // Glyph 0 must reach the terminal as a plain space, whatever the table gives for
                // it.
                ASSERT_EQ(model.at(column, row).ch, glyph == 0 ? U' ' : cp) << "glyph " << glyph;
            }
        }
    }
}

TEST(Encoder, APageOfEscBytesPutsNoEscOfItsOwn) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    // Both bytes are 0x1B, so the glyph and the attribute each have the value of ESC. The glyph
    // must come out as its picture, the left arrow.
    pc::Frame frame = blankFrame(0x1B1B);
    std::string out;
    encoder.encode(frame, true, out);
    Model model(80, 25);
    model.play(out);  // fails on any ESC that does not start one of our sequences
    EXPECT_EQ(model.at(40, 12).ch, U'←');
    // A position a row, the cursor, the colours and the update and screen brackets: no more.
    EXPECT_LE(model.sequences, 25 + 8);
}

TEST(Encoder, TheThreeColourDepths) {
    struct Depth {
        text::ColourDepth depth;
        const char *fg, *bg;
    };
    // One attribute in three notations. The indexed colours come from the 6 x 6 x 6 cube that
    // starts at 16: 227 = 16 + 36*5 + 6*5 + 1 is the near match for 255,255,85, and 130 = 16 +
    // 36*3 + 6*1 + 0 the one for 170,85,0.
    const Depth depths[] = {
        {text::ColourDepth::TrueColour, "38;2;255;255;85", "48;2;170;85;0"},
        {text::ColourDepth::Palette256, "38;5;227", "48;5;130"},
        {text::ColourDepth::Ansi16, "93", "43"},
    };
    for (const Depth& d : depths) {
        term::Encoder encoder(d.depth);
        pc::Frame frame = blankFrame(0x6E41);  // yellow on brown
        std::string out;
        encoder.encode(frame, true, out);
        Model model(80, 25);
        model.play(out);
        EXPECT_EQ(model.at(3, 3).fg, d.fg);
        EXPECT_EQ(model.at(3, 3).bg, d.bg);
    }
}

TEST(Encoder, BlinkingCellsHideInTheOffPhaseAndOnlyTheyAreSent) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    pc::Frame frame = blankFrame();
    set(frame, 2, 1, static_cast<uint16_t>(0x9F00 | 'Z'));  // blinking white on blue
    std::string out;
    encoder.encode(frame, true, out);
    Model model(80, 25);
    model.play(out);
    // The top bit of 0x9F means blinking, not a bright background: the foreground is F and the
    // background 1.
    EXPECT_EQ(model.at(2, 1).fg, "97");
    out.clear();
    // In the off phase the glyph is still sent, but in its background colour: 34 is the blue of 44
    // used as a foreground.
    encoder.encode(frame, false, out);
    // The background is blue already: only the foreground changes.
    EXPECT_EQ(out, "\x1b[?2026h\x1b[2;3H\x1b[34mZ\x1b[H\x1b[?2026l");
}

TEST(Encoder, ThePointerInvertsItsCellAndMovesWithTwoCells) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    pc::Frame frame = blankFrame(0x1E20);
    frame.pointerVisible = true;
    frame.pointerColumn = 7;
    frame.pointerRow = 4;
    std::string out;
    encoder.encode(frame, true, out);
    Model model(80, 25);
    model.play(out);
    EXPECT_EQ(model.at(7, 4).bg, "43") << "1E xor 77 is 69: light blue on brown";
    EXPECT_EQ(model.at(7, 4).fg, "94");
    EXPECT_EQ(model.at(8, 4).bg, "44");
    // The cells array is the same in both frames; only the pointer differs. The encoder must
    // therefore compare cells as they look with the pointer applied, and restore the one it left.
    frame.pointerColumn = 8;
    out.clear();
    model.written = 0;
    encoder.encode(frame, true, out);
    model.play(out);
    EXPECT_EQ(model.at(7, 4).bg, "44");
    EXPECT_EQ(model.at(8, 4).bg, "43");
    EXPECT_EQ(model.written, 2) << "the two cells the pointer left and reached";
}

// Frames of a few changed cells (the way typing changes the screen) and of many, in every
// depth, centred and one row short: after each, the terminal shows exactly the frame, and its
// cursor stands on the frame's.
TEST(Encoder, EveryFrameLeavesTheExactPicture) {
    struct Setup {
        text::ColourDepth depth;
        int originColumn, originRow, rowLeftOut;
    };
    const Setup setups[] = {
        {text::ColourDepth::Ansi16, 0, 0, -1},
        {text::ColourDepth::Palette256, 3, 1, -1},
        {text::ColourDepth::TrueColour, 0, 0, 22},
    };
    // The space and 0x00 both show as a blank; the last four lie outside ASCII, after which the
    // terminal's column is not certain.
    const uint8_t glyphs[] = {'a', 'Z', ' ', 0x00, 0xB0, 0xC4, 0x01, 0xDB};
    // 0x02 is listed twice so that neighbouring cells share colours more often. 0x07 and 0x70 swap
    // the same two colours, and 0xF0 and 0x9C blink.
    const uint8_t attributes[] = {0x02, 0x07, 0x1E, 0x4F, 0x70, 0xF0, 0x9C, 0x02};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(static_cast<int>(setup.depth));
        term::Encoder encoder(setup.depth);
        encoder.setOrigin(setup.originColumn, setup.originRow, setup.rowLeftOut);
        // The model is just large enough, 83 x 26 for the second setup and 80 x 24 for the third,
        // so a glyph outside the picture fails in play.
        Model model(80 + setup.originColumn, 25 + setup.originRow - (setup.rowLeftOut >= 0 ? 1 : 0));
        // The fixed seed lets a failing step be reached again by running the test again.
        std::mt19937 random(7);
        auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
        pc::Frame frame = blankFrame(0x0241);
        for (int step = 0; step < 300; ++step) {
            int changes = pick(8) == 0 ? 40 : 1 + pick(6);
            int column = pick(80), row = pick(25);
            for (int k = 0; k < changes; ++k) {
                // Mostly side by side, often at a row's end.
                if (pick(3) == 0) {
                    // One jump in four goes to column 78 or 79, to exercise the end of a row,
                    // where the next cell cannot be reached by simply writing on.
                    column = pick(4) == 0 ? 78 + pick(2) : pick(80);
                    row = pick(25);
                } else {
                    // Wraps to the start of the same row, not the next one.
                    column = (column + 1) % 80;
                }
                set(frame, column, row, static_cast<uint16_t>(attributes[pick(8)] << 8 | glyphs[pick(8)]));
            }
            // As after typing, often just after the last cell changed.
            bool typed = pick(2) == 0 && column < 79;
            frame.cursorColumn = static_cast<uint8_t>(typed ? column + 1 : pick(80));
            // Row 25 is just below the screen and stands for a hidden cursor; the position check
            // further down skips it.
            frame.cursorRow = static_cast<uint8_t>(typed ? row : pick(10) == 0 ? 25 : pick(25));
            frame.pointerVisible = pick(2) == 0;
            frame.pointerColumn = static_cast<int16_t>(pick(80));
            frame.pointerRow = static_cast<int16_t>(pick(25));
            bool blinkOn = pick(2) == 0;
            std::string out;
            encoder.encode(frame, blinkOn, out);
            model.play(out);
            // An ASSERT inside play ends only play, so the test stops here, before a half-played
            // frame is compared.
            ASSERT_FALSE(HasFailure()) << "step " << step;
            // Compares the whole screen, not only the cells changed in this step, so a cell the
            // encoder wrongly skipped or overwrote is found as well.
            for (int i = 0; i < 80 * 25; ++i) {
                int r = i / 80, c = i % 80;
                if (r == setup.rowLeftOut) continue;
                pc::CellLook look = pc::cellLook(frame, i, blinkOn);
                // The comparison counts as 1 when true: with row 22 left out, frame row 23 is
                // looked up at terminal row 22.
                const TermCell& shown =
                    model.at(c + setup.originColumn,
                             r + setup.originRow - (setup.rowLeftOut >= 0 && r > setup.rowLeftOut));
                ASSERT_EQ(shown.ch, look.glyph == 0 ? U' ' : text::cp437ToUnicode(look.glyph))
                    << "step " << step << " cell " << c << "," << r;
                // A glyph hidden by blinking must be drawn in its background colour. Blanks get no
                // exemption, so a space sent under a stale foreground fails too.
                ASSERT_EQ(
                    shown.fg,
                    text::sgrColour(setup.depth, look.glyphShown ? look.foreground : look.background, false))
                    << "step " << step << " cell " << c << "," << r;
                ASSERT_EQ(shown.bg, text::sgrColour(setup.depth, look.background, true))
                    << "step " << step << " cell " << c << "," << r;
            }
            if (frame.cursorRow < 25 && frame.cursorRow != setup.rowLeftOut) {
                ASSERT_EQ(model.column, frame.cursorColumn + setup.originColumn) << "step " << step;
                ASSERT_EQ(model.row, frame.cursorRow + setup.originRow -
                                         (setup.rowLeftOut >= 0 && frame.cursorRow > setup.rowLeftOut))
                    << "step " << step;
            }
        }
    }
}

// The frames of typing on the editor's screen: the glyph at the cursor, the palette's highlight
// moving on (it blinks, and its phase turns now and then), the status line's column. The median
// frame stays within what a terminal text editor writes for a key.
TEST(Encoder, ATypedGlyphTakesFewBytes) {
    struct Budget {
        text::ColourDepth depth;
        size_t bytes;
    };
    for (const Budget& budget :
         {Budget{text::ColourDepth::Ansi16, 56}, Budget{text::ColourDepth::Palette256, 64}}) {
        term::Encoder encoder(budget.depth);
        pc::Frame frame = blankFrame(0x1FB1);  // a page in white on blue
        // Lays the 256 glyphs out as a 16 x 16 table from column 1, row 3.
        for (int glyph = 0; glyph < 256; ++glyph) set(frame, 1 + glyph % 16, 3 + glyph / 16, 0x0200 | glyph);
        frame.cursorColumn = 43;
        frame.cursorRow = 3;
        std::string out;
        encoder.encode(frame, true, out);
        std::vector<size_t> sizes;
        for (int key = 0; key < 21; ++key) {
            // Each key changes the typed cell, the old and new highlight in the table, and one
            // digit in the bottom row. For 'a', 97, the highlight is at column 1 + 97 % 16 = 2,
            // row 3 + 97 / 16 = 9.
            uint8_t glyph = static_cast<uint8_t>('a' + key);
            set(frame, 43 + key, 3, static_cast<uint16_t>(0x0200 | glyph));
            set(frame, 1 + (glyph - 1) % 16, 3 + (glyph - 1) / 16,
                static_cast<uint16_t>(0x0200 | (glyph - 1)));
            set(frame, 1 + glyph % 16, 3 + glyph / 16, static_cast<uint16_t>(0xF000 | glyph));
            set(frame, 28, 24, static_cast<uint16_t>(0x0230 | (key + 2) % 10));
            frame.cursorColumn = static_cast<uint8_t>(44 + key);
            out.clear();
            // The phase turns every five keys: on for keys 0 to 4, off for 5 to 9, and so on.
            encoder.encode(frame, key / 5 % 2 == 0, out);
            sizes.push_back(out.size());
        }
        std::sort(sizes.begin(), sizes.end());
        // The 11th of the 21 sorted sizes is the median, so single larger frames do not break the
        // budget.
        EXPECT_LE(sizes[sizes.size() / 2], budget.bytes) << static_cast<int>(budget.depth);
    }
}

// After an ASCII glyph the terminal's cursor is certain: the next cell and the cursor need no
// move. After any other glyph, which a terminal may draw two cells wide, the column is set again.
TEST(Encoder, OnlyAnAsciiGlyphLeavesTheColumnCertain) {
    struct Case {
        uint16_t cell;
        const char* expected;
    };
    // Neither case moves before the glyph, because the first frame left the cursor on that cell.
    // After X the cursor already stands on column 11; after U+2591 it is set again, as 12 counting
    // from 1.
    const Case cases[] = {
        {0x0758, "\x1b[?2026hX\x1b[?2026l"},
        {0x07B0, "\x1b[?2026h\xe2\x96\x91\x1b[12G\x1b[?2026l"},
    };
    for (const Case& c : cases) {
        term::Encoder encoder(text::ColourDepth::Ansi16);
        pc::Frame frame = blankFrame();
        frame.cursorColumn = 10;
        frame.cursorRow = 3;
        std::string out;
        encoder.encode(frame, true, out);
        set(frame, 10, 3, c.cell);  // typed at the cursor, which moves on
        frame.cursorColumn = 11;
        out.clear();
        encoder.encode(frame, true, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Encoder, TheCursorIsHiddenOffTheScreen) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    pc::Frame frame = blankFrame();
    frame.cursorRow = 25;
    std::string out;
    encoder.encode(frame, true, out);
    Model model(80, 25);
    model.play(out);
    EXPECT_FALSE(model.cursorShown);
    // The same encoder and model go on, so this checks the change back: the cursor must be both
    // shown again and placed on its row.
    frame.cursorRow = 3;
    out.clear();
    encoder.encode(frame, true, out);
    model.play(out);
    EXPECT_TRUE(model.cursorShown);
    EXPECT_EQ(model.row, 3);
}

TEST(Encoder, TheNoticeFitsASmallTerminal) {
    term::Encoder encoder(text::ColourDepth::Ansi16);
    std::string out;
    encoder.notice(40, 10, out);
    // Built to the size given to notice, so text past column 40 or row 10 fails in play.
    Model model(40, 10);
    model.play(out);
    std::string first;
    for (int c = 0; c < 40; ++c) first += static_cast<char>(model.at(c, 0).ch);
    // The expected text is exactly 40 characters long and fills the first row. It asks for 24
    // rows, not 25, in line with the layout that leaves one row out.
    EXPECT_EQ(first, "tpedit needs a terminal of 80 x 24; this");
}

}  // namespace
