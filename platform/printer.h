// Where the printer's bytes leave the machine: one print job at a time,
// appended to a file, or handed to the system's print spooler (`lp`, else
// `lpr`, found on the search path and run with an argument list, never
// through a shell, the job's bytes on its standard input).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vell::platform {

// Appends the job to the file at `path` (created if need be). False when the
// file cannot be opened or a write fails.
bool AppendPrintJob(const std::string& path, std::string_view job);

// The spooler program that SpoolPrintJob would run: the first `lp` on
// `searchPath` (directories separated by ':', an empty one is the current
// directory), else the first `lpr`.
std::optional<std::string> FindSpooler(std::string_view searchPath);

// Runs the spooler on the job and waits for it. True when it took all the
// bytes and ended with status 0; false when there is none or it failed.
bool SpoolPrintJob(std::string_view job, std::string_view searchPath);

// The search path of the environment (PATH, or the system's default).
std::string SearchPath();

}  // namespace vell::platform
