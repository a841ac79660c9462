// ANSI art, as ANSI.SYS and the text-art tools read it:
//   CP437 glyphs; LF a new row, CR ignored, TAB eight columns on, a wrap at the width
//   ESC [ parameters final   SGR colours (m), cursor moves (H f A B C D E F G d s u), erase
//                            and edit (J K X @ P b), iCE and wrap modes (?33h, ?7h), 24-bit
//                            colour (t); sequences framed as ECMA-48 frames them
//   ESC ] P _ ^ X ... ST     OSC, DCS, APC, PM and SOS strings, skipped
//   1Ah                      the end of the data
//   SAUCE                    DataType 1, FileType 1, TInfo1 the width (80 when 0)
// PCBoard is the same text with @X and two hex digits (the attribute byte: background, then
// foreground), @CLS@ to clear the screen and @POS:n@ to go to column n; SAUCE DataType 1,
// FileType 4.
#include <string.h>

#include <algorithm>

#include "formats/formats.h"

namespace formats {

namespace {

constexpr uint8_t Escape = 0x1B, EndOfFile = 0x1A;

// The look-alike written for a glyph that an ANSI file cannot carry, or the glyph itself.
uint8_t ansiGlyph(uint8_t glyph, bool dos) {
    switch (glyph) {
        case 0x09: return 'o';                // ○: readers move eight columns on a tab
        case 0x0A: return dos ? 0xDB : 0x08;  // ◙ as ◘: a line feed
        case 0x0D: return 0x0E;               // ♪ as ♫: a carriage return
        case 0x1A: return 0x10;               // → as ►: the end of the data
        case 0x1B: return 0x11;               // ← as ◄: it would start a sequence
        default: break;
    }
    if (!dos) return glyph;
    switch (glyph) {
        case 0x00: return 0x20;  // a blank either way
        case 0x07: return 0xF9;  // • as ∙: the bell
        case 0x08: return 0xDB;  // ◘ as █: a backspace
        default: return glyph;
    }
}

// The terminal's colours as the writer left them: the VGA foreground 0-15, background 0-7, blink.
struct Pen {
    int fg = 7, bg = 0;
    bool blink = false;
};

void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// One SGR that takes the terminal from `pen` to `attribute`; bold and blink can only be
// turned off by a reset, after which the colours are sent again.
void selectColours(uint8_t attribute, Pen& pen, Bytes& out) {
    Pen want{attribute & 15, attribute >> 4 & 7, (attribute & 0x80) != 0};
    if (want.fg == pen.fg && want.bg == pen.bg && want.blink == pen.blink) return;
    std::vector<std::string> parameters;
    bool reset = (pen.fg >= 8 && want.fg < 8) || (pen.blink && !want.blink);
    if (reset) {
        parameters.push_back("0");
        pen = Pen{};
    }
    if (want.fg >= 8 && pen.fg < 8) parameters.push_back("1");
    if (want.blink && !pen.blink) parameters.push_back("5");
    if ((want.fg & 7) != (pen.fg & 7))
        parameters.push_back(std::to_string(30 + text::ansiColourDigit(want.fg)));
    if (want.bg != pen.bg) parameters.push_back(std::to_string(40 + text::ansiColourDigit(want.bg)));
    pen = want;
    out.push_back(Escape);
    out.push_back('[');
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out.push_back(';');
        append(out, parameters[i]);
    }
    out.push_back('m');
}

}  // namespace

std::vector<Substitution> ansiSubstitutions(const Page& page, const WriteOptions& options) {
    std::vector<Substitution> substituted;
    for (int row = 0; row < PageRows; ++row) {
        for (int column = 0; column < PageColumns; ++column) {
            uint8_t glyph = page[static_cast<size_t>((row * PageColumns + column) * 2)];
            uint8_t written = ansiGlyph(glyph, options.dos);
            if (written != glyph) substituted.push_back({column, row, glyph, written});
        }
    }
    return substituted;
}

