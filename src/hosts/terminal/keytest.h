// The key-test screen (--keys): shows, live, what the PC sees of the keyboard and the mouse, so
// that a user can find out what their terminal sends. Esc twice leaves.
#pragma once
#include <functional>
#include <string>

#include "pc/machine.h"

namespace term {

// Runs on the machine until Esc is taken twice in a row; `protocol` names the keyboard protocol.
int runKeyTest(pc::Machine& machine, const std::function<std::string()>& protocol);

}  // namespace term
