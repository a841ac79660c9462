// tpedit's way to the window host, loaded only for --window: the module beside the program (the
// build folder) or in ../lib/tpedit/ from it (an installed tpedit). It is part of tpedit itself,
// not of the module, so that tpedit links no SDL2.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hosts/frontend.h"

namespace hosts {

int runWindow(const FrontEndOptions& options) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    std::string path = folder + "tpedit-window.so";
    if (access(path.c_str(), F_OK) != 0) path = folder + "../lib/tpedit/tpedit-window.so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Run = int (*)(const FrontEndOptions*);
    Run run = module ? reinterpret_cast<Run>(dlsym(module, "tpeditRunWindow")) : nullptr;
    if (run == nullptr) {
        fprintf(stderr, "tpedit: the window host cannot be loaded: %s\n", dlerror());
        return 2;
    }
    return run(&options);
}

}  // namespace hosts