Bytes writeAnsi(const Page& page, const WriteOptions& options) {
    Bytes out;
    append(out, "\x1b[0m");
    Pen pen;
    bool screen = options.layout == AnsiLayout::Screen;
    for (int row = 0; row < PageRows; ++row) {
        const uint8_t* cells = &page[static_cast<size_t>(row * PageColumns * 2)];
        // What a reader leaves untouched is a space in 07h: those cells at a row's end need
        // not be written.
        int length = PageColumns;
        while (length > 0 && cells[2 * (length - 1)] == BlankGlyph &&
               cells[2 * (length - 1) + 1] == BlankAttribute)
            --length;
        for (int column = 0; column < length; ++column) {
            selectColours(cells[2 * column + 1], pen, out);
            out.push_back(ansiGlyph(cells[2 * column], options.dos));
        }
        // On the 34-wide canvas a full row wraps by itself; a line end there would add a row.
        bool lastRow = row == PageRows - 1;
        if (screen || (length < PageColumns && !lastRow)) {
            if (screen || pen.bg != 0) {
                append(out, "\x1b[0m");
                pen = Pen{};
            }
            if (!lastRow || screen) append(out, "\r\n");
        }
    }
    if (pen.fg != 7 || pen.bg != 0 || pen.blink) append(out, "\x1b[0m");
    appendSauce(out, sauceFor(Format::Ansi, options, screen ? 80 : PageColumns));
    return out;
}

namespace {

// A control sequence's parameters, each with the sub-parameters that follow it after colons;
// -1 for one left out.
using Parameters = std::vector<std::vector<int>>;

// The strings ECMA-48 frames by ESC and a letter and ends with ST; terminals draw nothing of them.
struct ControlString {
    uint8_t introducer;
    const char *article, *name;
    int count = 0;
    size_t bytes = 0;
    bool unterminated = false;
};

// The reader's state: cursor, colours, and the canvas it draws on.
class AnsiReader {
public:
    // `pcboard`: PCBoard's @ codes too.
    AnsiReader(Art& art, const Placement& placement, int width, bool pcboard)
        : art_(art), canvas_(art, placement, width), width_(width), pcboard_(pcboard) {}

    // `data` is indexed from 0 to `size`: bytes in memory, or a window on a file.
    template <typename Data>
    void read(const Data& data, uint64_t size) {
        for (uint64_t i = 0; i < size; ++i) {
            uint8_t byte = data[i];
            if (byte == EndOfFile) break;
            if (pcboard_ && byte == '@') {
                uint64_t used = pcboardCode(data, size, i);
                if (used > 0) {
                    i += used - 1;
                    continue;
                }
            }
            if (byte == Escape) {
                if (i + 1 < size && data[i + 1] == '[') {
                    i = sequence(data, size, i + 2);
                } else if (ControlString* string = i + 1 < size ? controlString(data[i + 1]) : nullptr) {
                    i = skipString(*string, data, size, i);
                }
                continue;  // any other escape is dropped, as ANSI.SYS does
            }
            switch (byte) {
                case '\n':
                    row_ = std::min(row_ + 1, MaxRow);
                    column_ = 0;
                    break;
                case '\r': break;
                case '\t': forward(8); break;
                default: glyph(byte); break;
            }
        }
        for (const ControlString& string : strings_) {
            if (string.count == 0) continue;
            std::string note = string.count == 1
                                   ? std::string(string.article) + " " + string.name + " string"
                                   : std::to_string(string.count) + " " + string.name + " strings";
            note += " (" + std::to_string(string.bytes) + " bytes";
            if (string.unterminated)
                note += string.count == 1 ? ", to the end of the data" : ", the last to the end of the data";
            art_.ignored.push_back(note + ")");
        }
    }

private:
    static constexpr int MaxRow = 1 << 16;  // further down nothing can reach the page
    static constexpr size_t MaxParameters = 32, MaxSubParameters = 6;

