// Key scripts that both the scripted host and the DOS program under DOSBox play: the same
// steps (key codes, flag-byte changes, mouse readings, screen marks) reach both, in the same
// order. A mouse step is an action on DOSBox's mouse; the reading the driver gives after it is
// what both sides are handed.
#pragma once
#include <stdint.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace keyscript {

// What the runner does to DOSBox's mouse before the reading is taken.
struct MouseAction {
    enum Kind : uint8_t { MoveTo, MoveBy, Press, Release };
    Kind kind = MoveTo;
    int x = 0, y = 0;     // MoveTo: a cell's column and row; MoveBy: window pixels (mickeys)
    uint8_t buttons = 0;  // Press, Release: pc::ButtonBit mask
    bool operator==(const MouseAction&) const = default;
};

struct Step {
    enum Kind : uint8_t { Key, Flags, Mark, Mouse };
    Kind kind;
    uint16_t code = 0;  // Key
    uint8_t mask = 0;   // Flags: byte := (byte & ~mask) | (value & mask)
    uint8_t value = 0;
    MouseAction mouse{};  // Mouse
    bool operator==(const Step&) const = default;
};

struct Script {
    std::vector<std::string> arguments;                      // the editor's command line
    std::string file = "DEMO.NFO";                           // the sample copied into the run's folder
    bool saves = false;                                      // the run must leave the file changed
    bool monochrome = false;                                 // on a monochrome adapter (text mode 7)
    std::vector<std::pair<std::string, size_t>> extraFiles;  // named, with the sample's first bytes
    std::vector<Step> steps;
    int count(Step::Kind kind) const {
        int count = 0;
        for (const Step& step : steps) count += step.kind == kind;
        return count;
    }
    int marks() const { return count(Step::Mark); }
    int readings() const { return count(Step::Mouse); }
};

namespace detail {

inline const std::pair<const char*, uint16_t> keyNames[] = {
    {"Esc", KeyEsc},
    {"Backspace", KeyBackspace},
    {"CtrlP", KeyCtrlP},
    {"Enter", KeyEnter},
    {"CtrlX", KeyCtrlX},
    {"CtrlC", KeyCtrlC},
    {"CtrlB", KeyCtrlB},
    {"Space", KeySpace},
    {"F1", KeyF1},
    {"F3", KeyF3},
    {"F4", KeyF4},
    {"F5", KeyF5},
    {"F6", KeyF6},
    {"F7", KeyF7},
    {"F8", KeyF8},
    {"F9", KeyF9},
    {"ShiftF9", KeyShiftF9},
    {"Home", KeyHome},
    {"PadHome", KeyPadHome},
    {"Up", KeyUp},
    {"PadUp", KeyPadUp},
    {"PgUp", KeyPgUp},
    {"GreyMinus", KeyGreyMinus},
    {"Left", KeyLeft},
    {"PadLeft", KeyPadLeft},
    {"Right", KeyRight},
    {"PadRight", KeyPadRight},
    {"GreyPlus", KeyGreyPlus},
    {"End", KeyEnd},
    {"PadEnd", KeyPadEnd},
    {"Down", KeyDown},
    {"PadDown", KeyPadDown},
    {"PgDn", KeyPgDn},
    {"Ins", KeyIns},
    {"Del", KeyDel},
    {"CtrlLeft", KeyCtrlLeft},
    {"CtrlRight", KeyCtrlRight},
};

inline bool keyCode(const std::string& name, uint16_t* code) {
    for (const auto& [keyName, keyCode] : keyNames) {
        if (name == keyName) {
            *code = keyCode;
            return true;
        }
    }
    if (name.size() != 6 || name.compare(0, 2, "0x") != 0) return false;
    char* end = nullptr;
    *code = static_cast<uint16_t>(strtoul(name.c_str() + 2, &end, 16));
    return *end == '\0';
}

inline Step flags(uint8_t mask, bool down) {
    return {Step::Flags, 0, mask, static_cast<uint8_t>(down ? 0xFF : 0)};
}

// As the scripted host types text: a character no key types comes as its code alone.
inline void typeText(const std::string& text, std::vector<Step>& steps) {
    for (unsigned char ch : text) {
        pc::KeyStroke stroke;
        if (!pc::asciiKeyStroke(ch, &stroke)) {
            steps.push_back({Step::Key, ch});
            continue;
        }
        if (stroke.shift) steps.push_back(flags(FlagLeftShift, true));
        steps.push_back({Step::Key, stroke.code});
        if (stroke.shift) steps.push_back(flags(FlagLeftShift, false));
    }
}

inline bool modifier(std::istringstream& words, uint8_t mask, std::vector<Step>& steps) {
    std::string how;
    words >> how;
    if (how != "down" && how != "up") return false;
    steps.push_back(flags(mask, how == "down"));
    return true;
}

inline Step mouse(MouseAction::Kind kind, int x, int y, uint8_t buttons = 0) {
    Step step{Step::Mouse};
    step.mouse = {kind, x, y, buttons};
    return step;
}

// Buttons by name (left, right, middle), pressed or released together.
inline bool buttons(std::istringstream& words, MouseAction::Kind kind, std::vector<Step>& steps) {
    uint8_t mask = 0;
    std::string name;
    while (words >> name) {
        if (name == "left") {
            mask |= pc::ButtonLeft;
        } else if (name == "right") {
            mask |= pc::ButtonRight;
        } else if (name == "middle") {
            mask |= pc::ButtonMiddle;
        } else {
            return false;
        }
    }
    if (mask == 0) return false;
    steps.push_back(mouse(kind, 0, 0, mask));
    return true;
}

// Cells as column and row pairs, one move each; at least one.
inline bool moves(std::istringstream& words, std::vector<Step>& steps) {
    int column, row, count = 0;
    while (words >> column) {
        if (!(words >> row) || column < 0 || column >= pc::ScreenColumns || row < 0 || row >= pc::ScreenRows)
            return false;
        steps.push_back(mouse(MouseAction::MoveTo, column, row));
        ++count;
    }
    return count > 0 && words.eof();
}

}  // namespace detail

