// The program's command line, `vell [-e ERRORFILE] [+LINE[,COLUMN]] [FILE]`,
// and the error report that -e names: read before anything is drawn, its
// errors for FILE attached to the text once it is loaded, the first run
// starting on the first of them, or on LINE and COLUMN where they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace vell::app {

struct Application;

// A place in the text as compilers and +LINE,COLUMN count it: from 1, tab
// stops every 8.
struct TextPlace {
  uint32_t line = 1;
  uint32_t column = 1;
};

struct CommandLine {
  std::optional<std::string> file;       // FILE, in DOS form
  std::optional<std::string> errorFile;  // -e ERRORFILE, --errors ERRORFILE, --errors=ERRORFILE
  std::optional<TextPlace> start;        // +LINE or +LINE,COLUMN; + and +0 are line 1
  std::string problem;                   // a message when the line cannot be used
};

// What the arguments ask of the program before it takes the terminal: its
// help, its version, or nothing; an argument before "--" that begins with
// '-' and is none of its options is `unknown` (the value of -e excepted).
enum class MainRequest { Edit, Help, Version, UnknownOption };
MainRequest ReadMainRequest(const std::vector<std::string>& arguments, std::string& unknown);
// `text` with its control bytes as visible escapes (\e, \x07), for a
// terminal that would otherwise act on them.
std::string Visible(std::string_view text);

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