    void glyph(uint8_t byte) {
        // Bold brightens the eight SGR colours; a colour given by its value is that colour.
        int fg = inverse_ ? bg_ : fg_;
        if (bold_ && (inverse_ || !fgByValue_)) fg |= 8;
        int bg = inverse_ ? fg_ & 7 : bg_;
        uint8_t attribute = static_cast<uint8_t>(fg | bg << 4 | (blink_ || brightBackground_ ? 0x80 : 0));
        canvas_.put(column_, row_, byte, attribute, fgMapped_ || bgMapped_);
        lastGlyph_ = byte;
        if (column_ + 1 < width_) {
            ++column_;
        } else if (wrap_) {
            column_ = 0;
            row_ = std::min(row_ + 1, MaxRow);
        }
    }

    // `count` glyphs, each drawn as glyph() draws it, but a run through rows the page does not
    // keep goes on from its last cell there, and a run that cannot leave its row (no wrap, or
    // the last row) draws each cell once: a count of 99999 costs no more than the page shows.
    void repeat(uint8_t byte, int count) {
        if (!wrap_) count = std::min(count, width_ - column_);
        while (count > 0) {
            int kept = canvas_.keptRowFrom(row_);
            long long skip = 0;
            if (row_ == MaxRow) {
                skip = count - (kept == row_ ? width_ : 1);
                if (skip > 0) column_ = static_cast<int>((column_ + skip) % width_);
            } else if (kept > row_) {
                long long before = static_cast<long long>(std::min(kept, MaxRow) - row_) * width_ - column_;
                skip = std::min<long long>(count - 1, before - 1);
                if (skip > 0) {
                    long long at = column_ + skip;
                    row_ += static_cast<int>(at / width_);
                    column_ = static_cast<int>(at % width_);
                }
            }
            if (skip > 0) count -= static_cast<int>(skip);
            glyph(byte);
            --count;
        }
    }

    void forward(int count) { column_ = std::min(column_ + count, width_ - 1); }

