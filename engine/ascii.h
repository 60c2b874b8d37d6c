// The control bytes that the text, the line buffer and the keys are made of.
#pragma once

#include <cstdint>

#include "platform/ascii.h"

namespace vell::engine {

// The program's one case helper, for the engine's own use unqualified.
using platform::ascii::UpperCase;

}  // namespace vell::engine

namespace vell::engine::ascii {

constexpr uint8_t kNul = 0x00;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSpace = 0x20;

}  // namespace vell::engine::ascii
