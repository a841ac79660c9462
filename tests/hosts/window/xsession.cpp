// Xlib and XTEST for the end-to-end test.
#include "xsession.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace windowtest {

namespace {

// A focus request on a window not yet mapped fails; the test asks again.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

Display* x(void* display) { return static_cast<Display*>(display); }

}  // namespace

XSession::XSession() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreErrors); }

XSession::~XSession() {
    if (display_) XCloseDisplay(x(display_));
}

unsigned long XSession::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

void XSession::focus(unsigned long window) {
    XSetInputFocus(x(display_), window, RevertToParent, CurrentTime);
    flush();
}

void XSession::key(XKey key, bool down) {
    static const KeySym symbols[] = {XK_Shift_L, XK_Shift_R, XK_Up, XK_Down};
    XTestFakeKeyEvent(x(display_), XKeysymToKeycode(x(display_), symbols[static_cast<int>(key)]), down, 0);
}

void XSession::pointerTo(unsigned long window, int toX, int toY) {
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(x(display_), window, DefaultRootWindow(x(display_)), toX, toY, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(x(display_), -1, rootX, rootY, 0);
}

void XSession::button(int number, bool down) {
    XTestFakeButtonEvent(x(display_), static_cast<unsigned>(number), down, 0);
}

void XSession::flush() { XFlush(x(display_)); }

std::vector<uint32_t> XSession::screenshot(unsigned long window, int width, int height) {
    Display* display = x(display_);
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), rootX, rootY, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int column = 0; column < width; ++column) {
            pixels[y * width + column] = 0xFF000000 | static_cast<uint32_t>(XGetPixel(image, column, y));
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace windowtest
