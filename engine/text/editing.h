// The commands that change the text from the keyboard: typing, new line with
// auto-indent, tab alignment, the deletions, the mode toggles and restoring
// the cursor line; and the line split/join primitives.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

void TypeChar(Engine& e, uint8_t c);
void NewLine(Engine& e);
void InsertLine(Engine& e);
void Tab(Engine& e);
void DeleteChar(Engine& e);
void DeleteCharLeft(Engine& e);
void DeleteWord(Engine& e);
void DeleteToLineEnd(Engine& e);
void DeleteLine(Engine& e);
void ToggleInsert(Engine& e);
void ToggleIndent(Engine& e);
void ToggleTabMode(Engine& e);
void RestoreLine(Engine& e);

void SplitLine(Engine& e, uint8_t row, uint8_t column);
void JoinNextLine(Engine& e);
void InsertLineBreak(Engine& e, WorkOffset p);  // CR LF at p

}  // namespace vell::engine
