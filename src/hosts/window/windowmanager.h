// What the window host asks of the X server itself, where SDL has no call for it. Kept apart
// because Xlib's macros clash with other names.
#pragma once
#include <SDL.h>

namespace window {

// Whether a window manager runs that can take the window to full screen: SDL asks one for it,
// and without one nothing changes on the X server. True on other video drivers.
bool windowManagerRuns(SDL_Window* window);

}  // namespace window
