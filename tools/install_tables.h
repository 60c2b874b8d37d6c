// The InstallationArea as the installer sees it: found once in a program
// image, its two key tables read into one sequence per command and written
// back, its word-delimiter list, and the checks that keep a patched program
// usable (every changed key can be typed, none hides another or an exit key
// of the program, EndEdit keeps a key).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/install_area.h"
#include "platform/key_notation.h"

namespace vell::install {

// The key notation of the whole program (platform/key_notation.h).
using platform::FormatKeys;
using platform::KeyBytes;
using platform::Normalised;
using platform::ParseKeys;

// A refusal to patch: the file is no program with one sound installation
// area, or the change would leave it unsafe to use.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int kCommandCount = engine::kCommandCount;

enum class Table : uint8_t { Primary, Secondary };
constexpr std::array<Table, 2> kTables = {Table::Primary, Table::Secondary};
std::string_view TableName(Table table);  // "primary", "secondary"

// The command given by its number or its name (case-blind). Throws
// std::invalid_argument for an unknown or ambiguous name (NoOperation).
int FindCommand(std::string_view text);

// The settings an InstallationArea holds.
struct Settings {
  engine::InstallationArea area;  // the whole block, as read or to be written
  // Per table and command its key sequence; empty for an unbound command.
  std::array<std::array<KeyBytes, kCommandCount>, 2> keys;

  KeyBytes& Keys(Table table, int command) { return keys[static_cast<size_t>(table)][static_cast<size_t>(command)]; }
  const KeyBytes& Keys(Table table, int command) const {
    return keys[static_cast<size_t>(table)][static_cast<size_t>(command)];
  }
};

// The offset of the one InstallationArea in a program image. Refusal when
// the signature is missing, occurs more than once or the block is cut off.
size_t FindArea(const std::vector<uint8_t>& image);

// The settings of an area. Refusal when a key table or the delimiter list
// does not parse.
Settings ReadSettings(const engine::InstallationArea& area);
// The built-in defaults.
Settings DefaultSettings();
// The area with the key tables of `settings` written into it (each table
// rewritten only where its sequences changed from those `area` holds).
// Pre: every table fits (see Problems).
engine::InstallationArea WriteSettings(const Settings& settings);

// The delimiter bytes of a list field: the bytes before its end mark.
std::optional<std::vector<uint8_t>> DelimiterList(std::span<const uint8_t, 32> field);
// The list field for the word delimiters `chars`: each byte once, then TAB,
// space and NUL (which stay delimiters always: word motion treats a tab and
// its fill as a word boundary, and tab alignment and auto-indent read the
// blanks from the list's fixed tail), then the end mark. Refusal for the
// end mark "A" itself or for more characters than fit.
std::array<uint8_t, 32> DelimiterField(std::string_view chars);
// The delimiters for people, in UTF-8: printable characters as the PC
// shows them, then the others named ("tab", "space", "NUL", "0x7F").
std::string FormatDelimiters(const std::vector<uint8_t>& list);

// The sequences of the application's exit table, matched before the
// installation tables.
std::vector<KeyBytes> ExitSequences();

// What makes `after` unsafe where it differs from `before`: one sentence
// per fault, none when it is safe. A changed sequence must be typable as a
// command (1 to 3 bytes, not starting with a printable character or the
// unbound mark FFh), must not be an exit sequence, the beginning of one or
// begin with one, nor share such a prefix relation with another command's
// sequence in either table (the primary table is matched first, so the
// secondary one would never be reached); both tables must fit; EndEdit must
// keep a key when its keys change.
std::vector<std::string> Problems(const Settings& before, const Settings& after);

// A label of one table slot: "EndEdit (50) secondary".
std::string SlotLabel(Table table, int command);

}  // namespace vell::install
