// A second connection to the X server for the end-to-end test: focus, XTEST keys, screenshots.
// Kept apart because Xlib's macros clash with the editor's and GoogleTest's names.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct SDL_Window;

namespace windowtest {

enum class XKey { LeftShift, RightShift, Up, Down, F11 };

class XSession {
public:
    explicit XSession(const char* display = nullptr);  // nullptr: the display of $DISPLAY
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    bool open() const { return display_ != nullptr; }
    // The X window under an SDL window, 0 when it has none.
    static unsigned long windowOf(SDL_Window* window);
    // A top-level window's name (its title), and the first window with a name, 0 when none.
    std::string nameOf(unsigned long window);
    unsigned long namedWindow();
    void focus(unsigned long window);
    // A key going down or up, as the keyboard's X keycode.
    void key(XKey key, bool down);
    // The pointer to a point of the window in one motion, and a button (1 left, 3 right).
    void pointerTo(unsigned long window, int x, int y);
    void button(int number, bool down);
    // Types the character of the X layout's keysym `keysym` as a user would: its key with Shift,
    // AltGr or both as its level needs; false when no key of the layout has it.
    bool typeKeysym(unsigned long keysym);
    bool layoutHas(unsigned long keysym);
    // The window's size as the X server has it.
    void windowSize(unsigned long window, int* width, int* height);
    void flush();
    // What the X server shows of the window, as 0xAARRGGBB; empty when it cannot be read.
    std::vector<uint32_t> screenshot(unsigned long window, int width, int height);

private:
    void* display_;
};

}  // namespace windowtest
