// The engine context and the three engine routines that the interface layer
// runs through its single entry path: initialisation, reset and the edit run.
// Also the run's start and end steps (BeginRun, FitWindow, EndRun).
#pragma once

#include <cstdint>

#include "engine/contract.h"
#include "engine/work_area.h"
#include "platform/machine.h"

namespace vell::engine {

// What every engine procedure works on: the WorkArea and the machine.
// Pre: `wa` lies in machine memory and has workSize + 1 bytes.
struct Engine {
  platform::Machine& machine;
  WorkArea& wa;

  // The bytes the engine may use: offsets 0 to workSize, the last one being
  // the extra byte that holds the LF sentinel of a text that fills the
  // TextBuffer. Every access to WorkArea bytes by offset is checked against
  // it, so that a stray offset ends the program instead of reaching the
  // memory after the WorkArea.
  uint32_t Size() const { return uint32_t{wa.control.workSize} + 1; }
  // `length` bytes from a WorkArea offset (the text lives at kTextStart
  // onwards). Pre: they lie within Size().
  uint8_t* Span(WorkOffset offset, uint32_t length) {
    const uint16_t at{offset};
    Require(length <= Size() && at <= Size() - length,
            "Engine::Span(offset, length): offset + length <= workSize + 1", {at, length, Size()});
    return reinterpret_cast<uint8_t*>(&wa) + at;
  }
  uint8_t& At(WorkOffset offset) { return *Span(offset, 1); }
  // Memory that a far pointer of the shared layout names.
  uint8_t* Far(FarPtr p, uint32_t length = 1) { return machine.memory.At(p, length); }

  // Text bounds as WorkArea offsets (valid inside an engine call).
  WorkOffset TextStart() const { return kTextStart; }
  WorkOffset TextEnd() const { return wa.control.textLength; }
  // Bytes the text can still grow by: its end (the sentinel's place) may
  // reach textLimit. Negative only for a run's text that fills the buffer,
  // whose sentinel stands on the extra byte.
  int32_t Room() const {
    return static_cast<int32_t>(Wide(wa.control.textLimit)) - static_cast<int32_t>(Wide(TextEnd()));
  }
  bool Modified() const { return (wa.control.statusFlags & SF_MODIFIED) != 0; }
  void SetModified() { wa.control.statusFlags |= SF_MODIFIED; }

  // Set when an error command has put the cursor on an error at the very
  // start of the text, and cleared once the cursor stands anywhere else:
  // from there Alt-X steps to the error after it, rather than showing the
  // same one again.
  bool onErrorShownAtStart = false;
};

// Thrown to abandon the command that is running; the edit loop continues at
// its top ("ERROR: Out of space", "*** INTERRUPTED").
struct AbandonCommand {};

// Thrown by EndRun once the run's end steps are done; EngineEdit returns the code.
struct RunEnded {
  int16_t code;
};

// The routines run through the interface layer's entry path.
uint16_t EngineInitialise(Engine& e);
uint16_t EngineReset(Engine& e);
uint16_t EngineEdit(Engine& e);  // the ExitCode as a 16-bit word

void ResetState(Engine& e);
void ResetPositions(Engine& e);
void BeginRun(Engine& e);
void FitWindow(Engine& e);
// Ends the run with `code` (-1 for the built-in exit command): finishes the
// screen, stores the line, removes the run's line end, writes ^Z, hands the
// cursor back, then throws RunEnded.
[[noreturn]] void EndRun(Engine& e, int16_t code);

}  // namespace vell::engine
