// The terminal encoder. Each changed run of cells starts with an explicit cursor position, so
// that a terminal drawing a glyph two cells wide misplaces one glyph and not the rest of a row.
#include "hosts/terminal/encoder.h"

#include <stdio.h>

#include <algorithm>

#include "pc/display.h"
#include "text/colour.h"
#include "text/cp437.h"

namespace term {

// Base64 of the text between the OSC 52 opening and BEL: three bytes make a 24-bit group, which
// goes out as four digits of 6 bits. "Hi" is the group 0x486900, digits 18, 6 and 36, so "SGk=".
// Empty text gives an empty payload.
std::string clipboardSequence(const std::string& text) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "\x1b]52;c;";
    for (size_t i = 0; i < text.size(); i += 3) {
        // Through uint8_t because char may be signed: a byte from 0x80 up would otherwise extend
        // its sign over the rest of the group.
        uint32_t group = static_cast<uint8_t>(text[i]) << 16;
        if (i + 1 < text.size()) group |= static_cast<uint8_t>(text[i + 1]) << 8;
        if (i + 2 < text.size()) group |= static_cast<uint8_t>(text[i + 2]);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        // A byte that is not there left zeros in the group; the '=' tells the receiver to drop
        // them.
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
    // The cells already sent stand at the old place, so the next encode has to clear the terminal
    // and send them again.
    invalidate();
}

// shown_ and cursorVisible_ can stay as they are: while known_ is false encode compares with
// neither and sends every cell outside the row left out, and the cursor's state. The -1 colours
// match no run, so the first run sets both.
void Encoder::invalidate() {
    known_ = false;
    pen_ = {-1, -1, -1, -1, false};  // what comes next starts with SGR 0
    shownCursorColumn_ = shownCursorRow_ = -1;
}

Encoder::Encoder(text::ColourDepth depth) {
    for (int index = 0; index < 16; ++index) {
        foregrounds_[index] = text::sgrColour(depth, index, false);
        backgrounds_[index] = text::sgrColour(depth, index, true);
    }
    // Room for the worst frame, in which each cell is a run of its own, so that encoding does not
    // allocate for these two.
    runs_.reserve(pc::ScreenColumns * pc::ScreenRows);
    order_.reserve(pc::ScreenColumns * pc::ScreenRows);
    invalidate();
}

namespace {

// Decimal digits of a terminal row or column, right for 0 to 999.
int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The frames of typing and moving change a handful of runs; up to this many, every order is
// tried. Beyond, they go colour by colour.
constexpr int SearchedRuns = 7;

}  // namespace

// Brings the terminal to the colours of `to` and records them in pen_; the position in pen_ is
// left to the caller. colourLength must count exactly what this writes.
void Encoder::colours(const Pen& to, std::string& out) {
    bool fgChanged = to.fg != pen_.fg, bgChanged = to.bg != pen_.bg,
         reverseChanged = to.reversed != pen_.reversed;
    if (!fgChanged && !bgChanged && !reverseChanged) return;
    out += "\x1b[";
    // Stays empty until a parameter has gone out. A leading ';' would be an empty parameter, which
    // SGR reads as 0, a reset of everything.
    const char* separator = "";
    if (reverseChanged) {
        out += to.reversed ? "7" : "27";
        separator = ";";
    }
    if (fgChanged) {
        out += separator;
        out += foregrounds_[to.fg];
        separator = ";";
    }
    if (bgChanged) {
        out += separator;
        out += backgrounds_[to.bg];
    }
    out += 'm';
    pen_.fg = to.fg;
    pen_.bg = to.bg;
    pen_.reversed = to.reversed;
}

int Encoder::colourLength(const Pen& from, const Pen& to) const {
    bool fgChanged = to.fg != from.fg, bgChanged = to.bg != from.bg,
         reverseChanged = to.reversed != from.reversed;
    int parameters = fgChanged + bgChanged + reverseChanged;
    if (parameters == 0) return 0;
    // Two bytes open the sequence, and each parameter is followed by one more, ';' or the final
    // 'm'. Reverse on with a foreground of "31" is ESC [7;31m: 2 + 2 + 1 + 2 = 7 bytes.
    return 2 + parameters + (reverseChanged ? (to.reversed ? 1 : 2) : 0) +
           (fgChanged ? static_cast<int>(foregrounds_[to.fg].size()) : 0) +
           (bgChanged ? static_cast<int>(backgrounds_[to.bg].size()) : 0);
}

// Absolute moves only: the column alone (CHA) where the row is certain, else row and column
// (CUP), each without the parameters that are 1. moveLength is what moveTo writes.
void Encoder::moveTo(int column, int row, std::string& out) {
    char text[32];
    // Terminal positions count from 1. With origin row 0 and screen row 5 left out, screen row 4
    // is terminal row 5 and screen row 6 is terminal row 6.
    int shownRow = originRow_ + (rowLeftOut_ >= 0 && row > rowLeftOut_ ? row - 1 : row) + 1;
    int shownColumn = originColumn_ + column + 1;
    // pen_.row is a screen row, and -1 when uncertain, which equals no row; an uncertain row thus
    // leads to one of the two forms that name it.
    if (pen_.row == row) {
        snprintf(text, sizeof text, shownColumn == 1 ? "\x1b[G" : "\x1b[%dG", shownColumn);
    } else if (shownColumn == 1) {
        snprintf(text, sizeof text, shownRow == 1 ? "\x1b[H" : "\x1b[%dH", shownRow);
    } else {
        snprintf(text, sizeof text, "\x1b[%d;%dH", shownRow, shownColumn);
    }
    out += text;
    pen_.column = column;
    pen_.row = row;
}

int Encoder::moveLength(const Pen& from, int column, int row) const {
    int shownRow = originRow_ + (rowLeftOut_ >= 0 && row > rowLeftOut_ ? row - 1 : row) + 1;
    int shownColumn = originColumn_ + column + 1;
    // ESC, [ and the final letter make 3 bytes, and the form with two parameters adds the ';'. The
    // cases must stay in step with moveTo, or orderRuns weighs the wrong costs.
    if (from.row == row) return shownColumn == 1 ? 3 : 3 + digits(shownColumn);
    if (shownColumn == 1) return shownRow == 1 ? 3 : 3 + digits(shownRow);
    return 4 + digits(shownRow) + digits(shownColumn);
}

// A terminal may draw a glyph outside ASCII two cells wide (an East Asian "ambiguous" one):
// after one the column is no longer certain, and at the row's end neither is the row. After
// the last column the terminal waits to wrap. Reverse video swaps the colours the SGR sets.
Encoder::Pen Encoder::penAfter(const Run& run, bool reversed) {
    // A run up to column 78 leaves the cursor at 79 if it is ASCII; if not, its last glyph may
    // have reached the edge and the row is given up too. A non-ASCII run up to 77 keeps the row
    // and loses the column. A run up to 79 loses both.
    bool rowCertain = run.last + 1 < pc::ScreenColumns && (run.ascii || run.last + 2 < pc::ScreenColumns);
    return {run.ascii && rowCertain ? run.last + 1 : -1, rowCertain ? run.row : -1,
            reversed ? run.bg : run.fg, reversed ? run.fg : run.bg, reversed};
}

// Fills order_ and reversed_ from runs_ and leaves pen_ alone: it must still be the terminal's
// real state, since the costs start from it and encode writes from it afterwards.
void Encoder::orderRuns(const pc::Frame& frame, bool cursorShown) {
    const int n = static_cast<int>(runs_.size());
    order_.clear();
    // Indexed by the run's place in runs_, not by its place in order_.
    reversed_.assign(runs_.size(), false);
    if (n > SearchedRuns) {
        orderRunsByColour();
        return;
    }
    // The cheapest way to have written each set of runs ending with a given run in a given
    // colouring (Held and Karp's dynamic programme); a state is run * 2 + reversed.
    auto move = [&](const Pen& from, int column, int row) {
        // The same test encode makes before it calls moveTo; a run that starts where the pen
        // stands costs no move.
        return from.row == row && from.column == column ? 0 : moveLength(from, column, row);
    };
    // The glyphs' own bytes are not counted, since they are the same in every order.
    auto step = [&](const Pen& from, int state) {
        const Run& to = runs_[static_cast<size_t>(state / 2)];
        return move(from, to.first, to.row) + colourLength(from, penAfter(to, state % 2));
    };
    auto after = [&](int state) { return penAfter(runs_[static_cast<size_t>(state / 2)], state % 2); };
    // These tables hold for any path, because penAfter gives the whole pen from the last run and
    // its colouring alone. That is what lets the search forget how a state was reached.
    int between[2 * SearchedRuns][2 * SearchedRuns], finish[2 * SearchedRuns];
    for (int state = 0; state < 2 * n; ++state) {
        Pen from = after(state);
        for (int next = 0; next < 2 * n; ++next) between[state][next] = step(from, next);
        finish[state] = cursorShown ? move(from, frame.cursorColumn, frame.cursorRow) : 0;
    }
    // Far above any real cost, yet with room to add a step to it without overflowing an int.
    constexpr int Unreached = 1 << 30;
    int cost[1 << SearchedRuns][2 * SearchedRuns];
    int8_t previous[1 << SearchedRuns][2 * SearchedRuns];
    const int all = (1 << n) - 1;
    for (int set = 0; set <= all; ++set) {
        for (int state = 0; state < 2 * n; ++state) cost[set][state] = Unreached;
    }
    // Sets of one run, reached from the pen as it is now; -1 marks the start of a path.
    for (int state = 0; state < 2 * n; ++state) {
        cost[1 << (state / 2)][state] = step(pen_, state);
        previous[1 << (state / 2)][state] = -1;
    }
    // Adding a run makes the set's number larger, so by the time a set is read, all the smaller
    // ones that lead to it are done.
    for (int set = 1; set <= all; ++set) {
        for (int state = 0; state < 2 * n; ++state) {
            if (cost[set][state] == Unreached || !(set >> (state / 2) & 1)) continue;
            for (int next = 0; next < 2 * n; ++next) {
                if (set >> (next / 2) & 1) continue;
                int total = cost[set][state] + between[state][next];
                int grown = set | 1 << (next / 2);
                if (total < cost[grown][next]) {
                    cost[grown][next] = total;
                    previous[grown][next] = static_cast<int8_t>(state);
                }
            }
        }
    }
    int best = -1, bestCost = Unreached;
    for (int state = 0; state < 2 * n; ++state) {
        int total = cost[all][state] + finish[state];
        if (total < bestCost) {
            bestCost = total;
            best = state;
        }
    }
    // Walks from the cheapest end back to the start, so order_ fills last run first and is turned
    // round below. The entry for set 0b111 ending in run 2 names the state that ended set 0b011.
    // Without runs best is -1 and the loop does not begin.
    for (int set = all, state = best; state >= 0;) {
        order_.push_back(state / 2);
        reversed_[static_cast<size_t>(state / 2)] = state % 2;
        int before = previous[set][state];
        set &= ~(1 << (state / 2));
        state = before;
    }
    std::reverse(order_.begin(), order_.end());
}

// One colour at a time, the terminal's current one first: a colour change costs more bytes
// than a cursor move. Each run takes reverse video where that is shorter from the run before.
void Encoder::orderRunsByColour() {
    std::vector<bool> taken(runs_.size(), false);
    size_t left = runs_.size();
    Pen pen = pen_;
    while (left > 0) {
        // Undoes the swap, to compare with the colours a run is seen in; unknown colours are -1
        // and match no run.
        int shownFg = pen.reversed ? pen.bg : pen.fg, shownBg = pen.reversed ? pen.fg : pen.bg;
        int pickFg = -1, pickBg = -1;
        for (size_t i = 0; i < runs_.size(); ++i) {
            if (taken[i]) continue;
            // The first run not yet taken supplies the colour, unless a later one has the colour
            // already set. Some run is thus picked in each pass, and the outer loop ends.
            if (pickFg < 0 || (runs_[i].fg == shownFg && runs_[i].bg == shownBg)) {
                pickFg = runs_[i].fg;
                pickBg = runs_[i].bg;
                if (pickFg == shownFg && pickBg == shownBg) break;
            }
        }
        for (size_t i = 0; i < runs_.size(); ++i) {
            if (taken[i] || runs_[i].fg != pickFg || runs_[i].bg != pickBg) continue;
            // Only the colour bytes are compared, as the move is the same either way; a tie goes
            // to plain video.
            bool reversed =
                colourLength(pen, penAfter(runs_[i], true)) < colourLength(pen, penAfter(runs_[i], false));
            order_.push_back(static_cast<int>(i));
            reversed_[i] = reversed;
            pen = penAfter(runs_[i], reversed);
            taken[i] = true;
            --left;
        }
    }
}

// Gathers the cells that differ from shown_ into runs, has orderRuns arrange them, then writes
// them while pen_ follows the terminal. The bytes collect in a body of their own, so that an
// unchanged frame adds nothing to `out`.
void Encoder::encode(const pc::Frame& frame, bool blinkOn, std::string& out) {
    std::string body;
    // SGR 0 makes the pen that invalidate left true, reverse video off. The clear also empties
    // what lies around the screen.
    if (!known_) body += "\x1b[0m\x1b[2J";
    runs_.clear();
    for (int i = 0; i < pc::ScreenColumns * pc::ScreenRows; ++i) {
        pc::CellLook look = pc::cellLook(frame, i, blinkOn);
        Shown want;
        want.glyph = look.glyph;
        want.bg = look.background;
        // A glyph in its dark blink phase is sent in its background colour, so a change of phase
        // is found as an ordinary change of colour.
        want.fg = look.glyphShown ? look.foreground : look.background;
        int row = i / pc::ScreenColumns, column = i % pc::ScreenColumns;
        if ((known_ && want == shown_[i]) || row == rowLeftOut_) continue;
        shown_[i] = want;
        bool ascii = text::cp437ToUnicode(want.glyph) < 0x80;
        Run* run = runs_.empty() ? nullptr : &runs_.back();
        // An unchanged cell ends a run: with columns 10, 11 and 13 changed there are two runs, 10
        // to 11 and 13.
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
        Pen after = penAfter(run, reversed_[static_cast<size_t>(index)]);
        if (pen_.row != run.row || pen_.column != run.first) moveTo(run.first, run.row, body);
        colours(after, body);
        for (int column = run.first; column <= run.last; ++column) {
            text::appendUtf8(body,
                             text::cp437ToUnicode(
                                 shown_[static_cast<size_t>(run.row * pc::ScreenColumns + column)].glyph));
        }
        // The glyphs moved the terminal's cursor; where it went for certain is kept, the rest
        // becomes -1 and forces a full move.
        pen_.column = after.column;
        pen_.row = after.row;
    }
    if (visible) {
        if (!body.empty() || frame.cursorColumn != shownCursorColumn_ || frame.cursorRow != shownCursorRow_) {
            if (pen_.row != frame.cursorRow || pen_.column != frame.cursorColumn)
                moveTo(frame.cursorColumn, frame.cursorRow, body);
            shownCursorColumn_ = frame.cursorColumn;
            shownCursorRow_ = frame.cursorRow;
        }
        if (!cursorVisible_ || !known_) body += "\x1b[?25h";
    } else if (cursorVisible_ || !known_) {
        body += "\x1b[?25l";
    }
    // Set only now, because the tests above need the state of the frame before.
    cursorVisible_ = visible;
    known_ = true;
    if (body.empty()) return;
    // Mode 2026 has the terminal hold its drawing until the update is complete.
    out += "\x1b[?2026h";
    out += body;
    out += "\x1b[?2026l";
}

void Encoder::notice(int columns, int rows, std::string& out) {
    char text[96];
    snprintf(text, sizeof text, "tpedit needs a terminal of 80 x 24; this one is %d x %d.", columns, rows);
    std::string line(text);
    // Cut to the width so that it does not wrap; a width of zero or less leaves no text.
    if (static_cast<int>(line.size()) > columns) line.resize(columns > 0 ? static_cast<size_t>(columns) : 0);
    out += "\x1b[?2026h\x1b[0m\x1b[2J\x1b[?25l\x1b[H";
    out += line;
    out += "\x1b[?2026l";
    // The notice has overwritten the screen, so the next encode must clear it and draw everything.
    invalidate();
    cursorVisible_ = false;
}

}  // namespace term
