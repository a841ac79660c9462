// ANSI art, as ANSI.SYS and the text-art tools read it:
//   CP437 glyphs; LF a new row, CR ignored, TAB eight columns on, a wrap at the width
//   ESC [ parameters final   SGR colours (m), cursor moves (H f A B C D s u), clear (2J),
//                            iCE and wrap modes (?33h, ?7h), 24-bit colour (t)
//   1Ah                      the end of the data
//   SAUCE                    DataType 1, FileType 1, TInfo1 the width (80 when 0)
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

// The reader's state: cursor, colours, and the canvas it draws on.
class AnsiReader {
public:
    AnsiReader(Art& art, const Placement& placement, int width)
        : art_(art), canvas_(art, placement), width_(width) {}

    void read(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            uint8_t byte = data[i];
            if (byte == EndOfFile) break;
            if (byte == Escape) {
                if (i + 1 < size && data[i + 1] == '[') i = sequence(data, size, i + 2);
                continue;  // an escape without '[' is dropped, as ANSI.SYS does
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
    }

private:
    static constexpr int MaxRow = 1 << 16;  // further down nothing can reach the page

    void glyph(uint8_t byte) {
        int fg = (inverse_ ? bg_ : fg_) | (bold_ ? 8 : 0);
        int bg = inverse_ ? fg_ & 7 : bg_;
        uint8_t attribute = static_cast<uint8_t>(fg | bg << 4 | (blink_ || brightBackground_ ? 0x80 : 0));
        canvas_.put(column_, row_, byte, attribute, fgMapped_ || bgMapped_);
        if (column_ + 1 < width_) {
            ++column_;
        } else if (wrap_) {
            column_ = 0;
            row_ = std::min(row_ + 1, MaxRow);
        }
    }

    void forward(int count) { column_ = std::min(column_ + count, width_ - 1); }

    // Reads the sequence after ESC [ and returns the index of its final byte.
    size_t sequence(const uint8_t* data, size_t size, size_t at) {
        std::vector<int> parameters;
        bool privateMode = at < size && data[at] == '?';
        if (privateMode) ++at;
        int value = -1;
        for (; at < size; ++at) {
            uint8_t byte = data[at];
            if (byte >= '0' && byte <= '9') {
                value = std::min((value < 0 ? 0 : value) * 10 + (byte - '0'), 99999);
            } else if (byte == ';') {
                parameters.push_back(value);
                value = -1;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                parameters.push_back(value);
                command(byte, parameters, privateMode);
                return at;
            } else if (byte < 0x20 || byte > 0x3F) {
                return at - 1;  // not a sequence after all: the byte is read again as text
            }
        }
        return size;
    }

    static int parameter(const std::vector<int>& parameters, size_t index, int otherwise) {
        return index < parameters.size() && parameters[index] >= 0 ? parameters[index] : otherwise;
    }

    void command(uint8_t final, const std::vector<int>& p, bool privateMode) {
        int count = std::max(1, parameter(p, 0, 1));
        switch (final) {
            case 'm': colours(p); break;
            case 'H':
            case 'f':
                row_ = std::min(std::max(parameter(p, 0, 1), 1) - 1, MaxRow);
                column_ = std::min(std::max(parameter(p, 1, 1), 1) - 1, width_ - 1);
                break;
            case 'A': row_ = std::max(0, row_ - count); break;
            case 'B': row_ = std::min(row_ + count, MaxRow); break;
            case 'C': forward(count); break;
            case 'D': column_ = std::max(0, column_ - count); break;
            case 's':
                savedColumn_ = column_;
                savedRow_ = row_;
                break;
            case 'u':
                column_ = savedColumn_;
                row_ = savedRow_;
                break;
            case 'J':
                if (parameter(p, 0, 0) == 2) {
                    canvas_.clear();
                    column_ = row_ = 0;
                }
                break;
            case 'h':
            case 'l':
                if (!privateMode) break;
                if (parameter(p, 0, 0) == 33) {
                    art_.ice = art_.ice || final == 'h';
                } else if (parameter(p, 0, 0) == 7) {
                    wrap_ = final == 'h';
                }
                break;
            case 't': trueColour(p); break;
            default: break;  // other sequences move nothing on the page
        }
    }

    void colours(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            int code = p[i] < 0 ? 0 : p[i];
            if (code == 0) {
                fg_ = 7;
                bg_ = 0;
                bold_ = blink_ = inverse_ = brightBackground_ = fgMapped_ = bgMapped_ = false;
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
                setColour(false, text::ansiColourDigit(code - 30), false);
            } else if (code == 39) {
                setColour(false, 7, false);
            } else if (code >= 40 && code <= 47) {
                setColour(true, text::ansiColourDigit(code - 40), false);
            } else if (code == 49) {
                setColour(true, 0, false);
            } else if (code >= 90 && code <= 97) {
                setColour(false, 8 + text::ansiColourDigit(code - 90), false);
            } else if (code >= 100 && code <= 107) {
                setColour(true, 8 + text::ansiColourDigit(code - 100), false);
            } else if ((code == 38 || code == 48) && i + 1 < p.size()) {
                bool background = code == 48;
                if (p[i + 1] == 5 && i + 2 < p.size()) {
                    int index = std::clamp(p[i + 2], 0, 255);
                    if (index < 16) {
                        setColour(background, (index & 8) | text::ansiColourDigit(index & 7), false);
                    } else {
                        pc::Rgb c = text::xterm256Colour(index);
                        rgb(background, c.r, c.g, c.b);
                    }
                    i += 2;
                } else if (p[i + 1] == 2 && i + 4 < p.size()) {
                    rgb(background, channel(p[i + 2]), channel(p[i + 3]), channel(p[i + 4]));
                    i += 4;
                } else {
                    i = p.size();
                }
            }
        }
    }

