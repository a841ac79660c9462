// Xlib and XTEST for the end-to-end test.
#include "xsession.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace windowtest {

namespace {

// A focus request on a window not yet mapped fails; the test asks again.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The class holds its connection as void*, which keeps Xlib's types out of the header; each Xlib
// call gets the real type back through here.
Display* x(void* display) { return static_cast<Display*>(display); }

}  // namespace

// The error handler belongs to the process, not to this connection, so it also replaces the one
// used for SDL's own. A display that cannot be opened leaves display_ null, which open() reports.
XSession::XSession(const char* display) : display_(XOpenDisplay(display)) { XSetErrorHandler(ignoreErrors); }

XSession::~XSession() {
    if (display_) XCloseDisplay(x(display_));
}

unsigned long XSession::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling in the structure, and the call fails if it is not
    // set.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

void XSession::focus(unsigned long window) {
    XSetInputFocus(x(display_), window, RevertToParent, CurrentTime);
    flush();
}

void XSession::key(XKey key, bool down) {
    // Indexed by the value of XKey, so the order must match the enum: XKey::Up is 2 and picks
    // XK_Up.
    static const KeySym symbols[] = {XK_Shift_L, XK_Shift_R, XK_Up, XK_Down, XK_F11};
    // The request may wait in Xlib's buffer; flush() sends it on its way.
    XTestFakeKeyEvent(x(display_), XKeysymToKeycode(x(display_), symbols[static_cast<int>(key)]), down, 0);
}

void XSession::pointerTo(unsigned long window, int toX, int toY) {
    // XTEST moves the pointer in root window coordinates, so the point is translated first. Screen
    // -1 means the one the pointer is on.
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(x(display_), window, DefaultRootWindow(x(display_)), toX, toY, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(x(display_), -1, rootX, rootY, 0);
}

void XSession::button(int number, bool down) {
    XTestFakeButtonEvent(x(display_), static_cast<unsigned>(number), down, 0);
}

bool XSession::typeKeysym(unsigned long keysym) {
    Display* display = x(display_);
    KeyCode key = XKeysymToKeycode(display, keysym);
    // The level's bits say which modifiers are needed: 0 none, 1 Shift, 2 AltGr, 3 both.
    int level = 0;
    while (level < 4 && XkbKeycodeToKeysym(display, key, 0, level) != keysym) ++level;
    if (key == 0 || level == 4) return false;
    // AltGr where a German keyboard has it, the right Alt key.
    KeyCode shift = XKeysymToKeycode(display, XK_Shift_L), altGr = 108;
    if (XkbKeycodeToKeysym(display, altGr, 0, 0) != XK_ISO_Level3_Shift)
        altGr = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    // Modifiers go down before the key and come up after it, in reverse order, so that the key is
    // read at its level and nothing stays held.
    if (level & 1) XTestFakeKeyEvent(display, shift, True, 0);
    if (level & 2) XTestFakeKeyEvent(display, altGr, True, 0);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    if (level & 2) XTestFakeKeyEvent(display, altGr, False, 0);
    if (level & 1) XTestFakeKeyEvent(display, shift, False, 0);
    flush();
    return true;
}

// True for a keysym on any keycode, whereas typeKeysym also needs it within the first four levels
// of the first group.
bool XSession::layoutHas(unsigned long keysym) { return XKeysymToKeycode(x(display_), keysym) != 0; }

void XSession::windowSize(unsigned long window, int* width, int* height) {
    // Zeroed so that a failed request gives 0 x 0 rather than stray values.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x(display_), window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

void XSession::flush() { XFlush(x(display_)); }

std::string XSession::nameOf(unsigned long window) {
    char* name = nullptr;
    std::string text;
    // Xlib allocates the name, so it is copied before being freed.
    if (XFetchName(x(display_), window, &name) && name) text = name;
    if (name) XFree(name);
    return text;
}

unsigned long XSession::namedWindow() {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (!XQueryTree(x(display_), DefaultRootWindow(x(display_)), &root, &parent, &children, &count)) return 0;
    // Looks only at direct children of the root window and stops at the first with a name.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        if (!nameOf(children[i]).empty()) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

std::vector<uint32_t> XSession::screenshot(unsigned long window, int width, int height) {
    Display* display = x(display_);
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    // Reads the root window at the window's place, so anything covering the window is in the
    // picture too. An area reaching off the screen makes the request fail, which gives an empty
    // result.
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
