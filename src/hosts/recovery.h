// Unsaved changes when tpedit is ended from outside (a hang-up, SIGTERM, the window closed a
// second time): the page on screen goes to a new file beside the title file, never over one.
#pragma once
#include <signal.h>

#include <string>

namespace hosts {

// The signals that end the editor from outside, after it has kept what is unsaved: a hang-up,
// SIGTERM, and SIGINT and SIGQUIT sent by another program.
constexpr int EndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

struct Recovery {
    bool failed = false;  // there were changes and they could not be written
    std::string message;  // for stderr once the screen is given back; empty: nothing was unsaved
};

// Call at an idle point of the editor, with the emulated PC still running.
Recovery saveUnsavedPage();

}  // namespace hosts
