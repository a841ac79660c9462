// The window host as a module that tpedit loads only for --window, so that a run in the
// terminal never maps SDL2, FreeType and the many libraries they bring.
#include "hosts/window/window_host.h"

extern "C" __attribute__((visibility("default"))) int tpeditRunWindow(const hosts::FrontEndOptions* options) {
    return window::runEditorInWindow(*options);
}
