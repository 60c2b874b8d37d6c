// The keys the terminal's input decoder knows by name (cursor, editing and
// function keys), for the decoder's own files; the rest of the program
// sees only the key words they give.
#pragma once

#include <cstdint>

#include "host/terminal_input.h"

namespace vell::platform {

enum class TerminalInput::Named : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Enter, Tab, Backspace, Esc,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

}  // namespace vell::platform
