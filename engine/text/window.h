// The edit window: text rows drawn from the text and the cursor row from the
// LineBuffer, block highlighting, the incremental redraw pass between
// keystrokes, vertical adjustment with hardware scrolling, horizontal
// scrolling, cursor placement and opening the status row for a message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/engine.h"

namespace vell::engine {

void ShowCursorLine(Engine& e);
void RequestRedraw(Engine& e);
void UpdateWindow(Engine& e);
void FinishRedraw(Engine& e);
// p: a line start or the text end. Pre: kTextStart <= p (checked).
void DrawRow(Engine& e, uint8_t row, WorkOffset p);
void DrawRowAt(Engine& e, uint8_t row);
void ClearRow(Engine& e);
void ScrollTextUp(Engine& e);
void AdjustColumn(Engine& e, Column index);
void AdjustWindow(Engine& e);
void PlaceCursor(Engine& e);
void OpenMessageRow(Engine& e);
void FinishAndOpenMessageRow(Engine& e);

// A piece of a message: text as written, or a file name shown upper-cased.
struct MessagePart {
  MessagePart(const char* chars) : text(chars) {}
  MessagePart(std::string_view part, bool upper = false) : text(part), upperCase(upper) {}
  std::string_view text;
  bool upperCase = false;
};
inline MessagePart FileNamePart(std::string_view name) { return {name, true}; }

// Finishes the redraw, shows the parts on the status row in the message
// attribute, then ". Press <ESC>", and waits for ESC:
//   ShowMessageAndWait(e, {"File ", FileNamePart(path), " not found"});
// The message shows also while a command has screen output switched off;
// the switch is as before afterwards. A message too long for a narrow
// window's status row runs onto the text rows; the window is then drawn
// again.
void ShowMessageAndWait(Engine& e, std::initializer_list<MessagePart> parts);

// Asks for the window to be drawn again, its cursor row too (the redraw pass
// leaves that row to the LineBuffer): after a message or prompt may have
// written onto the text rows. Nothing while screen output is off.
void RedrawWindow(Engine& e);
// RedrawWindow when a message or prompt has run from the status row onto
// the first text row (the cursor is no longer on the status row).
void RedrawIfRowOverflowed(Engine& e);

// Draws the cursor row from the LineBuffer starting at LineBuffer column
// `fromColumn`, placed at window column `windowColumn` (RetabLine's partial
// redraw; ShowCursorLine draws the whole row).
void DrawCursorRowFrom(Engine& e, Column fromColumn, uint8_t windowColumn);

}  // namespace vell::engine
