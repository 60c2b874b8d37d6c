// The edit window: text rows drawn from the text and the cursor row from the
// LineBuffer, block highlighting, the incremental redraw pass between
// keystrokes, vertical adjustment with hardware scrolling, horizontal
// scrolling, cursor placement and opening the status row for a message.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

void ShowCursorLine(Engine& e);
void RequestRedraw(Engine& e);
void UpdateWindow(Engine& e);
void FinishRedraw(Engine& e);
void DrawRow(Engine& e, uint8_t row, uint16_t p);  // p: a line start or the text end
void DrawRowAt(Engine& e, uint8_t row);
void ClearRow(Engine& e);
void ScrollTextUp(Engine& e);
void AdjustColumn(Engine& e, uint16_t index);
void AdjustWindow(Engine& e);
void PlaceCursor(Engine& e);
void OpenMessageRow(Engine& e);
void FinishAndOpenMessageRow(Engine& e);
// Draws the cursor row from the LineBuffer starting at LineBuffer column
// `fromColumn`, placed at window column `windowColumn` (RetabLine's partial
// redraw; ShowCursorLine draws the whole row).
void DrawCursorRowFrom(Engine& e, uint16_t fromColumn, uint8_t windowColumn);

}  // namespace vell::engine
