// The key script notation of the tests and of the key installer: keys and
// host events in readable text, parsed into script items and printed back.
//
// Notation: printable characters stand for themselves; ^A..^Z, ^@, ^[, ^\,
// ^], ^^, ^_ are control bytes; ^? is DEL (7Fh). Named keys in angle
// brackets: <Left> <Right> <Up> <Down> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
// and their <Ctrl-...> forms, <F1>..<F12>, <Alt-A>..<Alt-Z>, <Esc>, <Enter>,
// <Tab>, <Backspace>, <Ctrl-Break>, <Space>, <lt> for '<', <0xHH> for a byte
// typed with Alt and the keypad (scan code 0). Host events, not keys:
// <idle:N> (N polls find no key), <time:HH:MM>, <CapsLock>, <NumLock>,
// <ScrollLock> (toggle the lock), <shift:HH> (set the low shift bits).
// <paste:HHHH...> is a bracketed paste of the bytes given in hex (PC-set
// bytes, each line end a CR).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell::platform {

struct ScriptItem {
  enum class Kind { Key, Idle, Time, ToggleLocks, SetShift };
  Kind kind = Kind::Key;
  uint16_t value = 0;  // key word, idle polls, hours*60+minutes, lock bits, shift bits
  std::string paste;   // with the key word keys::kPasteMark: the paste's text
};

// Throws std::invalid_argument on a malformed script.
std::vector<ScriptItem> ParseScript(std::string_view script);
// The notation of one key word (inverse of ParseScript for keys).
std::string FormatKey(uint16_t keyWord);

}  // namespace vell::platform
