// The title page file: the first 1224 bytes of a database file, and its two dialogs.
#pragma once
#include <stdint.h>

#include "pc/pc.h"
#include "screen/screen.h"
#include "titlefile/dosname.h"

int16_t openTitleFile(const char* name, DosOpenMode mode);
void imageToScreen();
void screenToImage();
int16_t promptAndLoad();
KeyCode promptAndSave(KeyCode key);

// A notice (pages kept from an earlier session) stands in a frame of this colour from this row
// down, over the layout, until a key is pressed.
constexpr int16_t NoticeTop = 7;
constexpr uint8_t NoticeAttribute = 0x1F;
