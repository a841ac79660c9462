// tpedit's way to the window host: the module beside the program, loaded only for --window.
// It is part of tpedit itself, not of the module, so that tpedit links no SDL2.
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
    std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + "tpedit-window.so";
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
