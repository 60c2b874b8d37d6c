// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/error_list.h"

namespace vell::engine {

void PreviousError(Engine&) {}
void NextError(Engine&) {}

}  // namespace vell::engine
