/*
 * Quotes a file name as one shell word in the lightest form that will do. A first pass classes the
 * name character by character; the result is the name unchanged, a '...' word or a $'...' word
 * with octal escapes. Both public functions share this path and differ in whether characters past
 * ASCII count as printable.
 */
#include "text/names.h"

#include <string.h>

namespace text {

namespace {

// The length of the printable UTF-8 character at `at`: 0 for a control character (C0, DEL, C1),
// for bytes that are not well-formed UTF-8, and for any character past ASCII when `ascii`.
size_t printableAt(const std::string& text, size_t at, bool ascii) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    // Bytes below 0xC2 are continuation bytes or could lead only overlong forms.
    if (ascii || lead < 0xC2 || lead > 0xF4) return 0;
    size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return 0;
    // Keeps the lead's payload bits: for 0xC3 0xA9 the mask is 0x1F, giving 3, then 3 << 6 | 0x29
    // = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // The smallest code point each length may hold, indexed by length; less is an overlong form.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    bool malformed = code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF;
    return malformed || code < 0xA0 ? 0 : length;
}

// Expects a printable character: strchr would also match 0, the list's terminator.
bool plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           strchr("%+,-./:@_", c) != nullptr;
}

std::string quoted(const std::string& name, bool ascii) {
    // An empty name needs quotes too, or the word would vanish from the command line.
    bool controls = false, special = name.empty();
    for (size_t i = 0; i < name.size() && !controls;) {
        size_t length = printableAt(name, i, ascii);
        controls = length == 0;
        special = special || (length == 1 && !plain(static_cast<unsigned char>(name[i])));
        i += length;
    }
    if (!controls && !special) return name;
    if (!controls) {
        std::string out = "'";
        // No escape works inside '...', so a quote closes the word, adds \' and reopens it: it's
        // becomes 'it'\''s'.
        for (char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    std::string out = "$'";
    for (size_t i = 0; i < name.size();) {
        size_t length = printableAt(name, i, ascii);
        if (length == 0) {
            unsigned char c = static_cast<unsigned char>(name[i++]);
            out += '\\';
            // Three digits each time, so a digit that follows in the name is not taken into the
            // escape: a line feed gives \012.
            for (int shift = 6; shift >= 0; shift -= 3) out += static_cast<char>('0' + (c >> shift & 7));
            continue;
        }
        if (name[i] == '\\' || name[i] == '\'') out += '\\';
        out.append(name, i, length);
        i += length;
    }
    return out + "'";
}

}  // namespace

std::string shellWord(const std::string& name) { return quoted(name, false); }

std::string shellWordInAscii(const std::string& name) { return quoted(name, true); }

}  // namespace text
