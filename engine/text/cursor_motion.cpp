// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/text/cursor_motion.h"

namespace vell::engine {

void CharLeft(Engine&) {}
void CharRight(Engine&) {}
void WordLeft(Engine&) {}
void WordRight(Engine&) {}
void LineUp(Engine&) {}
void LineDown(Engine&) {}
void ScrollUp(Engine&) {}
void ScrollDown(Engine&) {}
void PageUp(Engine&) {}
void PageDown(Engine&) {}
void LineBegin(Engine&) {}
void LineEnd(Engine&) {}
void TopOfWindow(Engine&) {}
void BottomOfWindow(Engine&) {}
void TopOfText(Engine&) {}
void EndOfText(Engine&) {}
void PreviousPosition(Engine&) {}
void MoveToOffset(Engine&, uint16_t) {}
void MoveToLine(Engine&, uint16_t) {}
bool IsDelimiter(Engine&, uint8_t) { return {}; }

}  // namespace vell::engine
