// The program's command line, `vell [-e ERRORFILE] [FILE]`, and the error
// report that -e names: read before anything is drawn, its errors for FILE
// attached to the text once it is loaded, the first run starting on the
// first of them.
#pragma once

#include <optional>
#include <string>

#include "platform/machine.h"

namespace vell::app {

struct Application;

struct CommandLine {
  std::optional<std::string> file;       // FILE, in DOS form
  std::optional<std::string> errorFile;  // -e ERRORFILE, --errors ERRORFILE, --errors=ERRORFILE
  std::string problem;                   // a message when the line cannot be used
};

// Options may stand before or after FILE; "--" ends them, so that FILE may
// begin with '-'. Other arguments after FILE are passed over; an option
// without its value is a problem wherever it stands.
CommandLine ParseCommandLine(const platform::Machine& machine);

// The report of -e, or nothing without the option. A command line that
// cannot be used or a report that cannot be read ends the program with its
// message and exit code 1.
std::optional<std::string> ReadErrorReport(Application& app);

// Makes the report's errors for the loaded file the instance's error list
// and lets the next run start on the first one.
void AttachErrors(Application& app, const std::string& report);

}  // namespace vell::app
