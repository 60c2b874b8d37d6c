// The cursor line's buffer: the line under the cursor copied with its tabs
// expanded (so that an index is a display column), edited there, and stored
// back into the text when a command needs the text or the cursor leaves the
// line. Also the line navigation that every cursor command uses.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine.h"

namespace vell::engine {

bool FetchLine(Engine& e);  // true: the caller should display the cursor row
void EnsureLine(Engine& e);
void StoreLine(Engine& e, uint16_t end);  // keeps columns 0..end-1
void StoreLineTrimmed(Engine& e);
int LastNonBlank(Engine& e);                           // -1 for a blank line
uint16_t LineIndexToOffset(Engine& e, uint16_t index); // WorkArea offset
uint16_t CursorTextOffset(Engine& e);                  // WorkArea offset
// One-byte gap at / removal of index i. LineInsertAt refuses (returns false,
// nothing changed) when the line's content already reaches column 247, so
// that no character is pushed out of the buffer.
bool LineInsertAt(Engine& e, uint16_t i);
void LineDeleteAt(Engine& e, uint16_t i);
void RetabLine(Engine& e);

// Line navigation over WorkArea offsets.
std::optional<uint16_t> NextLine(Engine& e, uint16_t p);
std::optional<uint16_t> PrevLine(Engine& e, uint16_t lineStart);
uint16_t LineStartOf(Engine& e, uint16_t p);

bool LineLoaded(const Engine& e);

}  // namespace vell::engine
