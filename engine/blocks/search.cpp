// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/search.h"

namespace vell::engine {

void Find(Engine&) {}
void Replace(Engine&) {}
void RepeatFind(Engine&) {}

}  // namespace vell::engine
