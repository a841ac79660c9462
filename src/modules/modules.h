// tpedit's modules: parts with heavy libraries of their own that tpedit loads only when a run
// needs them, so that the editor alone maps none of those libraries.
#pragma once
#include <string>

namespace modules {

// The function of that name in the module beside the program (the build folder) or in
// ../lib/tpedit/ from it (an installed tpedit); null with the reason in `error` when the module
// or the function cannot be loaded.
void* findFunction(const char* module, const char* function, std::string* error);

}  // namespace modules
