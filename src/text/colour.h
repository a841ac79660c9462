// Choosing how a VGA colour is written as an SGR colour, for the terminal host and for the
// text-art formats alike.
#pragma once
#include <stdint.h>

#include <string>

#include "pc/display.h"

namespace text {

enum class ColourDepth : uint8_t { Ansi16, Palette256, TrueColour };

// The depth that the environment promises: COLORTERM, else TERM.
ColourDepth colourDepthFrom(const char* colorterm, const char* termName);

// A colour of the xterm 256-colour palette's fixed part (16-255).
pc::Rgb xterm256Colour(int index);
// ANSI numbers its colours red-first; the PC blue-first: the ANSI digit of a VGA colour 0-7.
int ansiColourDigit(int vgaIndex);
// The SGR parameters that select VGA colour `index` at `depth`, as a foreground or background.
std::string sgrColour(ColourDepth depth, int index, bool background);

}  // namespace text
