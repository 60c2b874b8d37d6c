// Copying, moving and deleting the marked block inside the text, and the
// cursor-offset step that the block-file commands share with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/engine.h"

namespace vell::engine {

// Stores the cursor line up to the cursor column (blanks up to a cursor
// beyond the content become text) and sets `insertPos` to the cursor's
// WorkArea offset.
void StoreToCursor(Engine& e);

// Inserts a paste at the cursor as text, whatever the modes: each CR, LF
// or CR LF of `text` a line end (CR LF) with no indentation, tabs and the other bytes as
// they are, none of them a command; the cursor ends after it. What does
// not fit (leaving the room a line break needs) is dropped after "ERROR:
// Out of space"; a character the file's encoding cannot take beeps.
void PasteText(Engine& e, std::string_view text);

// The test that copy and move share: with the block shown, stores the cursor
// line (StoreToCursor) and gives the block's length, or nothing when the
// block is hidden or not marked (end at or before begin), or the cursor
// lies strictly inside it. A cursor line loaded only in part refuses with a
// beep.
std::optional<uint16_t> CheckBlockTarget(Engine& e);

void CopyBlock(Engine& e);
void MoveBlock(Engine& e);
void DeleteBlock(Engine& e);

}  // namespace vell::engine
