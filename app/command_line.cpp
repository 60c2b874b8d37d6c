// The command line and the -e error report.
#include "app/command_line.h"

#include <string_view>

#include "app/application.h"
#include "editor/editor_errors.h"

namespace vell::app {

namespace {

constexpr std::string_view kErrorsLong = "--errors";
constexpr std::string_view kErrorsLongEquals = "--errors=";

bool NeedsValue(const std::string& argument) { return argument == "-e" || argument == kErrorsLong; }
std::string MissingValue(const std::string& option) {
  return "The option " + option + " needs the name of an error file";
}

}  // namespace

// The options may stand before or after FILE, up to a "--"; FILE is the
// first other argument (also the first after "--"), and the arguments after
// it are passed over.
CommandLine ParseCommandLine(const platform::Machine& machine) {
  CommandLine line;
  const size_t count = machine.ArgumentCount();
  bool options = true;
  for (size_t i = 0; i < count; ++i) {
    const std::string& argument = machine.Argument(i);
    if (options && argument == "--") {
      options = false;
    } else if (options && NeedsValue(argument)) {
      if (i + 1 >= count) {
        line.problem = MissingValue(argument);
        return line;
      }
      line.errorFile = machine.Argument(++i);
    } else if (options && argument.starts_with(kErrorsLongEquals)) {
      line.errorFile = argument.substr(kErrorsLongEquals.size());
    } else if (!line.file) {
      line.file = argument;
    }
  }
  return line;
}

std::optional<std::string> ReadErrorReport(Application& app) {
  const CommandLine& line = app.commandLine;
  if (!line.problem.empty()) EndWithConsoleMessage(app, line.problem);
  if (!line.errorFile) return std::nullopt;
  std::optional<std::string> report;
  if (!line.errorFile->empty()) report = editor::ReadReportFile(app.api, *line.errorFile);
  if (!report) EndWithConsoleMessage(app, "Unable to read error file " + *line.errorFile);
  return report;
}

void AttachErrors(Application& app, const std::string& report) {
  editor::EditorSetErrors(app.api, app.instance, editor::ParseCompilerMessages(report));
  // Also with no error for the file: the first run then says so.
  app.instance.modeFlags |= engine::MF_SEEK_ERROR;
}

}  // namespace vell::app
