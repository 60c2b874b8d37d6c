// vell-install: the key installer of vell (see tools/installer.h).
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/installer.h"

int main(int argc, char** argv) {
  // A file-size limit then fails the write, which the installer reports,
  // instead of killing it half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  const char* path = std::getenv("PATH");
  return vell::install::RunInstaller(std::vector<std::string>(argv + 1, argv + argc), path ? path : "", std::cout,
                                     std::cerr);
}
