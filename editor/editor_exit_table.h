// The viewer program's exit table and the exit codes it gives an edit run.
// The application hands the table to EditorInit; the key installer keeps the
// keys it installs clear of it.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace vell::editor {

// Exit codes of an edit run as the exit table gives them (-1: EndEdit).
constexpr int16_t kExitSave = -1;      // ^K^D
constexpr int16_t kExitAbandon = 0;    // ^K^Q
constexpr int16_t kExitResize = 1;     // F10
constexpr int16_t kExitRedraw = 2;     // ^K^S

// `appExitCommands`: ^K^Q, F10, ^K^S, then the terminating zero length.
inline constexpr uint8_t kAppExitCommands[10] = {
    2, platform::keys::ControlCode('K'), platform::keys::ControlCode('Q'),
    2, 0x00,                             platform::keys::scan::kF10,
    2, platform::keys::ControlCode('K'), platform::keys::ControlCode('S'),
    0};

}  // namespace vell::editor
