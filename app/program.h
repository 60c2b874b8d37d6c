// The viewer program as one function over a machine, so that tests run the
// very program that main() runs.
#pragma once

#include <functional>
#include <string>

#include "platform/machine.h"

namespace vell::app {

struct Application;

// Called after each edit run, before its exit code is acted on: where the
// fuzzer checks the text and the positions between runs.
using RunObserver = std::function<void(Application&)>;

// Runs the program to its end and returns its exit code. When the host asks
// the program to end (EndRequest), a text with changes is written to an
// emergency copy beside the file, the exit code is 1, and `farewell` gets a
// line for the user that says where the copy is, to be shown once the
// terminal is the user's again.
int RunProgram(platform::Machine& machine, std::string* farewell = nullptr, const RunObserver& afterRun = {});

}  // namespace vell::app
