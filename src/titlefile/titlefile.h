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
