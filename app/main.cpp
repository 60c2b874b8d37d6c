// vell: make the machine on the terminal host and run the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/machine.h"
#include "host/terminal_host.h"

// Answers help, version and unknown options as plain text, and builds the terminal host and the
// machine only for an edit. RunProgram then returns a code, throws ProgramExit with one, or fails
// with another exception. On each of these paths the host gets the machine's last view first, and
// a message for standard error is printed after that.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string unknown;
  switch (vell::app::ReadMainRequest(arguments, unknown)) {
    case vell::app::MainRequest::Help:
      std::printf(
          "Usage: vell [-e ERRORFILE] [+LINE[,COLUMN]] [FILE]\n"
          "Edits one file, FILE, full-screen on the terminal; without FILE, asks for its name.\n"
          "  +LINE[,COLUMN]          start on that line (and column, counted from 1 with tab\n"
          "                          stops every 8, as compilers count); before or after FILE\n"
          "  -e, --errors ERRORFILE  open FILE at the first error that ERRORFILE, a compiler's\n"
          "                          messages (NAME:LINE:COLUMN: TEXT), reports for it; Alt-X\n"
          "                          and Alt-E step to the next and the previous error, e.g.\n"
          "                            gcc -c x.c 2> x.err; vell -e x.err x.c\n"
          "  --help                  show this help\n"
          "  --version               show the version\n"
          "A FILE whose name begins with - is named after -- or as ./-name.\n");
      return 0;
    case vell::app::MainRequest::Version:
      std::printf("vell %s\n", VELL_VERSION);
      return 0;
    case vell::app::MainRequest::UnknownOption:
      std::fprintf(stderr,
                   "vell: unknown option %s\n"
                   "vell: a file whose name begins with - is named after -- or as ./-name\n",
                   vell::app::Visible(unknown).c_str());
      return 1;
    case vell::app::MainRequest::Edit:
      break;
  }
  // An empty refusal means the terminal can be used. getenv gives null when TERM is unset, and
  // Refusal receives that null as it is.
  if (const std::string refusal = vell::platform::TerminalHost::Refusal(std::getenv("TERM")); !refusal.empty()) {
    std::fprintf(stderr, "vell: %s\n", refusal.c_str());
    return 1;
  }
  // Both ends are tested, since either can be redirected alone: "vell x.c > out" fails on the
  // output, "vell < keys" on the input.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vell: standard input and output must be a terminal\n");
    return 1;
  }
  vell::platform::TerminalHost host;
  host.DeliverEndRequests();
  vell::platform::Machine machine(host, arguments);
  // The view is fetched anew at each call. The lambda holds machine by reference, so it is valid
  // only while machine lives.
  host.WatchScreen([&machine] { return machine.video.View(); });
  int code = 1;
  std::string farewell;
  try {
    code = vell::app::RunProgram(machine, &farewell);
  } catch (const vell::platform::ProgramExit& exit) {
    // Goes on to the same ending as a normal return, with the code that the exit carries.
    code = exit.code;
  } catch (const std::exception& error) {
    // The text of an exception can hold control bytes, so it passes through Visible before it
    // reaches the terminal.
    host.FinishInterrupted(machine.video.View());
    std::fprintf(stderr, "vell: %s\n", vell::app::Visible(error.what()).c_str());
    return 1;
  }
  // Ended from outside, the last screen is the editor's: the notice says
  // what became of the text.
  if (farewell.empty()) {
    host.Finish(machine.video.View());
  } else {
    host.FinishInterrupted(machine.video.View());
    std::fprintf(stderr, "vell: %s\n", vell::app::Visible(farewell).c_str());
  }
  // A farewell does not change the code: it stays what RunProgram or ProgramExit gave.
  return code;
}
