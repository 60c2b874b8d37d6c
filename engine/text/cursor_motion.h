// The commands that move the cursor or the window without changing the text,
// MoveToOffset, MoveToLine and the word test IsDelimiter.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

void CharLeft(Engine& e);
void CharRight(Engine& e);
void WordLeft(Engine& e);
void WordRight(Engine& e);
void LineUp(Engine& e);
void LineDown(Engine& e);
void ScrollUp(Engine& e);
void ScrollDown(Engine& e);
void PageUp(Engine& e);
void PageDown(Engine& e);
void LineBegin(Engine& e);
void LineEnd(Engine& e);
void TopOfWindow(Engine& e);
void BottomOfWindow(Engine& e);
void TopOfText(Engine& e);
void EndOfText(Engine& e);
void PreviousPosition(Engine& e);

// p: a WorkArea offset; one before the text stands for the text start, one
// at or after its end for the final CR. Pre: inside a run (the text ends in
// the run's CR), checked in every build.
void MoveToOffset(Engine& e, WorkOffset p);
void MoveToLine(Engine& e, WorkOffset lineStart);
// The LineBuffer column just after the first n bytes of the cursor line
// (at most the last cursor column). Pre: the line is loaded.
Column ColumnAfter(Engine& e, uint16_t n);
bool IsDelimiter(Engine& e, uint8_t b);  // over `delimiterSet`

}  // namespace vell::engine
