// File names on their way to a terminal or a shell: a name is the user's data, and a control
// character in it must neither act on the terminal nor break the command line it is part of.
#pragma once
#include <string>

namespace text {

// The name as one shell word, as `ls` shows names: itself when it holds only characters no shell
// treats specially, in '...' when it holds others, and in $'...' with \NNN escapes when it holds
// control characters or bytes that are not UTF-8 text.
std::string shellWord(const std::string& name);
// The word for a screen that shows each byte as a PC glyph: every byte but printable ASCII
// escaped too, so that the word on that screen is what a shell must be given.
std::string shellWordInAscii(const std::string& name);

}  // namespace text
