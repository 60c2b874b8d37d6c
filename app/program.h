// The viewer program as one function over a machine, so that tests run the
// very program that main() runs.
#pragma once

#include <functional>

#include "platform/machine.h"

namespace vell::app {

struct Application;

// Called after each edit run, before its exit code is acted on: where the
// fuzzer checks the text and the positions between runs.
using RunObserver = std::function<void(Application&)>;

// Runs the program to its end and returns its exit code.
int RunProgram(platform::Machine& machine, const RunObserver& afterRun = {});

}  // namespace vell::app
