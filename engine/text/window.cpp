// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/text/window.h"

namespace vell::engine {

void ShowCursorLine(Engine&) {}
void RequestRedraw(Engine&) {}
void UpdateWindow(Engine&) {}
void FinishRedraw(Engine&) {}
void DrawRow(Engine&, uint8_t, uint16_t) {}
void DrawRowAt(Engine&, uint8_t) {}
void ClearRow(Engine&) {}
void ScrollTextUp(Engine&) {}
void AdjustColumn(Engine&, uint16_t) {}
void AdjustWindow(Engine&) {}
void PlaceCursor(Engine&) {}
void OpenMessageRow(Engine&) {}
void FinishAndOpenMessageRow(Engine&) {}
void DrawCursorRowFrom(Engine&, uint16_t, uint8_t) {}

}  // namespace vell::engine
