// Keyboard, shift-state and mouse input turned into one stream of key codes.
#pragma once
#include <stdint.h>

#include "core/keys.h"
#include "pc/pc.h"
#include "screen/screen.h"

enum EventSource : uint16_t { EventKeyboard = 1, EventShiftState = 2, EventMouse = 4 };

// Any change of the mouse buttons, whichever buttons changed.
bool isButtonEvent(KeyCode key);

KeyCode readEvent(uint16_t mask);
void mouseInit(int16_t column, int16_t row);
void placeMouse();
void hideMouse();

// The keyboard flag byte as the BIOS keeps it.
uint8_t shiftFlags();
void setShiftFlags(uint8_t flags);
bool leftShiftDown();
bool rightShiftDown();
