// The names of keys in the key notation ("<Left>", "<F10>", "<Alt-X>",
// "<Shift-F1>") in one table: the scripted host's notation reads and prints
// the keys of its scripts by it, the key installer's notation adds the
// further extended keys a terminal sends, and the tests print keys through
// the two. A new key gets its name here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::platform {

// Which names a notation knows.
enum class KeyNotation {
  kScript,    // the scripted host's: the keys of a PC keyboard a script types
  kKeyTable,  // the installer's: those, and Shift-F1, Alt-1, Shift-Tab ...
};

struct KeyName {
  std::string name;      // without the brackets
  uint16_t word;         // the BIOS key word
  KeyNotation notation;  // the narrowest notation that knows the name
};

// Every named key, each name and each word once, in the order a printer
// looks up a word.
const std::vector<KeyName>& KeyNames();

// The word of the key named `name` (its letters in either case), when
// `notation` knows the name.
std::optional<uint16_t> KeyWordNamed(std::string_view name, KeyNotation notation);

// The name `notation` knows `word` by, without the brackets.
std::optional<std::string_view> KeyNameOf(uint16_t word, KeyNotation notation);

}  // namespace vell::platform
