// The CP437 glyphs as Unicode graphics, for whatever shows or reads a page as text.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The graphic of a glyph; 0x00 is a blank and no glyph maps to a control character.
char32_t cp437ToUnicode(uint8_t glyph);
// The glyph that shows a code point, or -1 when CP437 has none.
int unicodeToCp437(char32_t codePoint);
void appendUtf8(std::string& out, char32_t codePoint);
// Reads the UTF-8 character at `at`: the bytes it takes, 0 when `in` ends inside it. A byte that
// starts no character, or one cut short or not of the shortest form, reads as code point 0.
size_t readUtf8(std::string_view in, size_t at, char32_t* codePoint);
// The characters of UTF-8 text, with what is not UTF-8 left out.
std::u32string decodeUtf8(std::string_view in);
// UTF-8 text as the glyphs that show it: nullopt when it is not UTF-8 or holds a control
// character or a character CP437 lacks, unless `missing` stands in for those.
std::optional<std::string> cp437FromUtf8(const std::string& text,
                                         std::optional<uint8_t> missing = std::nullopt);
// Glyphs, `columns` x `rows` row after row, as UTF-8 lines joined by line feeds.
std::string glyphsToText(const uint8_t* glyphs, int columns, int rows);

}  // namespace text
