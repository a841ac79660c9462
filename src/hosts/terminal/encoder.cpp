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
    runs_.reserve(pc::ScreenColumns * pc::ScreenRows);
    order_.reserve(pc::ScreenColumns * pc::ScreenRows);
    invalidate();
}

namespace {

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The frames of typing and moving change a handful of runs; up to this many, every order is
// tried. Beyond, they go colour by colour.
constexpr size_t SearchedRuns = 7;

}  // namespace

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

int Encoder::colourLength(const Pen& from, int fg, int bg) const {
    bool fgChanged = fg != from.fg, bgChanged = bg != from.bg;
    if (!fgChanged && !bgChanged) return 0;
    return 3 + (fgChanged ? static_cast<int>(foregrounds_[fg].size()) : 0) +
           (fgChanged && bgChanged ? 1 : 0) + (bgChanged ? static_cast<int>(backgrounds_[bg].size()) : 0);
}

// Absolute moves only: the column alone (CHA) where the row is certain, else row and column
// (CUP), each without the parameters that are 1. moveLength is what moveTo writes.
void Encoder::moveTo(int column, int row, std::string& out) {
    char text[32];
    int shownRow = originRow_ + (rowLeftOut_ >= 0 && row > rowLeftOut_ ? row - 1 : row) + 1;
    int shownColumn = originColumn_ + column + 1;
    if (cursorRow_ == row) {
        snprintf(text, sizeof text, shownColumn == 1 ? "\x1b[G" : "\x1b[%dG", shownColumn);
    } else if (shownColumn == 1) {
        snprintf(text, sizeof text, shownRow == 1 ? "\x1b[H" : "\x1b[%dH", shownRow);
    } else {
        snprintf(text, sizeof text, "\x1b[%d;%dH", shownRow, shownColumn);
    }
    out += text;
    cursorColumn_ = column;
    cursorRow_ = row;
}

int Encoder::moveLength(const Pen& from, int column, int row) const {
    int shownRow = originRow_ + (rowLeftOut_ >= 0 && row > rowLeftOut_ ? row - 1 : row) + 1;
    int shownColumn = originColumn_ + column + 1;
    if (from.row == row) return shownColumn == 1 ? 3 : 3 + digits(shownColumn);
    if (shownColumn == 1) return shownRow == 1 ? 3 : 3 + digits(shownRow);
    return 4 + digits(shownRow) + digits(shownColumn);
}

// A terminal may draw a glyph outside ASCII two cells wide (an East Asian "ambiguous" one):
// after one the column is no longer certain, and at the row's end neither is the row. After
// the last column the terminal waits to wrap.
Encoder::Pen Encoder::penAfter(const Run& run) {
    bool rowCertain = run.last + 1 < pc::ScreenColumns && (run.ascii || run.last + 2 < pc::ScreenColumns);
    return {run.ascii && rowCertain ? run.last + 1 : -1, rowCertain ? run.row : -1, run.fg, run.bg};
}

void Encoder::orderRuns(const pc::Frame& frame, bool cursorShown) {
    size_t n = runs_.size();
    order_.clear();
    if (n > SearchedRuns) {
        orderRunsByColour();
        return;
    }
    // What each step costs: from the frame's start to a run, from one run's end to another's
    // start, from a run's end to the cursor.
    auto move = [&](const Pen& from, int column, int row) {
        return from.row == row && from.column == column ? 0 : moveLength(from, column, row);
    };
    auto step = [&](const Pen& from, const Run& to) {
        return move(from, to.first, to.row) + colourLength(from, to.fg, to.bg);
    };
    auto finish = [&](const Pen& from) {
        return cursorShown ? move(from, frame.cursorColumn, frame.cursorRow) : 0;
    };
    const Pen start{cursorColumn_, cursorRow_, fg_, bg_};
    int first[SearchedRuns], between[SearchedRuns][SearchedRuns], last[SearchedRuns];
    for (size_t i = 0; i < n; ++i) {
        first[i] = step(start, runs_[i]);
        last[i] = finish(penAfter(runs_[i]));
        for (size_t j = 0; j < n; ++j) between[i][j] = step(penAfter(runs_[i]), runs_[j]);
    }
    int path[SearchedRuns], best[SearchedRuns];
    bool used[SearchedRuns] = {};
    int bestCost = 1 << 30;
    // Depth first over every order, leaving a branch once it costs as much as the best found.
    auto search = [&](auto&& self, size_t depth, int cost) -> void {
        if (cost >= bestCost) return;
        if (depth == n) {
            cost += n == 0 ? 0 : last[path[n - 1]];
            if (cost < bestCost) {
                bestCost = cost;
                for (size_t k = 0; k < n; ++k) best[k] = path[k];
            }
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            if (used[i]) continue;
            used[i] = true;
            path[depth] = static_cast<int>(i);
            self(self, depth + 1, cost + (depth == 0 ? first[i] : between[path[depth - 1]][i]));
            used[i] = false;
        }
    };
    search(search, 0, 0);
    order_.assign(best, best + n);
}

