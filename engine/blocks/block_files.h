// Writing the block to a file (^K^W), reading a file into the text as the
// new block (^K^R), printing the block or the whole text (^K^P), and the
// thin DOS file wrappers they use.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

// A DOS call's outcome by the carry convention: when `failed` (the carry
// flag) is set, `value` is the DOS error code instead of the call's result.
struct DosResult {
  bool failed = false;
  uint16_t value = 0;
};

// Names are NUL-terminated; buffers are WorkArea offsets.
DosResult FileOpenRead(Engine& e, const char* name);  // result: a handle
// A new file that takes the place of an existing one only when it is
// complete (FileWriteClose), so that a failed write leaves the old file whole.
DosResult FileCreate(Engine& e, const char* name);
DosResult FileRead(Engine& e, uint16_t handle, WorkOffset buffer, uint16_t count);  // bytes read
// Writes, then closes the handle whatever the write gave; a new file that
// did not get at least count - 1 bytes is thrown away, not put in place.
// Result: the bytes written; a failed write, else a failed close, fails.
DosResult FileWriteClose(Engine& e, uint16_t handle, WorkOffset buffer, uint16_t count);
DosResult FileClose(Engine& e, uint16_t handle);
DosResult FileDelete(Engine& e, const char* name);
void PrintChar(Engine& e, uint8_t byte);  // to the printer handle; errors not detected
// Hands the print job over (commit of the printer handle); fails when it
// reached no printer.
DosResult PrintEnd(Engine& e);

void ReadBlock(Engine& e);
void WriteBlock(Engine& e);
void PrintBlock(Engine& e);

}  // namespace vell::engine
