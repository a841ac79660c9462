// UTF-8 text through the CP437 table the terminal host shows glyphs with, in the colours it
// would use:
//   a line a row, 34 glyphs, each after the SGR colours that changed (when colours are asked)
//   ESC [0m before every line end, so that a pager or a prompt starts clean
#include "formats/formats.h"
#include "text/cp437.h"

namespace formats {

Bytes writeText(const Page& page, const WriteOptions& options) {
    std::string out;
    for (int row = 0; row < PageRows; ++row) {
        int fg = -1, bg = -1;
        bool blink = false;
        for (int column = 0; column < PageColumns; ++column) {
            const uint8_t* cell = &page[static_cast<size_t>((row * PageColumns + column) * 2)];
            if (options.colours) {
                uint8_t attribute = cell[1];
                int wantFg = attribute & 15, wantBg = attribute >> 4 & (options.ice ? 15 : 7);
                bool wantBlink = !options.ice && (attribute & 0x80);
                if (wantFg != fg || wantBg != bg || wantBlink != blink) {
                    out += "\x1b[";
                    out += wantBlink ? "5;" : blink ? "25;" : "";
                    out += text::sgrColour(*options.colours, wantFg, false) + ";" +
                           text::sgrColour(*options.colours, wantBg, true) + "m";
                    fg = wantFg;
                    bg = wantBg;
                    blink = wantBlink;
                }
            }
            text::appendUtf8(out, text::cp437ToUnicode(cell[0]));
        }
        if (options.colours) out += "\x1b[0m";
        out += '\n';
    }
    return Bytes(out.begin(), out.end());
}

}  // namespace formats
