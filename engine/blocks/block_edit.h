// Copying, moving and deleting the marked block inside the text.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

void CopyBlock(Engine& e);
void MoveBlock(Engine& e);
void DeleteBlock(Engine& e);

}  // namespace vell::engine
