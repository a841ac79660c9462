// What the command line asked for, shared by the front end and the hosts.
#pragma once
#include <string>
#include <vector>

namespace hosts {

struct FrontEndOptions {
    bool window = false;                       // --window: the SDL2 host
    bool keys = false;                         // --keys: the key-test screen
    int dots = 9;                              // --dots 8|9: character cell width in the window
    bool aspect = false;                       // --aspect: stretch the window to 4:3
    std::vector<std::string> editorArguments;  // what the editor gets after the program name
};

int runTerminal(const FrontEndOptions& options);
int runWindow(const FrontEndOptions& options);

}  // namespace hosts
