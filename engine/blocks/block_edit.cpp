// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/block_edit.h"

namespace vell::engine {

void CopyBlock(Engine&) {}
void MoveBlock(Engine&) {}
void DeleteBlock(Engine&) {}

}  // namespace vell::engine
