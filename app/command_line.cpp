// The command line and the -e error report.
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "app/application.h"
#include "editor/editor_errors.h"

namespace vell::app {

namespace {

// Two scans walk the same arguments. ReadMainRequest looks through the raw strings for help,
// version and unknown options, and ParseCommandLine collects the file, error file and start place
// from the machine. Both ask NeedsValue, so they agree on which argument is an option's value and
// not an option itself. ParseCommandLine only records a problem; ReadErrorReport ends the program
// with it, and otherwise yields the text that AttachErrors parses.
constexpr std::string_view kErrorsLong = "--errors";
constexpr std::string_view kErrorsLongEquals = "--errors=";

bool NeedsValue(const std::string& argument) { return argument == "-e" || argument == kErrorsLong; }
std::string MissingValue(const std::string& option) {
  return "The option " + option + " needs the name of an error file";
}

// Empty text is refused, so "+5," and "+,3" are taken as file names, not as places.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// At most 9 digits count: a line or column beyond the text is its end.
uint32_t Number(std::string_view digits) {
  // Nine digits reach at most 999999999, which fits 32 bits, where ten could overflow. Later
  // digits are dropped: "12345678901" gives 123456789.
  uint32_t value = 0;
  for (size_t i = 0; i < digits.size() && i < 9; ++i) value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
  return value;
}

// "+", "+LINE" or "+LINE,COLUMN"; anything else is a file name.
std::optional<TextPlace> PlaceArgument(std::string_view argument) {
  if (!argument.starts_with('+')) return std::nullopt;
  argument.remove_prefix(1);
  TextPlace place;
  if (argument.empty()) return place;
  const size_t comma = argument.find(',');
  // Without a comma the position is npos, and substr then takes the whole rest: "12" from "+12",
  // but also "12" from "+12,5".
  const std::string_view line = argument.substr(0, comma);
  if (!AllDigits(line)) return std::nullopt;
  if (comma != std::string_view::npos) {
    const std::string_view column = argument.substr(comma + 1);
    if (!AllDigits(column)) return std::nullopt;
    place.column = Number(column);
  }
  place.line = std::max<uint32_t>(Number(line), 1);
  return place;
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
      // The value is consumed here whatever it looks like, even "--" or "+3", so it can't be taken
      // for FILE or end the options.
      line.errorFile = machine.Argument(++i);
    } else if (options && argument.starts_with(kErrorsLongEquals)) {
      line.errorFile = argument.substr(kErrorsLongEquals.size());
    } else if (const std::optional<TextPlace> place = options ? PlaceArgument(argument) : std::nullopt) {
      line.start = place;
    } else if (!line.file) {
      line.file = argument;
    }
  }
  return line;
}

MainRequest ReadMainRequest(const std::vector<std::string>& arguments, std::string& unknown) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return MainRequest::Help;
    if (argument == "--version") return MainRequest::Version;
    if (NeedsValue(argument)) {
      // Steps over the value, so that "-e -h" does not ask for help. When the value is missing the
      // loop just ends, and ParseCommandLine records the problem.
      ++i;
    } else if (argument.starts_with('-') && !argument.starts_with(kErrorsLongEquals)) {
      unknown = argument;
      return MainRequest::UnknownOption;
    }
  }
  return MainRequest::Edit;
}

std::string Visible(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the test for control
    // bytes. Unsigned, it is copied unchanged, which keeps UTF-8 names readable.
    const auto b = static_cast<uint8_t>(c);
    if (b == 0x1B) {
      shown += "\\e";
    } else if (b < 0x20 || b == 0x7F) {
      shown += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::optional<std::string> ReadErrorReport(Application& app) {
  const CommandLine& line = app.commandLine;
  // Tested before errorFile, because a missing value can leave errorFile unset, which would look
  // like a run without the option.
  if (!line.problem.empty()) EndWithConsoleMessage(app, line.problem);
  if (!line.errorFile) return std::nullopt;
  std::optional<std::string> report;
  // An empty name, as "--errors=" gives, is not read at all; report stays unset and the next line
  // ends the program.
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
