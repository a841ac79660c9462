// The DOS name of a title file, for the editor and for hosts that need the file itself.
#pragma once

constexpr int TitleFileDosNameSize = 80;
// The DOS name openTitleFile opens for `name`: upper case, ".NFO" added when it holds none;
// false when it does not fit.
bool titleFileDosName(const char* name, char (&work)[TitleFileDosNameSize]);
