// Where the printer's bytes leave the machine: one print job at a time,
// appended to a file, or handed to the system's print spooler (`lp`, else
// `lpr`, found on the search path and run with an argument list, never
// through a shell, the job's bytes on its standard input).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vell::platform {

// Whether the program has been asked to end: a wait for the printer gives
// up then, so that the program can keep its text and end.
using Ending = std::function<bool()>;

// Appends the job to the file at `path` (created if need be). False when the
// file cannot be opened (a FIFO nobody reads), a write fails, or `ending`
// says so while a write waits.
bool AppendPrintJob(const std::string& path, std::string_view job, const Ending& ending = {});

// The spooler program that SpoolPrintJob would run: the first `lp` on
// `searchPath` (directories separated by ':', an empty one is the current
// directory), else the first `lpr`.
std::optional<std::string> FindSpooler(std::string_view searchPath);

// Runs the spooler on the job. True when it took all the bytes and ended
// with status 0, or is still at work after a short wait (the print is then
// handed over: it goes on on its own); false when there is none, it failed,
// or `ending` said so while the job waited.
bool SpoolPrintJob(std::string_view job, std::string_view searchPath, const Ending& ending = {});

// The search path of the environment (PATH, or the system's default).
std::string SearchPath();

}  // namespace vell::platform
