// Writing the block to a file, reading a file into the text, printing.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

void ReadBlock(Engine& e);
void WriteBlock(Engine& e);
void PrintBlock(Engine& e);

}  // namespace vell::engine
