// The CP437 glyphs as Unicode graphics, for whatever shows or reads a page as text.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>

namespace text {

// The graphic of a glyph; 0x00 is a blank and no glyph maps to a control character.
char32_t cp437ToUnicode(uint8_t glyph);
// The glyph that shows a code point, or -1 when CP437 has none.
int unicodeToCp437(char32_t codePoint);
void appendUtf8(std::string& out, char32_t codePoint);
// UTF-8 text as the glyphs that show it: nullopt when it is not UTF-8 or holds a control
// character or a character CP437 lacks, unless `missing` stands in for those.
std::optional<std::string> cp437FromUtf8(const std::string& text,
                                         std::optional<uint8_t> missing = std::nullopt);
// Glyphs, `columns` x `rows` row after row, as UTF-8 lines joined by line feeds.
std::string glyphsToText(const uint8_t* glyphs, int columns, int rows);

}  // namespace text
