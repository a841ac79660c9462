// What the web page should show and save for a session: the same steps played on the scripted
// host, each checkpoint's frame drawn by the display model with the VGA font for every blink
// and cursor phase, and the title file as the editor leaves it.
//   web_reference SESSION FOLDER NAME OUTPUT
// runs the editor on NAME in FOLDER and writes OUTPUT/CHECK-<blink><cursor>.argb (720 x 400
// pixels, 0xAARRGGBB little-endian), OUTPUT/tones.txt (each tone's hertz and BIOS ticks) and
// OUTPUT/clipboard.txt (what Ctrl+C copied last); the saved file stays in FOLDER.
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "hosts/typedtext.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "text/cp437.h"
#include "text/vgafont.h"

namespace {

constexpr int Dots = 9;

struct NamedKeyName {
    const char* name;  // as the page's tests press it
    pc::NamedKey key;
};

constexpr NamedKeyName keyNames[] = {
    {"ArrowUp", pc::NamedKey::Up},
    {"ArrowDown", pc::NamedKey::Down},
    {"ArrowLeft", pc::NamedKey::Left},
    {"ArrowRight", pc::NamedKey::Right},
    {"Enter", pc::NamedKey::Enter},
    {"Escape", pc::NamedKey::Esc},
    {"F3", pc::NamedKey::F3},
    {"F4", pc::NamedKey::F4},
    {"F5", pc::NamedKey::F5},
    {"F6", pc::NamedKey::F6},
    {"F7", pc::NamedKey::F7},
    {"F8", pc::NamedKey::F8},
    {"F1", pc::NamedKey::F1},
    {"F9", pc::NamedKey::F9},
    {"Backspace", pc::NamedKey::Backspace},
    {"Insert", pc::NamedKey::Ins},
    {"Delete", pc::NamedKey::Del},
    {"PageUp", pc::NamedKey::PgUp},
    {"PageDown", pc::NamedKey::PgDn},
};

// The page's row of on-screen keys, by their labels, as the keys they press.
constexpr struct {
    const char* label;
    const char* key;
} onScreenKeys[] = {
    {"Esc", "Escape"}, {"F3", "F3"}, {"F4", "F4"}, {"F5", "F5"},
    {"F6", "F6"},      {"F7", "F7"}, {"F8", "F8"}, {"Enter", "Enter"},
};

// A session's text with \uXXXX for the characters beyond ASCII, as the CP437 bytes a paste types.
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\u") == 0 && i + 6 <= text.size()) {
            auto ch = static_cast<char32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
            out += static_cast<char>(ch < 0x80 ? static_cast<int>(ch) : text::unicodeToCp437(ch));
            i += 5;
        } else {
            out += text[i];
        }
    }
    return out;
}

