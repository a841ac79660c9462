// The editor: the main loop and the edit area's handler, which start block mode, painting, the
// paste and the file dialogs.
#pragma once

#include "core/state.h"
#include "editor/run.h"

void editPaneKey(KeyCode key);
