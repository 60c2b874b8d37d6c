// vell: make the machine on the terminal host and run the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/machine.h"
#include "platform/terminal_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::printf(
        "Usage: vell [-e ERRORFILE] [FILE]\n"
        "Edits FILE full-screen on the terminal; without FILE, asks for its name.\n"
        "  -e, --errors ERRORFILE  open FILE at the first error that ERRORFILE, a compiler's\n"
        "                          messages (NAME:LINE:COLUMN: TEXT), reports for it; Alt-X\n"
        "                          and Alt-E step to the next and the previous error, e.g.\n"
        "                            gcc -c x.c 2> x.err; vell -e x.err x.c\n"
        "  --help                  show this help\n"
        "  --version               show the version\n");
    return 0;
  }
  if (!arguments.empty() && arguments[0] == "--version") {
    std::printf("vell %s\n", VELL_VERSION);
    return 0;
  }
  if (const std::string refusal = vell::platform::TerminalHost::Refusal(std::getenv("TERM")); !refusal.empty()) {
    std::fprintf(stderr, "vell: %s\n", refusal.c_str());
    return 1;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vell: standard input and output must be a terminal\n");
    return 1;
  }
  vell::platform::TerminalHost host;
  host.DeliverEndRequests();
  vell::platform::Machine machine(host, arguments);
  host.WatchScreen([&machine] { return machine.video.View(); });
  int code = 1;
  std::string farewell;
  try {
    code = vell::app::RunProgram(machine, &farewell);
  } catch (const vell::platform::ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& error) {
    host.Finish(machine.video.View());
    std::fprintf(stderr, "vell: %s\n", error.what());
    return 1;
  }
  host.Finish(machine.video.View());
  if (!farewell.empty()) std::fprintf(stderr, "vell: %s\n", farewell.c_str());
  return code;
}
