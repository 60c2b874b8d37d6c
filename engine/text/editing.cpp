// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/text/editing.h"

namespace vell::engine {

void TypeChar(Engine&, uint8_t) {}
void NewLine(Engine&) {}
void InsertLine(Engine&) {}
void Tab(Engine&) {}
void DeleteChar(Engine&) {}
void DeleteCharLeft(Engine&) {}
void DeleteWord(Engine&) {}
void DeleteToLineEnd(Engine&) {}
void DeleteLine(Engine&) {}
void ToggleInsert(Engine&) {}
void ToggleIndent(Engine&) {}
void ToggleTabMode(Engine&) {}
void RestoreLine(Engine&) {}
void SplitLine(Engine&, uint8_t, uint8_t) {}
void JoinNextLine(Engine&) {}
void InsertLineBreak(Engine&, uint16_t) {}

}  // namespace vell::engine
