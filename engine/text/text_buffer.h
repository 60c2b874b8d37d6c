// The one way the text's length changes: TextInsert opens a gap, TextDelete
// closes one, and both keep the end of the text, the LF sentinel and every
// stored position (the twelve engine positions and the error list) in step.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

// Free bytes below which every insertion warns.
constexpr int32_t kLowSpace = 500;

// Offsets are WorkArea offsets. The Pre: conditions are checked in every
// build (ContractViolation).
// Pre: kTextStart <= p <= TextEnd() <= textLimit + 1.
void TextInsert(Engine& e, WorkOffset p, uint16_t n);
// Pre: kTextStart <= p and p + n <= TextEnd().
void TextDelete(Engine& e, WorkOffset p, uint16_t n);
// Refuses ("ERROR: Out of space", abandons the command) or warns (fewer
// than 500 bytes left) for an insertion that would end the text at `end`.
void CheckSpace(Engine& e, uint32_t end);
// Pre: kTextStart <= p <= TextEnd() (the end after the change), |d| < 64 KiB.
void FixPositions(Engine& e, WorkOffset p, int32_t d);

}  // namespace vell::engine
