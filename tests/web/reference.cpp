// What the web page should show and save for a session: the same steps played on the scripted
// host, each checkpoint's frame drawn by the display model with the VGA font for every blink
// and cursor phase, and the title file as the editor leaves it.
//   web_reference SESSION FOLDER NAME OUTPUT
// runs the editor on NAME in FOLDER and writes OUTPUT/CHECK-<blink><cursor>.argb (720 x 400
// pixels, 0xAARRGGBB little-endian) and OUTPUT/tones.txt (each tone's hertz and BIOS ticks);
// the saved file stays in FOLDER.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "text/vgafont.h"

namespace {

constexpr int Dots = 9;

struct NamedKeyName {
    const char* name;  // as the page's tests press it
    pc::NamedKey key;
};

constexpr NamedKeyName keyNames[] = {
    {"ArrowUp", pc::NamedKey::Up},     {"ArrowDown", pc::NamedKey::Down},
    {"ArrowLeft", pc::NamedKey::Left}, {"ArrowRight", pc::NamedKey::Right},
    {"Enter", pc::NamedKey::Enter},    {"Escape", pc::NamedKey::Esc},
    {"F3", pc::NamedKey::F3},          {"F4", pc::NamedKey::F4},
    {"F5", pc::NamedKey::F5},          {"F6", pc::NamedKey::F6},
    {"F7", pc::NamedKey::F7},          {"F8", pc::NamedKey::F8},
    {"F9", pc::NamedKey::F9},
};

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
        } else if (step == "press") {
            const NamedKeyName* found = nullptr;
            for (const NamedKeyName& entry : keyNames) {
                if (rest == entry.name) found = &entry;
            }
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
    return tones ? 0 : 1;
}
