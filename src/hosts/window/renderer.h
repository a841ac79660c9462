// Turns a frame of the emulated PC into the pixels a VGA shows in text mode 3.
#pragma once
#include <stdint.h>

#include "hosts/window/vgafont.h"
#include "pc/host.h"

namespace window {

constexpr int CellHeight = GlyphRows;
constexpr int ScreenHeight = pc::ScreenRows * CellHeight;  // 400
inline int screenWidth(int dots) { return pc::ScreenColumns * dots; }

// The 16 colours as 0xAARRGGBB.
extern const uint32_t vgaPalette[16];

// Where the VGA's blink counters stand: attribute blink and the cursor.
struct BlinkPhase {
    bool blinkOn = true;   // blinking cells show their foreground
    bool cursorOn = true;  // the cursor's underline is drawn
};

// The phase at a moment: the VGA toggles the cursor every 8 frames of 70 Hz, blink every 16.
BlinkPhase blinkPhaseAt(uint64_t micros);
// The first moment after `micros` at which the phase changes.
uint64_t nextBlinkChange(uint64_t micros);
// Whether the picture of this frame depends on the phase at all.
bool frameBlinks(const pc::Frame& frame);

// The attribute of the cell under the text-mode pointer: its colours inverted.
inline uint8_t pointerAttribute(uint8_t attribute) { return attribute ^ 0x77; }

// Draws the frame into `pixels` (screenWidth(dots) x ScreenHeight, rows `pitch` pixels apart).
void renderFrame(const pc::Frame& frame, const VgaFont& font, int dots, BlinkPhase phase, uint32_t* pixels,
                 int pitch);

}  // namespace window
