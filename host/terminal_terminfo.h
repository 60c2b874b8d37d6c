// The string capabilities of the terminal's terminfo entry, read straight
// from the compiled entry (the legacy and the 32-bit number format), so that
// the terminal host needs no curses library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vell::platform::terminfo {

// Indexes of string capabilities in a compiled entry (term(5)).
constexpr int kEnterAltCharsetMode = 25;  // smacs: the line-drawing set
constexpr int kEnterCaMode = 28;          // smcup: the alternate screen
constexpr int kExitAltCharsetMode = 38;   // rmacs
constexpr int kExitCaMode = 40;           // rmcup
constexpr int kAcsChars = 146;            // acsc: line-drawing pairs

// The entry of terminal `term` as its compiled bytes, looked up where the
// terminfo library looks ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, the system
// directories); nullopt when there is none.
std::optional<std::string> FindEntry(std::string_view term);
// String capability `index` of a compiled entry, padding ($<..>) removed;
// empty when the entry lacks it, nullopt when `entry` does not parse.
std::optional<std::string> StringCapability(std::string_view entry, int index);

}  // namespace vell::platform::terminfo
