// UTF-8 text through the CP437 table the terminal host shows glyphs with, in the colours it
// would use; a reset before every line end, so that a pager or a prompt starts clean.
#include "formats/formats.h"
#include "text/cp437.h"

namespace formats {

std::string writeText(const Page& page, std::optional<text::ColourDepth> depth, bool ice) {
    std::string out;
    for (int row = 0; row < PageRows; ++row) {
        int fg = -1, bg = -1;
        bool blink = false;
        for (int column = 0; column < PageColumns; ++column) {
            const uint8_t* cell = &page[static_cast<size_t>((row * PageColumns + column) * 2)];
            if (depth) {
                uint8_t attribute = cell[1];
                int wantFg = attribute & 15, wantBg = attribute >> 4 & (ice ? 15 : 7);
                bool wantBlink = !ice && (attribute & 0x80);
                if (wantFg != fg || wantBg != bg || wantBlink != blink) {
                    out += "\x1b[";
                    out += wantBlink ? "5;" : blink ? "25;" : "";
                    out += text::sgrColour(*depth, wantFg, false) + ";" +
                           text::sgrColour(*depth, wantBg, true) + "m";
                    fg = wantFg;
                    bg = wantBg;
                    blink = wantBlink;
                }
            }
            text::appendUtf8(out, text::cp437ToUnicode(cell[0]));
        }
        if (depth) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

}  // namespace formats