    // @X and two hex digits (the attribute byte: background, then foreground), @CLS@ or
    // @POS:n@ (to column n); the bytes it takes, or 0 for an @ that is a glyph.
    template <typename Data>
    uint64_t pcboardCode(const Data& data, uint64_t size, uint64_t at) {
        auto hex = [](uint8_t c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        if (size - at >= 4 && data[at + 1] == 'X' && hex(data[at + 2]) >= 0 && hex(data[at + 3]) >= 0) {
            int background = hex(data[at + 2]);
            fg_ = hex(data[at + 3]);
            bg_ = background & 7;
            blink_ = background >= 8;
            bold_ = inverse_ = brightBackground_ = fgMapped_ = bgMapped_ = false;
            fgByValue_ = true;
            return 4;
        }
        if (size - at >= 5 && data[at + 1] == 'C' && data[at + 2] == 'L' && data[at + 3] == 'S' &&
            data[at + 4] == '@') {
            canvas_.clear();
            column_ = row_ = 0;
            return 5;
        }
        if (size - at >= 7 && data[at + 1] == 'P' && data[at + 2] == 'O' && data[at + 3] == 'S' &&
            data[at + 4] == ':') {
            uint64_t end = at + 5;
            int column = 0;
            while (end < std::min(size, at + 8) && data[end] >= '0' && data[end] <= '9')
                column = column * 10 + (data[end++] - '0');
            if (end > at + 5 && end < size && data[end] == '@') {
                column_ = std::clamp(column - 1, 0, width_ - 1);
                return end + 1 - at;
            }
        }
        return 0;
    }

    ControlString* controlString(uint8_t introducer) {
        for (ControlString& string : strings_) {
            if (string.introducer == introducer) return &string;
        }
        return nullptr;
    }

    // Skips the string whose ESC is at `at` to its terminator, ST (ESC \) or BEL; another escape
    // ends it too and is read again, as SUB is. Returns the index of its last byte.
    template <typename Data>
    uint64_t skipString(ControlString& string, const Data& data, uint64_t size, uint64_t at) {
        ++string.count;
        uint64_t end = at + 2;
        while (end < size && data[end] != 0x07 && data[end] != Escape && data[end] != EndOfFile) ++end;
        if (end == size || data[end] == EndOfFile) {
            string.unterminated = true;
        } else if (data[end] == 0x07 || (data[end] == Escape && end + 1 < size && data[end + 1] == '\\')) {
            end += data[end] == 0x07 ? 1 : 2;
        }
        string.bytes += end - at;
        return end - 1;
    }

    // Reads the sequence after ESC [ as ECMA-48 frames it: parameter bytes 30h-3Fh (a private
    // marker <=>? first), intermediate bytes 20h-2Fh, one final byte 40h-7Eh. Returns the index
    // of its final byte; another byte ends it there, to be read again as text.
    template <typename Data>
    uint64_t sequence(const Data& data, uint64_t size, uint64_t at) {
        uint8_t marker = 0;
        if (at < size && data[at] >= 0x3C && data[at] <= 0x3F) marker = data[at++];
        Parameters p(1, std::vector<int>(1, -1));
        bool ours = true;  // no intermediate byte, no marker past the start: a form we may know
        bool intermediate = false;
        for (; at < size; ++at) {
            uint8_t byte = data[at];
            if (byte >= 0x40 && byte <= 0x7E) {
                if (ours) command(byte, p, marker);
                return at;
            }
            if (byte < 0x20 || byte > 0x3F) return at - 1;
            if (byte <= 0x2F) {
                intermediate = true;
                ours = false;
            } else if (intermediate || byte >= 0x3C) {
                ours = false;  // a parameter after an intermediate, or a marker inside
            } else if (byte == ';') {
                if (p.size() < MaxParameters) p.push_back({-1});
            } else if (byte == ':') {
                if (p.back().size() < MaxSubParameters) p.back().push_back(-1);
            } else {
                int& value = p.back().back();
                value = std::min((value < 0 ? 0 : value) * 10 + (byte - '0'), 99999);
            }
        }
        return size;
    }

    static int parameter(const Parameters& p, size_t index, int otherwise) {
        return index < p.size() && p[index][0] >= 0 ? p[index][0] : otherwise;
    }

    void command(uint8_t final, const Parameters& p, uint8_t marker) {
        if (marker != 0) {
            if (marker == '?' && (final == 'h' || final == 'l')) mode(final == 'h', parameter(p, 0, 0));
            return;  // other private sequences move nothing on the page
        }
        if (final == 'm') {
            colours(p);
            return;
        }
        for (const std::vector<int>& group : p) {
            if (group.size() > 1) return;  // sub-parameters belong to SGR only
        }
        int count = std::max(1, parameter(p, 0, 1));
        uint8_t blank = blankAttribute();
        switch (final) {
            case 'H':
            case 'f':
                row_ = std::min(std::max(parameter(p, 0, 1), 1) - 1, MaxRow);
                column_ = std::min(std::max(parameter(p, 1, 1), 1) - 1, width_ - 1);
                break;
            case 'A': row_ = std::max(0, row_ - count); break;
            case 'B': row_ = std::min(row_ + count, MaxRow); break;
            case 'C': forward(count); break;
            case 'D': column_ = std::max(0, column_ - count); break;
            case 'E':  // CNL
                row_ = std::min(row_ + count, MaxRow);
                column_ = 0;
                break;
            case 'F':  // CPL
                row_ = std::max(0, row_ - count);
                column_ = 0;
                break;
            case 'G': column_ = std::min(count, width_) - 1; break;   // CHA
            case 'd': row_ = std::min(count, MaxRow + 1) - 1; break;  // VPA
            case 's':
                savedColumn_ = column_;
                savedRow_ = row_;
                break;
            case 'u':
                column_ = savedColumn_;
                row_ = savedRow_;
                break;
            case 'J': eraseInDisplay(parameter(p, 0, 0), blank); break;
            case 'K': eraseInLine(parameter(p, 0, 0), blank); break;
            case 'X':
                canvas_.erase(row_, row_ + 1, column_, column_ + count, blank, bgMapped_);
                break;                                                                // ECH
            case '@': canvas_.insert(row_, column_, count, blank, bgMapped_); break;  // ICH
            case 'P': canvas_.remove(row_, column_, count, blank, bgMapped_); break;  // DCH
            case 'b':  // REP: the glyph before, again
                if (lastGlyph_ >= 0) repeat(static_cast<uint8_t>(lastGlyph_), count);
                break;
            case 't': trueColour(p); break;
            default: break;  // other sequences move nothing on the page
        }
    }

    void mode(bool set, int which) {
        if (which == 33) {
            art_.ice = art_.ice || set;
        } else if (which == 7) {
            wrap_ = set;
        }
    }

    // A terminal erases to blanks in the current background; the canvas below the lines drawn
    // so far is not erased, as it holds nothing yet.
    uint8_t blankAttribute() const {
        return static_cast<uint8_t>(BlankAttribute | bg_ << 4 |
                                    (brightBackground_ || (blink_ && art_.ice) ? 0x80 : 0));
    }

    void eraseInLine(int which, uint8_t blank) {
        if (which > 2) return;
        int from = which == 0 ? column_ : 0, to = which == 1 ? column_ + 1 : width_;
        canvas_.erase(row_, row_ + 1, from, to, blank, bgMapped_);
    }

    void eraseInDisplay(int which, uint8_t blank) {
        if (which == 2) {
            canvas_.clear();
            column_ = row_ = 0;
        } else if (which == 0) {
            eraseInLine(0, blank);
            canvas_.erase(row_ + 1, art_.height, 0, width_, blank, bgMapped_);
        } else if (which == 1) {
            canvas_.erase(0, row_, 0, width_, blank, bgMapped_);
            eraseInLine(1, blank);
        }
    }

    void colours(const Parameters& p) {
        std::vector<int> values;  // each parameter's first value, for 38;5;N and 38;2;R;G;B
        for (const std::vector<int>& group : p) values.push_back(group[0]);
        for (size_t i = 0; i < p.size(); ++i) {
            int code = p[i][0] < 0 ? 0 : p[i][0];
            if (p[i].size() > 1) {
                // 38:5:N, 38:2:R:G:B and 38:2:space:R:G:B; other sub-parameters (4:3, a curly
                // underline) draw nothing the page keeps.
                if (code == 38 || code == 48) {
                    std::vector<int> sub = p[i];
                    if (sub.size() > 5 && sub[1] == 2) sub.erase(sub.begin() + 2);
                    colourByValue(code == 48, sub, 1);
                }
            } else if (code == 0) {
                fg_ = 7;
                bg_ = 0;
                bold_ = blink_ = inverse_ = brightBackground_ = fgMapped_ = bgMapped_ = fgByValue_ = false;
            } else if (code == 1) {
                bold_ = true;
            } else if (code == 2 || code == 22) {
                bold_ = false;
            } else if (code == 5 || code == 6) {
                blink_ = true;
            } else if (code == 25) {
                blink_ = false;
            } else if (code == 7) {
                inverse_ = true;
            } else if (code == 27) {
                inverse_ = false;
            } else if (code >= 30 && code <= 37) {
                setColour(false, text::ansiColourDigit(code - 30), false, false);
            } else if (code == 39) {
                setColour(false, 7, false, false);
            } else if (code >= 40 && code <= 47) {
                setColour(true, text::ansiColourDigit(code - 40), false, false);
            } else if (code == 49) {
                setColour(true, 0, false, false);
            } else if (code >= 90 && code <= 97) {
                setColour(false, 8 + text::ansiColourDigit(code - 90), false, false);
            } else if (code >= 100 && code <= 107) {
                setColour(true, 8 + text::ansiColourDigit(code - 100), false, false);
            } else if (code == 38 || code == 48) {
                i += colourByValue(code == 48, values, i + 1);
            }
        }
    }

    // 5;N or 2;R;G;B from `at`; returns how many values it took (all when it cannot tell).
    size_t colourByValue(bool background, const std::vector<int>& v, size_t at) {
        if (at + 1 < v.size() && v[at] == 5) {
            int index = std::clamp(v[at + 1], 0, 255);
            if (index < 16) {
                setColour(background, (index & 8) | text::ansiColourDigit(index & 7), false, true);
            } else {
                pc::Rgb c = text::xterm256Colour(index);
                rgb(background, c.r, c.g, c.b);
            }
            return 2;
        }
        if (at + 3 < v.size() && v[at] == 2) {
            rgb(background, channel(v[at + 1]), channel(v[at + 2]), channel(v[at + 3]));
            return 4;
        }
        return v.size() - std::min(at, v.size());
    }

    static uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

    // ESC [ 0;R;G;B t sets the background, ESC [ 1;R;G;B t the foreground.
    void trueColour(const Parameters& p) {
        if (p.size() < 4) return;
        rgb(parameter(p, 0, 0) != 1, channel(p[1][0]), channel(p[2][0]), channel(p[3][0]));
    }

    void rgb(bool background, uint8_t r, uint8_t g, uint8_t b) {
        bool exact = false;
        int index = nearestVga(r, g, b, background && !art_.ice ? 8 : 16, &exact);
        setColour(background, index, !exact, true);
    }

    void setColour(bool background, int index, bool mapped, bool byValue) {
        if (background) {
            bg_ = index & 7;
            brightBackground_ = index >= 8;
            bgMapped_ = mapped;
        } else {
            fg_ = index;
            fgMapped_ = mapped;
            fgByValue_ = byValue;
        }
    }

    Art& art_;
    Canvas canvas_;
    int width_;
    int column_ = 0, row_ = 0, savedColumn_ = 0, savedRow_ = 0;
    int fg_ = 7, bg_ = 0;
    bool bold_ = false, blink_ = false, inverse_ = false, brightBackground_ = false;
    bool fgMapped_ = false, bgMapped_ = false;  // a colour that was not one of the 16
    bool fgByValue_ = false;                    // the foreground was given by its value, not 30-37
    bool wrap_ = true;
    int lastGlyph_ = -1;
    bool pcboard_;
    ControlString strings_[5] = {
        {']', "an", "OSC"}, {'P', "a", "DCS"}, {'_', "an", "APC"}, {'^', "a", "PM"}, {'X', "an", "SOS"}};
};

}  // namespace

namespace {

Art readCharacters(const Source& file, const Placement& placement, bool pcboard) {
    SauceSplit split = splitSauce(file);
    Art art;
    art.sauce = split.sauce;
    art.ignored = split.notes;
    int width = characterWidth(placement, art, pcboard ? "PCBoard" : "ANSI");
    if (art.sauce && art.sauce->dataType == SauceCharacter) {
        art.ice = art.sauce->flags & SauceNonBlink;
        if (!namesVgaFont(art.sauce->font)) art.ignored.push_back("the font " + shownText(art.sauce->font));
    }
    AnsiReader reader(art, placement, width, pcboard);
    // A file is read as a stream, however large: the whole data can move the page's cells.
    if (file.memory()) {
        reader.read(file.memory(), split.dataLength);
    } else {
        reader.read(SourceWindow(file), split.dataLength);
    }
    art.width = std::max(art.width, width);
    return art;
}

}  // namespace

Art readAnsi(const Source& file, const Placement& placement) {
    return readCharacters(file, placement, false);
}

Art readPcBoard(const Source& file, const Placement& placement) {
    return readCharacters(file, placement, true);
}

}  // namespace formats
