// The edit loop: keeps the window current, reads commands through key input
// (engine/key_input.h) and runs them through the dispatch table.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

[[noreturn]] void EditLoop(Engine& e);

// Runs command `index` through the dispatch table.
void RunCommand(Engine& e, uint8_t index);

// Handlers of the commands that belong to the loop itself.
void EndEdit(Engine& e);
void LiteralChar(Engine& e);
void NoOperation(Engine& e);

}  // namespace vell::engine
