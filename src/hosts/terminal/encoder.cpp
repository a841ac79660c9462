// The terminal encoder. Each changed run of cells starts with an explicit cursor position, so
// that a terminal drawing a glyph two cells wide misplaces one glyph and not the rest of a row.
#include "hosts/terminal/encoder.h"

#include <stdio.h>

#include "pc/display.h"
#include "text/colour.h"
#include "text/cp437.h"

namespace term {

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

Encoder::Encoder(text::ColourDepth depth) {
    for (int index = 0; index < 16; ++index) {
        foregrounds_[index] = text::sgrColour(depth, index, false);
        backgrounds_[index] = text::sgrColour(depth, index, true);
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
            text::appendUtf8(body, text::cp437ToUnicode(shown_[i].glyph));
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
