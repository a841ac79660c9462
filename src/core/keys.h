// The key codes the editor tests or makes: BIOS key codes (scan code << 8 | character) and the
// codes the input layer gives to changes of the mouse buttons.
#pragma once
#include "core/state.h"

enum : KeyCode {
    KeyEsc = 0x011B,
    KeyBackspace = 0x0E08,
    KeyCtrlP = 0x1910,
    KeyEnter = 0x1C0D,
    KeyCtrlX = 0x2D18,
    KeyCtrlC = 0x2E03,
    KeyCtrlB = 0x3002,
    KeySpace = 0x3920,
    KeyF1 = 0x3B00,
    KeyF3 = 0x3D00,
    KeyF4 = 0x3E00,
    KeyF5 = 0x3F00,
    KeyF6 = 0x4000,
    KeyF7 = 0x4100,
    KeyF8 = 0x4200,
    KeyF9 = 0x4300,  // undo a step of the history
    KeyHome = 0x4700,
    KeyPadHome = 0x4737,
    KeyUp = 0x4800,
    KeyPadUp = 0x4838,
    KeyPgUp = 0x4900,
    KeyGreyMinus = 0x4A2D,
    KeyLeft = 0x4B00,
    KeyPadLeft = 0x4B34,
    KeyRight = 0x4D00,
    KeyPadRight = 0x4D36,
    KeyGreyPlus = 0x4E2B,
    KeyEnd = 0x4F00,
    KeyPadEnd = 0x4F31,
    KeyDown = 0x5000,
    KeyPadDown = 0x5032,
    KeyPgDn = 0x5100,
    KeyIns = 0x5200,
    KeyDel = 0x5300,
    KeyShiftF9 = 0x5C00,  // redo it
    KeyCtrlLeft = 0x7300,
    KeyCtrlRight = 0x7400,
    // A change of the mouse buttons: the form or'ed with the buttons that changed (1 left,
    // 2 right, 4 middle); a press while a button is down after it, a release when none is.
    KeyButtonPress = 0xFFF0,
    KeyButtonRelease = 0x00F0,
    KeyLeftPress = 0xFFF1,
    KeyRightPress = 0xFFF2,
    KeyLeftRelease = 0x00F1,
    KeyRightRelease = 0x00F2,
};
