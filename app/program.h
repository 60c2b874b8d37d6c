// The viewer program as one function over a machine, so that tests run the
// very program that main() runs.
#pragma once

#include "platform/machine.h"

namespace vell::app {

// Runs the program to its end and returns its exit code.
int RunProgram(platform::Machine& machine);

}  // namespace vell::app
