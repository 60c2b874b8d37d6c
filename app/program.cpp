// Placeholder until the program flow lands.
#include "app/program.h"

namespace vell::app {

int RunProgram(platform::Machine& machine) {
  (void)machine;
  return 0;
}

}  // namespace vell::app
