/*
 * Asks the X server, over SDL's own connection, whether the root window carries a window manager's
 * check property.
 */
#include "hosts/window/windowmanager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace window {

// An EWMH window manager names its check window on the root window.
bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // True looks the atom up without creating it, so None means that no client has ever named it.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* value = nullptr;
    bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &value) == Success &&
                 count == 1;
    // Xlib may allocate the buffer even when the property holds no items.
    if (value) XFree(value);
    return named;
}

}  // namespace window
