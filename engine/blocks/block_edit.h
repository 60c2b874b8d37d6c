// Copying, moving and deleting the marked block inside the text, and the
// cursor-offset step that the block-file commands share with them.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

// Stores the cursor line up to the cursor column (blanks up to a cursor
// beyond the content become text) and sets `insertPos` to the cursor's
// WorkArea offset.
void StoreToCursor(Engine& e);

void CopyBlock(Engine& e);
void MoveBlock(Engine& e);
void DeleteBlock(Engine& e);

}  // namespace vell::engine
