// vell-install: lists and changes the key bindings and word delimiters in
// the installation area of a vell program file, writing the patched program
// as saving a text does (a new file beside it, flushed, renamed over it,
// mode and owner kept).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::install {

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;   // a wrong command line, or the file could not be read or written
constexpr int kExitRefused = 2;  // no sound installation area, or an unsafe change: nothing written

// Runs vell-install with the arguments after the program name; the program
// to patch defaults to the vell found on `searchPath` (PATH's form).
int RunInstaller(const std::vector<std::string>& arguments, std::string_view searchPath, std::ostream& out,
                 std::ostream& err);

// The first executable regular file `name` in the directories of
// `searchPath` (an empty entry is the working directory).
std::optional<std::filesystem::path> FindOnPath(std::string_view name, std::string_view searchPath);

// Writes `image` in place of the file at `path` (through a symbolic link to
// the file it names): a new file in the same directory with the old file's
// mode and owner, flushed, then renamed over it. Throws std::runtime_error
// and leaves the old file whole and no new file behind when any step fails.
// `unchanged`, when given, is checked just before the rename: false when
// the file is no longer the one that was read, and nothing is written.
void ReplaceFile(const std::filesystem::path& path, const std::vector<uint8_t>& image,
                 const std::function<bool()>& unchanged = {});

}  // namespace vell::install
