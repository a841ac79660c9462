/*
 * Finds a module from the running program's own path, loads it and looks up one function; the
 * module stays loaded, as the returned pointer leads into it.
 */
#include "modules/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace modules {

void* findFunction(const char* module, const char* function, std::string* error) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminator, so the length sets the end.
    std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    std::string path = folder + module;
    if (access(path.c_str(), F_OK) != 0) path = folder + "../lib/tpedit/" + module;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* found = handle ? dlsym(handle, function) : nullptr;
    if (found == nullptr) {
        const char* reason = dlerror();
        *error = reason ? reason : std::string(function) + " is null in " + path;
    }
    return found;
}

}  // namespace modules
