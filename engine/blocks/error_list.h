// Stepping through the caller's list of error positions.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

void PreviousError(Engine& e);
void NextError(Engine& e);

}  // namespace vell::engine
