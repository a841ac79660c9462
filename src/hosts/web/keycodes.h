// The browser's names of the keys' places (KeyboardEvent.code) as the PC keyboard's keys.
#pragma once
#include "hosts/pckeyboard.h"

namespace web {

// Key::None for a name the PC keyboard has no key for.
hosts::Key keyOfCode(const char* code);

}  // namespace web
