// The SGR colour choice that the terminal host and the text-art formats share.
#include "text/colour.h"

#include <gtest/gtest.h>

namespace {

TEST(Colour, DepthFromTheEnvironment) {
    EXPECT_EQ(text::colourDepthFrom("truecolor", "xterm"), text::ColourDepth::TrueColour);
    EXPECT_EQ(text::colourDepthFrom("24bit", nullptr), text::ColourDepth::TrueColour);
    EXPECT_EQ(text::colourDepthFrom(nullptr, "xterm-256color"), text::ColourDepth::Palette256);
    EXPECT_EQ(text::colourDepthFrom("", "tmux-256color"), text::ColourDepth::Palette256);
    EXPECT_EQ(text::colourDepthFrom(nullptr, "xterm"), text::ColourDepth::Ansi16);
    EXPECT_EQ(text::colourDepthFrom(nullptr, nullptr), text::ColourDepth::Ansi16);
}

}  // namespace