const NamedKeyName* namedKey(const std::string& name) {
    for (const NamedKeyName& entry : keyNames) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

// The keypad's keys by the digit they carry.
constexpr pc::NamedKey keypadKeys[10] = {
    pc::NamedKey::Ins,    pc::NamedKey::End,   pc::NamedKey::Down, pc::NamedKey::PgDn, pc::NamedKey::Left,
    pc::NamedKey::Center, pc::NamedKey::Right, pc::NamedKey::Home, pc::NamedKey::Up,   pc::NamedKey::PgUp,
};

bool writePictures(const pc::Frame& frame, const pc::VgaFont& font, const std::string& stem) {
    std::vector<uint32_t> pixels(static_cast<size_t>(pc::pixelWidth(Dots)) * pc::PixelHeight);
    for (int blinkOn = 0; blinkOn < 2; ++blinkOn) {
        for (int cursorOn = 0; cursorOn < 2; ++cursorOn) {
            pc::renderFrame(frame, font, Dots, {blinkOn != 0, cursorOn != 0}, pixels.data(),
                            pc::pixelWidth(Dots));
            std::string path = stem + "-" + std::to_string(blinkOn) + std::to_string(cursorOn) + ".argb";
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(pixels.data()),
                      static_cast<std::streamsize>(pixels.size() * 4));
            if (!out) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: web_reference SESSION FOLDER NAME OUTPUT\n");
        return 2;
    }
    std::ifstream session(argv[1]);
    if (!session) {
        perror(argv[1]);
        return 2;
    }
    pc::VgaFont font;
    std::string error;
    if (!text::loadVgaFont(text::vgaFontPath(Dots), &font, &error)) {
        fprintf(stderr, "web_reference: %s\n", error.c_str());
        return 1;
    }
    scripted::Options options;
    options.directory = argv[2];
    scripted::ScriptedHost host(options);
    host.start({argv[3]});
    bool numLock = false;
    enum class Finger { None, Pending, Left, Right } finger = Finger::None;
    std::string line;
    for (int number = 1; std::getline(session, line); ++number) {
        std::istringstream words(line);
        std::string step;
        if (!(words >> step) || step[0] == '#') continue;
        std::string rest;
        std::getline(words >> std::ws, rest);
        int a = 0, b = 0;
        std::istringstream(rest) >> a >> b;
        if (step == "type") {
            host.text(rest);
        } else if (step == "ctrl") {  // Ctrl and a letter key
            pc::Modifiers ctrl;
            ctrl.ctrl = true;
            host.key(pc::modifiedAsciiCode(static_cast<uint8_t>(rest[0]), ctrl));
        } else if (step == "soft-type") {  // an on-screen keyboard's text: keys without Shift
            for (unsigned char ch : rest) host.key(hosts::textKeyCode(ch));
        } else if (step == "paste") {
            host.paste(unescaped(rest));
        } else if (step == "layout-key") {  // a key of another layout: the character's code point in hex
            uint16_t code = hosts::textKeyCode(static_cast<char32_t>(std::stoul(rest, nullptr, 16)));
            if (code != 0) host.key(code);  // the page rings its bell for a glyph CP437 lacks
        } else if (step == "tap") {
            host.moveTo(a, b);
            host.press(pc::ButtonLeft);
            host.release(pc::ButtonLeft);
        } else if (step == "finger-down") {
            host.moveTo(a, b);
            finger = Finger::Pending;
        } else if (step == "long-press") {  // the finger stays: the right button
            host.press(pc::ButtonRight);
            finger = Finger::Right;
        } else if (step == "finger-move") {  // the first move that leaves the place presses the left button
            if (finger == Finger::Pending) host.press(pc::ButtonLeft);
            if (finger == Finger::Pending) finger = Finger::Left;
            // The page's one move of several cells reaches the program as the machine hands a
            // host's motion out: a reading a cell.
            for (int i = 0; i < std::abs(a); ++i)
                host.moveBy(a > 0 ? pc::MickeysPerCellAcross : -pc::MickeysPerCellAcross, 0);
            for (int i = 0; i < std::abs(b); ++i)
                host.moveBy(0, b > 0 ? pc::MickeysPerCellDown : -pc::MickeysPerCellDown);
        } else if (step == "finger-up") {
            if (finger == Finger::Pending) host.press(pc::ButtonLeft);
            host.release(finger == Finger::Right ? pc::ButtonRight : pc::ButtonLeft);
            finger = Finger::None;
        } else if (step == "two-finger-tap") {
            host.moveTo(a, b);
            host.press(pc::ButtonRight);
            host.release(pc::ButtonRight);
        } else if (step == "press" || step == "onscreen") {
            std::string name = rest;
            for (const auto& entry : onScreenKeys) {
                if (step == "onscreen" && rest == entry.label) name = entry.key;
            }
            if (step == "onscreen" && rest.size() == 1) {  // a letter key
                host.text(std::string(1, static_cast<char>(rest[0] | 0x20)));
                host.run();
                continue;
            }
            const NamedKeyName* found = namedKey(name);
            if (!found) {
                fprintf(stderr, "%s:%d: no key %s\n", argv[1], number, rest.c_str());
                return 2;
            }
            host.key(pc::namedKeyCode(found->key, {}));
        } else if (step == "hold" || step == "let-go") {
            scripted::Side side = rest == "ShiftRight" ? scripted::Side::Right : scripted::Side::Left;
            if (step == "hold")
                host.shiftDown(side);
            else
                host.shiftUp(side);
        } else if (step == "point") {
            host.moveTo(a, b);
        } else if (step == "move") {  // by whole cells, as the page reports them
            host.moveBy(a * pc::MickeysPerCellAcross, b * pc::MickeysPerCellDown);
        } else if (step == "num-lock") {  // the system's Num Lock, on or off, as the next key tells it
            numLock = a != 0;
            host.setFlags(FlagNumLock, numLock ? FlagNumLock : 0);
        } else if (step == "keypad") {  // a keypad key by its digit; the BIOS reports nothing for some
            uint16_t code = pc::namedKeyCode(keypadKeys[a], {false, false, false, numLock});
            if (code != 0) host.key(code);
        } else if (step == "alt-code") {  // Alt held while the code is typed on the keypad
            host.altDown();
            host.altUp();
            host.key(static_cast<uint16_t>(a));
        } else if (step == "button-down" || step == "button-up") {
            if (step == "button-down")
                host.press(pc::ButtonLeft);
            else
                host.release(pc::ButtonLeft);
        } else if (step == "check") {
            host.run();
            if (!writePictures(host.machine().frame(), font, std::string(argv[4]) + "/" + rest)) {
                fprintf(stderr, "web_reference: cannot write into %s\n", argv[4]);
                return 1;
            }
        } else {
            fprintf(stderr, "%s:%d: no step %s\n", argv[1], number, step.c_str());
            return 2;
        }
        host.run();  // the page waits for the editor to be idle after every step too
    }
    std::ofstream tones(std::string(argv[4]) + "/tones.txt");
    for (const scripted::Tone& tone : host.tones()) tones << tone.hertz << ' ' << tone.ticks() << '\n';
    std::ofstream clipboard(std::string(argv[4]) + "/clipboard.txt", std::ios::binary);
    clipboard << host.clipboard();
    return tones && clipboard ? 0 : 1;
}
