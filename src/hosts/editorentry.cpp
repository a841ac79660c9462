/*
 * Turns a host's argument list into the argc and argv that runEditor takes, and returns its
 * status.
 */
#include "hosts/editorentry.h"

#include "editor/run.h"

namespace hosts {

int runEditorWith(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"tpedit"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return runEditor(static_cast<int>(argv.size()), argv.data());
}

}  // namespace hosts
