// The title page file: the first 1224 bytes of a database file, and its two dialogs.
#pragma once
#include <stdint.h>

#include "pc/pc.h"
#include "screen/screen.h"

constexpr int TitleFileDosNameSize = 80;
// The DOS name openTitleFile opens for `name`: upper case, ".NFO" added when it holds none;
// false when it does not fit.
bool titleFileDosName(const char* name, char (&work)[TitleFileDosNameSize]);
int16_t openTitleFile(const char* name, DosOpenMode mode);
void imageToScreen();
void screenToImage();
int16_t promptAndLoad();
KeyCode promptAndSave(KeyCode key);
