// tpedit's way to the window host, loaded only for --window. It is part of tpedit itself, not
// of the module, so that tpedit links no SDL2.
#include <cstdio>
#include <string>

#include "hosts/frontend.h"
#include "modules/modules.h"

namespace hosts {

int runWindow(const FrontEndOptions& options) {
    using Run = int (*)(const FrontEndOptions*);
    std::string error;
    Run run = reinterpret_cast<Run>(modules::findFunction("tpedit-window.so", "tpeditRunWindow", &error));
    if (run == nullptr) {
        fprintf(stderr, "tpedit: the window host cannot be loaded: %s\n", error.c_str());
        return 2;
    }
    return run(&options);
}

}  // namespace hosts
