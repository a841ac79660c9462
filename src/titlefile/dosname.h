// The DOS name of a title file, for the editor and for hosts that need the file itself.
#pragma once

constexpr int TitleFileDosNameSize = 80;
// The DOS name openTitleFile opens for `name`: the name as typed, ".NFO" added when it holds
// none in any case; false when it does not fit.
bool titleFileDosName(const char* name, char (&work)[TitleFileDosNameSize]);
