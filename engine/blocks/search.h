// Find and replace with option letters.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

void Find(Engine& e);
void Replace(Engine& e);
void RepeatFind(Engine& e);

}  // namespace vell::engine
