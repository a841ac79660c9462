// The editor: the main loop and the edit area's handler, which start block mode, painting, the
// paste and the file dialogs.
#pragma once

#include "core/state.h"

// Runs the editor from start-up to its end; argv[1], when given, names the title file.
int runEditor(int argc, const char* const* argv);

void editPaneKey(KeyCode key);