// Reads a script; on a line it cannot read, returns false with the line in `error`.
//   args WORD...                 the command line       file NAME   the sample file
//   text CHARACTERS              typed on a US keyboard (Shift held for shifted characters)
//   key NAME|0xCODE...           keys by the names of input.h without "Key", or as codes
//   shift left|right down|up     ctrl down|up     alt down|up
//   mark                         compare the screens here
//   saves                        the file must have changed at the end
//   monochrome                   the PC has a monochrome adapter
//   extra NAME BYTES             one more file in the folder: the sample's first BYTES bytes
//   move COLUMN ROW...           the pointer to each cell in turn, one reading each
//   nudge DX DY                  the pointer by DX, DY window pixels (one mickey each), one reading
//   press BUTTON...              left, right, middle: pressed together, one reading
//   release BUTTON...            released together, one reading
//   drag BUTTON COLUMN ROW...    press, move to each cell, release
// Each reading reaches the program on its own, once it has dealt with the one before.
inline bool parse(const std::string& text, Script* script, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string command, word;
        words >> command;
        bool good = true;
        if (command.empty() || command[0] == '#') {
            continue;
        } else if (command == "args") {
            while (words >> word) script->arguments.push_back(word);
        } else if (command == "file") {
            good = static_cast<bool>(words >> script->file);
        } else if (command == "text") {
            size_t start = line.find("text") + 5;
            detail::typeText(start < line.size() ? line.substr(start) : "", script->steps);
        } else if (command == "key") {
            uint16_t code;
            while (good && words >> word) {
                good = detail::keyCode(word, &code);
                if (good) script->steps.push_back({Step::Key, code});
            }
        } else if (command == "shift") {
            words >> word;
            good = (word == "left" || word == "right") &&
                   detail::modifier(words, word == "left" ? FlagLeftShift : FlagRightShift, script->steps);
        } else if (command == "ctrl") {
            good = detail::modifier(words, FlagCtrl, script->steps);
        } else if (command == "alt") {
            good = detail::modifier(words, FlagAlt, script->steps);
        } else if (command == "mark") {
            script->steps.push_back({Step::Mark});
        } else if (command == "saves") {
            script->saves = true;
        } else if (command == "extra") {
            size_t bytes = 0;
            good = static_cast<bool>(words >> word >> bytes);
            if (good) script->extraFiles.emplace_back(word, bytes);
        } else if (command == "monochrome") {
            script->monochrome = true;
        } else if (command == "move") {
            good = detail::moves(words, script->steps);
        } else if (command == "nudge") {
            int dx, dy;
            good = static_cast<bool>(words >> dx >> dy);
            if (good) script->steps.push_back(detail::mouse(MouseAction::MoveBy, dx, dy));
        } else if (command == "press" || command == "release") {
            good = detail::buttons(words, command == "press" ? MouseAction::Press : MouseAction::Release,
                                   script->steps);
        } else if (command == "drag") {
            std::string button;
            words >> button;
            std::istringstream buttonWord(button);
            good = detail::buttons(buttonWord, MouseAction::Press, script->steps) &&
                   detail::moves(words, script->steps);
            if (good) {
                std::istringstream again(button);
                detail::buttons(again, MouseAction::Release, script->steps);
            }
        } else {
            good = false;
        }
        if (!good) {
            *error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

// The feeder's file: the number of marks and of mouse readings, then the steps as words (FF00h
// a mark, FE00h and mask:value a flag change, FD00h a mouse reading, anything else a key code).
inline std::vector<uint8_t> feederBytes(const Script& script) {
    std::vector<uint16_t> words = {static_cast<uint16_t>(script.marks()),
                                   static_cast<uint16_t>(script.readings())};
    for (const Step& step : script.steps) {
        switch (step.kind) {
            case Step::Key: words.push_back(step.code); break;
            case Step::Mark: words.push_back(0xFF00); break;
            case Step::Mouse: words.push_back(0xFD00); break;
            case Step::Flags:
                words.push_back(0xFE00);
                words.push_back(static_cast<uint16_t>(step.mask << 8 | step.value));
                break;
        }
    }
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

}  // namespace keyscript
