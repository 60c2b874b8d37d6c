// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/block_files.h"

namespace vell::engine {

void ReadBlock(Engine&) {}
void WriteBlock(Engine&) {}
void PrintBlock(Engine&) {}

}  // namespace vell::engine
