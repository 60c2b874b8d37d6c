// Stepping through the caller's list of error positions (Alt-X next, Alt-E
// previous), each shown with its number and the caller's message for it.
// The list is a run of ErrorRecords behind `auxBlock`, in ascending order of
// position; `errorProc` turns an error number into a message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

constexpr uint8_t kErrorRecordTag = 1;  // a record; any other tag ends the list
constexpr uint8_t kErrorContinues = 1;  // the continuation mark a producer writes in every record
constexpr uint16_t kNoErrorList = 0xFFFF;  // `auxBlock` offset part: no list at all

#pragma pack(push, 1)
struct ErrorRecord {
  uint8_t tag;
  uint16_t position;  // text offset, counted from the text start
  uint16_t number;    // handed to errorProc
  uint8_t continuation;
};
#pragma pack(pop)
static_assert(sizeof(ErrorRecord) == 6);
static_assert(offsetof(ErrorRecord, position) == 1);
static_assert(offsetof(ErrorRecord, number) == 3);
static_assert(offsetof(ErrorRecord, continuation) == 5);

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