// One colour at a time, the terminal's current one first: a colour change costs more bytes
// than a cursor move.
void Encoder::orderRunsByColour() {
    std::vector<bool> taken(runs_.size(), false);
    size_t left = runs_.size();
    int fg = fg_, bg = bg_;
    while (left > 0) {
        int pickFg = -1, pickBg = -1;
        for (size_t i = 0; i < runs_.size(); ++i) {
            if (taken[i]) continue;
            if (pickFg < 0 || (runs_[i].fg == fg && runs_[i].bg == bg)) {
                pickFg = runs_[i].fg;
                pickBg = runs_[i].bg;
                if (pickFg == fg && pickBg == bg) break;
            }
        }
        for (size_t i = 0; i < runs_.size(); ++i) {
            if (taken[i] || runs_[i].fg != pickFg || runs_[i].bg != pickBg) continue;
            order_.push_back(static_cast<int>(i));
            taken[i] = true;
            --left;
        }
        fg = pickFg;
        bg = pickBg;
    }
}

void Encoder::encode(const pc::Frame& frame, bool blinkOn, std::string& out) {
    std::string body;
    if (!known_) body += "\x1b[0m\x1b[2J";
    runs_.clear();
    for (int i = 0; i < pc::ScreenColumns * pc::ScreenRows; ++i) {
        pc::CellLook look = pc::cellLook(frame, i, blinkOn);
        Shown want;
        want.glyph = look.glyph;
        want.bg = look.background;
        want.fg = look.glyphShown ? look.foreground : look.background;
        int row = i / pc::ScreenColumns, column = i % pc::ScreenColumns;
        if ((known_ && want == shown_[i]) || row == rowLeftOut_) continue;
        shown_[i] = want;
        bool ascii = text::cp437ToUnicode(want.glyph) < 0x80;
        Run* run = runs_.empty() ? nullptr : &runs_.back();
        if (run && run->row == row && run->last + 1 == column && run->fg == want.fg && run->bg == want.bg) {
            run->last = column;
            run->ascii = run->ascii && ascii;
        } else {
            runs_.push_back({row, column, column, want.fg, want.bg, ascii});
        }
    }
    bool visible = pc::cursorOnScreen(frame);
    orderRuns(frame, visible);
    for (int index : order_) {
        const Run& run = runs_[static_cast<size_t>(index)];
        if (cursorRow_ != run.row || cursorColumn_ != run.first) moveTo(run.first, run.row, body);
        colours(run.fg, run.bg, body);
        for (int column = run.first; column <= run.last; ++column) {
            text::appendUtf8(body,
                             text::cp437ToUnicode(
                                 shown_[static_cast<size_t>(run.row * pc::ScreenColumns + column)].glyph));
        }
        Pen after = penAfter(run);
        cursorColumn_ = after.column;
        cursorRow_ = after.row;
    }
    if (visible) {
        if (!body.empty() || frame.cursorColumn != shownCursorColumn_ || frame.cursorRow != shownCursorRow_) {
            if (cursorRow_ != frame.cursorRow || cursorColumn_ != frame.cursorColumn)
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
