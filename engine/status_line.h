// The status row (window row 0): line, column, modes and file name between
// commands, and the prompt input that every question uses.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

void UpdateStatusLine(Engine& e);
void InvalidateStatusLine(Engine& e);
void WriteStatusNumber(Engine& e, uint16_t value, uint8_t width);
void StatusText(Engine& e, uint8_t column, const char* text);
void PromptText(Engine& e, const char* text);
void MessageText(Engine& e, const char* text);
// Prompt input into a PromptBuffer (capacity byte, length byte, characters,
// NUL) after a question written with PromptText. The previous answer is
// offered: as the first key, Enter accepts it, a character replaces it and
// Right starts again from its first character; any other first key edits
// it. Its characters stay recallable while editing.
void ReadAnswer(Engine& e, uint8_t* buffer);
// ^U abandons the current command with "*** INTERRUPTED"; other keys do nothing.
void CheckAbort(Engine& e, uint8_t key);

}  // namespace vell::engine
