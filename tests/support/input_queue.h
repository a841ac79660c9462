// What a host handed the emulated PC, read back: the key codes, and the flag byte the changes
// make.
#pragma once
#include <stdint.h>

#include <vector>

#include "pc/host.h"

inline std::vector<uint16_t> keyCodes(const pc::InputQueue& queue) {
    std::vector<uint16_t> codes;
    for (const pc::InputEvent& event : queue) {
        if (event.kind == pc::InputEvent::Key) codes.push_back(event.code);
    }
    return codes;
}

struct FlagByte {
    uint8_t value = 0;
    void apply(const pc::InputQueue& queue) {
        for (const pc::InputEvent& event : queue) {
            if (event.kind == pc::InputEvent::Flags)
                value = static_cast<uint8_t>((value & ~event.mask) | (event.value & event.mask));
            if (event.kind == pc::InputEvent::ToggleFlags) value ^= event.mask;
        }
    }
};