    static uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

    // ESC [ 0;R;G;B t sets the background, ESC [ 1;R;G;B t the foreground.
    void trueColour(const std::vector<int>& p) {
        if (p.size() < 4) return;
        rgb(parameter(p, 0, 0) != 1, channel(p[1]), channel(p[2]), channel(p[3]));
    }

    void rgb(bool background, uint8_t r, uint8_t g, uint8_t b) {
        bool exact = false;
        int index = nearestVga(r, g, b, background && !art_.ice ? 8 : 16, &exact);
        setColour(background, index, !exact);
    }

    void setColour(bool background, int index, bool mapped) {
        if (background) {
            bg_ = index & 7;
            brightBackground_ = index >= 8;
            bgMapped_ = mapped;
        } else {
            fg_ = index;
            fgMapped_ = mapped;
        }
    }

    Art& art_;
    Canvas canvas_;
    int width_;
    int column_ = 0, row_ = 0, savedColumn_ = 0, savedRow_ = 0;
    int fg_ = 7, bg_ = 0;
    bool bold_ = false, blink_ = false, inverse_ = false, brightBackground_ = false;
    bool fgMapped_ = false, bgMapped_ = false;  // a colour that was not one of the 16
    bool wrap_ = true;
};

}  // namespace

Art readAnsi(const Bytes& file, const Placement& placement) {
    SauceSplit split = splitSauce(file.data(), file.size());
    Art art;
    art.sauce = split.sauce;
    art.ignored = split.notes;
    int width = 80;
    art.widthFrom = "the ANSI default";
    if (placement.width > 0) {
        width = placement.width;
        art.widthFrom = "--width";
    } else if (art.sauce && art.sauce->dataType == SauceCharacter && art.sauce->tinfo[0] > 0) {
        width = art.sauce->tinfo[0];
        art.widthFrom = "SAUCE";
    }
    if (art.sauce && art.sauce->dataType == SauceCharacter) {
        art.ice = art.sauce->flags & SauceNonBlink;
        if (!namesVgaFont(art.sauce->font)) art.ignored.push_back("the font " + shownText(art.sauce->font));
    }
    AnsiReader reader(art, placement, width);
    reader.read(file.data(), split.dataLength);
    art.width = std::max(art.width, width);
    return art;
}

}  // namespace formats
