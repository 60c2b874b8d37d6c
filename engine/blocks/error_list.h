// Stepping through the caller's list of error positions (Alt-X next, Alt-E
// previous), each shown with its number and the caller's message for it.
// The list is a run of ErrorRecords behind `auxBlock`, in ascending order of
// position; `errorProc` turns an error number into a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

// errorProc's result, a far pointer to the message: offset in the low word,
// segment in the high word.
constexpr uint32_t ErrorTextResult(FarPtr text) { return uint32_t{text.segment} << 16 | text.offset; }
constexpr FarPtr ErrorTextAddress(uint32_t result) {
  return FarPtr{static_cast<uint16_t>(result & 0xFFFF), static_cast<uint16_t>(result >> 16)};
}

void PreviousError(Engine& e);
void NextError(Engine& e);
// Puts the cursor on the record's position and shows "Error ", its number and
// its message on the status row until the next key.
void ShowError(Engine& e, const ErrorRecord& record);

}  // namespace vell::engine
