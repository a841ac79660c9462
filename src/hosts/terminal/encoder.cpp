// The terminal encoder. Each changed run of cells starts with an explicit cursor position, so
// that a terminal drawing a glyph two cells wide misplaces one glyph and not the rest of a row.
#include "hosts/terminal/encoder.h"

#include <stdio.h>
#include <string.h>

#include "hosts/cp437.h"
#include "pc/display.h"

namespace term {

namespace {

using pc::Rgb;

constexpr uint8_t ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The nearest of the 240 fixed colours; 0-15 are left out because themes redefine them.
uint8_t nearest256(Rgb colour) {
    int best = 16, bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        int d = distance(colour, xterm256Colour(index));
        if (d < bestDistance) {
            best = index;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

Rgb xterm256Colour(int index) {
    static constexpr uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    int cube = index - 16;
    return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

int ansiColourDigit(int vgaIndex) { return ansiOrder[vgaIndex & 7]; }

std::string sgrColour(ColourDepth depth, int index, bool background) {
    char text[32];
    switch (depth) {
        case ColourDepth::TrueColour: {
            Rgb c = pc::vgaPalette[index & 15];
            snprintf(text, sizeof text, "%d;2;%d;%d;%d", background ? 48 : 38, c.r, c.g, c.b);
            break;
        }
        case ColourDepth::Palette256:
            snprintf(text, sizeof text, "%d;5;%d", background ? 48 : 38, nearest256(pc::vgaPalette[index & 15]));
            break;
        case ColourDepth::Ansi16:
            snprintf(text, sizeof text, "%d", (background ? 40 : 30) + (index >= 8 ? 60 : 0) + ansiOrder[index & 7]);
            break;
    }
    return text;
}

std::string clipboardSequence(const std::string& text) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "\x1b]52;c;";
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(text[i]) << 16;
        if (i + 1 < text.size()) group |= static_cast<uint8_t>(text[i + 1]) << 8;
        if (i + 2 < text.size()) group |= static_cast<uint8_t>(text[i + 2]);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += i + 1 < text.size() ? digits[group >> 6 & 63] : '=';
        out += i + 2 < text.size() ? digits[group & 63] : '=';
    }
    out += '\a';
    return out;
}

ColourDepth colourDepthFrom(const char* colorterm, const char* termName) {
    if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::TrueColour;
    }
    if (termName && strstr(termName, "256color")) return ColourDepth::Palette256;
    return ColourDepth::Ansi16;
}

void Encoder::setOrigin(int column, int row, int rowLeftOut) {
    originColumn_ = column;
    originRow_ = row;
    rowLeftOut_ = rowLeftOut;
    invalidate();
}

void Encoder::invalidate() {
    known_ = false;
    fg_ = bg_ = -1;
    cursorColumn_ = cursorRow_ = -1;
    shownCursorColumn_ = shownCursorRow_ = -1;
}

Encoder::Encoder(ColourDepth depth) {
    for (int index = 0; index < 16; ++index) {
        foregrounds_[index] = sgrColour(depth, index, false);
        backgrounds_[index] = sgrColour(depth, index, true);
    }
    changes_.reserve(pc::ScreenColumns * pc::ScreenRows);
    invalidate();
}

void Encoder::colours(uint8_t fg, uint8_t bg, std::string& out) {
    bool fgChanged = fg != fg_, bgChanged = bg != bg_;
    if (!fgChanged && !bgChanged) return;
    out += "\x1b[";
    if (fgChanged) out += foregrounds_[fg];
    if (fgChanged && bgChanged) out += ';';
    if (bgChanged) out += backgrounds_[bg];
    out += 'm';
    fg_ = fg;
    bg_ = bg;
}

void Encoder::moveTo(int column, int row, std::string& out) {
    char text[32];
    int shownRow = rowLeftOut_ >= 0 && row > rowLeftOut_ ? row - 1 : row;
    snprintf(text, sizeof text, "\x1b[%d;%dH", originRow_ + shownRow + 1, originColumn_ + column + 1);
    out += text;
    cursorColumn_ = column;
    cursorRow_ = row;
}

void Encoder::encode(const pc::Frame& frame, bool blinkOn, std::string& out) {
    std::string body;
    if (!known_) body += "\x1b[0m\x1b[2J";
    changes_.clear();
    for (int i = 0; i < pc::ScreenColumns * pc::ScreenRows; ++i) {
        pc::CellLook look = pc::cellLook(frame, i, blinkOn);
        Shown want;
        want.glyph = look.glyph;
        want.bg = look.background;
        want.fg = look.glyphShown ? look.foreground : look.background;
        if ((known_ && want == shown_[i]) || i / pc::ScreenColumns == rowLeftOut_) continue;
        shown_[i] = want;
        changes_.push_back(i);
    }
    // One colour at a time, the terminal's current one first: a colour change costs more
    // bytes than a cursor move.
    size_t left = changes_.size();
    while (left > 0) {
        int fg = -1, bg = -1;
        for (int i : changes_) {
            if (i < 0) continue;
            if (fg < 0 || (shown_[i].fg == fg_ && shown_[i].bg == bg_)) {
                fg = shown_[i].fg;
                bg = shown_[i].bg;
                if (fg == fg_ && bg == bg_) break;
            }
        }
        for (int& i : changes_) {
            if (i < 0 || shown_[i].fg != fg || shown_[i].bg != bg) continue;
            int row = i / pc::ScreenColumns, column = i % pc::ScreenColumns;
            if (cursorRow_ != row || cursorColumn_ != column) moveTo(column, row, body);
            colours(shown_[i].fg, shown_[i].bg, body);
            hosts::appendUtf8(body, hosts::cp437ToUnicode(shown_[i].glyph));
            // After the last column the terminal waits to wrap: where it is then is not certain.
            cursorColumn_ = column + 1 < pc::ScreenColumns ? column + 1 : -1;
            i = -1;
            --left;
        }
    }
    bool visible = pc::cursorOnScreen(frame);
    if (visible) {
        if (!body.empty() || frame.cursorColumn != shownCursorColumn_ || frame.cursorRow != shownCursorRow_) {
            moveTo(frame.cursorColumn, frame.cursorRow, body);
            shownCursorColumn_ = frame.cursorColumn;
            shownCursorRow_ = frame.cursorRow;
        }
        if (!cursorVisible_ || !known_) body += "\x1b[?25h";
    } else if (cursorVisible_ || !known_) {
        body += "\x1b[?25l";
    }
    cursorVisible_ = visible;
    known_ = true;
    if (body.empty()) return;
    out += "\x1b[?2026h";
    out += body;
    out += "\x1b[?2026l";
}

void Encoder::notice(int columns, int rows, std::string& out) {
    char text[96];
    snprintf(text, sizeof text, "tpedit needs a terminal of 80 x 24; this one is %d x %d.", columns, rows);
    std::string line(text);
    if (static_cast<int>(line.size()) > columns) line.resize(columns > 0 ? static_cast<size_t>(columns) : 0);
    out += "\x1b[?2026h\x1b[0m\x1b[2J\x1b[?25l\x1b[H";
    out += line;
    out += "\x1b[?2026l";
    invalidate();
    cursorVisible_ = false;
}

}  // namespace term
