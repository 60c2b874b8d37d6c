// Reading, checking and writing the key tables and the delimiter list of an
// InstallationArea.
#include "tools/install_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "editor/editor_exit_table.h"
#include "engine/commands.h"
#include "platform/ascii.h"
#include "engine/key_input.h"
#include "platform/cp437.h"

namespace vell::install {

namespace {

using engine::InstallationArea;

constexpr size_t kTableSize = sizeof(InstallationArea::primaryKeys);
// Lets the one constant bound the reading and writing of either table.
static_assert(sizeof(InstallationArea::secondaryKeys) == kTableSize);
// DelimiterList and DelimiterField have this length in their types, so a change of the field must
// be carried over to them.
static_assert(sizeof(InstallationArea::delimiters) == 32);
constexpr uint8_t kEndMark = 0x41;       // "A" ends the delimiter list
constexpr uint8_t kUnbound = 0xFF;       // the one byte of an unbound entry
constexpr size_t kBlankSetIndex = 23;    // where the engine reads the blanks: space, NUL
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kSpace = 0x20;

const uint8_t* TableBytes(const InstallationArea& area, Table table) {
  return table == Table::Primary ? area.primaryKeys : area.secondaryKeys;
}
// The writable twin of the function above, through which WriteSettings changes a table in place
// inside its copy of the area.
uint8_t* TableBytes(InstallationArea& area, Table table) {
  return table == Table::Primary ? area.primaryKeys : area.secondaryKeys;
}

// A sequence the engine can read: 1 to 3 bytes, each 00h followed by the
// scan code of its extended key.
bool WellFormed(const uint8_t* bytes, uint8_t length) {
  // Zero is refused as well, because in a table a length byte of zero is the end mark.
  if (length == 0 || length > engine::kMaxSequence) return false;
  for (uint8_t i = 0; i < length; ++i) {
    // The ++i also steps over the scan code, so a scan code of any value is accepted, even 00h. A
    // sequence that ends in 00h has no scan code left and fails.
    if (bytes[i] == 0x00 && ++i == length) return false;
  }
  return true;
}

// The `count` sequences of a KeySequenceTable of `size` bytes, which the
// zero length byte must follow; Refusal otherwise.
std::vector<KeyBytes> ReadTable(const uint8_t* table, size_t size, size_t count, std::string_view what) {
  std::vector<KeyBytes> sequences;
  size_t pos = 0;
  while (sequences.size() < count) {
    // The bound is tested before the byte is read. A zero here comes too early: fewer than `count`
    // sequences were found.
    if (pos >= size || table[pos] == 0) {
      throw Refusal(std::string(what) + " ends after " + std::to_string(sequences.size()) +
                    " of its " + std::to_string(count) + " sequences");
    }
    const uint8_t length = table[pos];
    // The length is held against the table size first, so WellFormed does not look past the end of
    // the table.
    if (pos + 1 + length > size || !WellFormed(table + pos + 1, length)) {
      throw Refusal("sequence " + std::to_string(sequences.size()) + " of " + std::string(what) +
                    " is no key sequence of 1 to 3 bytes");
    }
    KeyBytes bytes(table + pos + 1, table + pos + 1 + length);
    // Unbound entries become empty sequences here, and WriteTable turns them back into the
    // one-byte mark; between the two, code need only test empty().
    if (bytes == KeyBytes{kUnbound}) bytes.clear();
    sequences.push_back(bytes);
    // Steps over the length byte and the sequence: a sequence of 2 bytes at position 0 puts the
    // next length byte at 3.
    pos += 1u + length;
  }
  if (pos >= size || table[pos] != 0) {
    throw Refusal(std::string(what) + " holds more than " + std::to_string(count) + " sequences");
  }
  return sequences;
}

// Bytes a table of these sequences takes, with its ending zero byte.
size_t TableLength(const std::array<KeyBytes, kCommandCount>& keys) {
  // The 1 is the ending zero. Each entry takes its length byte and its keys, and an unbound one
  // counts as 1 key byte for its mark, so unbinding a 2-byte sequence frees only one byte.
  size_t length = 1;
  for (const KeyBytes& k : keys) length += 1 + std::max<size_t>(k.size(), 1);
  return length;
}

void WriteTable(const std::array<KeyBytes, kCommandCount>& keys, uint8_t* table) {
  // Clears the whole table, so that the zero after the last entry ends it and nothing of a longer
  // older table remains. The entries must fit: Problems reports a table whose TableLength exceeds
  // kTableSize.
  std::memset(table, 0, kTableSize);
  size_t pos = 0;
  for (const KeyBytes& k : keys) {
    const KeyBytes bytes = k.empty() ? KeyBytes{kUnbound} : k;
    table[pos++] = static_cast<uint8_t>(bytes.size());
    for (uint8_t b : bytes) table[pos++] = b;
  }
}

std::string TableLabel(Table table) { return "the " + std::string(TableName(table)) + " key table"; }

// How sequence a stands to sequence b when a is typed, by the engine's own
// matching (letters after a prefix key are their control codes).
enum class Relation { None, Same, BeginningOf, BeginsWith };

// Pre: both sequences are 1 to 3 bytes long.
engine::TableMatch::Kind Typed(const KeyBytes& typed, const KeyBytes& entry) {
  // The engine's key buffer form: a count, then up to 3 key bytes.
  uint8_t keyBuffer[4] = {static_cast<uint8_t>(typed.size())};
  std::copy(typed.begin(), typed.end(), keyBuffer + 1);
  // A table of one entry: its length, up to 3 bytes, and at least one zero left over to end it,
  // which is why it has 5 bytes.
  uint8_t table[5] = {static_cast<uint8_t>(entry.size())};
  std::copy(entry.begin(), entry.end(), table + 1);
  return engine::MatchTable(keyBuffer, table, sizeof table).kind;
}

Relation Relate(const KeyBytes& a, const KeyBytes& b) {
  // Both sides are normalised, so that ^Kx and ^K^X count as the same keys.
  const KeyBytes na = Normalised(a), nb = Normalised(b);
  // Types a against b: with a = ^Q and b = ^Q^F the match is a prefix, so a is the beginning of b.
  switch (Typed(na, nb)) {
    case engine::TableMatch::Kind::Full: return Relation::Same;
    case engine::TableMatch::Kind::Prefix: return Relation::BeginningOf;
    case engine::TableMatch::Kind::None: break;
  }
  // No match in that direction, so the roles are swapped: with a = ^Q^F and b = ^Q, typing b gives
  // the prefix, and a begins with b.
  return Typed(nb, na) == engine::TableMatch::Kind::Prefix ? Relation::BeginsWith : Relation::None;
}

// Why a sequence cannot be typed as a command; empty when it can.
std::string Untypable(const KeyBytes& keys) {
  // Comes before the cast to uint8_t below, which could cut a longer size down to a valid one. The
  // next test reads keys[0], so callers must pass over empty sequences first, as Problems does.
  if (keys.size() > engine::kMaxSequence) {
    return "is longer than the 3 key bytes a sequence may hold (an extended key takes 2)";
  }
  // Only the first key matters here, since a letter after a prefix key is fine, as in ^Kx. 7Fh is
  // left out of the range because DEL can be a command key.
  if (keys[0] >= 0x20 && keys[0] < 0x7F) {
    return "begins with a printable character, which is typed into the text";
  }
  if (keys[0] == kUnbound) return "begins with <0xFF>, the mark of an unbound command";
  if (!WellFormed(keys.data(), static_cast<uint8_t>(keys.size()))) return "is no key sequence";
  return {};
}

// Why `subject` and the sequence `other` (described) cannot both be bound.
std::string Clash(const std::string& subject, Relation relation, const std::string& other) {
  if (relation == Relation::Same) return subject + " is already the key of " + other;
  return subject + " clashes with " + other + (relation == Relation::BeginningOf ? ", which begins with it" : ", which it begins with") +
         ": one of the two could never be typed";
}

struct Slot {
  Table table;
  int command;
};

}  // namespace

std::string_view TableName(Table table) { return table == Table::Primary ? "primary" : "secondary"; }

int FindCommand(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Two digits are enough for every command number and keep std::stoi from overflowing. A longer
    // number is an error even with leading zeros, such as 012.
    if (text.size() <= 2) {
      const int number = std::stoi(std::string(text));
      if (number < kCommandCount) return number;
    }
    throw std::invalid_argument("no command " + std::string(text) + ": the commands are 0 to " +
                                std::to_string(kCommandCount - 1));
  }
  // Collects all matches instead of stopping at the first, because commands may share a name; then
  // only the number tells them apart, and the error lists the numbers.
  std::vector<int> found;
  for (int i = 0; i < kCommandCount; ++i) {
    if (platform::ascii::EqualIgnoringCase(text, engine::CommandName(static_cast<uint8_t>(i)))) {
      found.push_back(i);
    }
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) throw std::invalid_argument("no command is named \"" + std::string(text) + "\"");
  std::string numbers;
  for (int i : found) numbers += (numbers.empty() ? "" : ", ") + std::to_string(i);
  throw std::invalid_argument(std::string(engine::CommandName(static_cast<uint8_t>(found[0]))) +
                              " names the commands " + numbers + ": give the number");
}

// Gives, for example, "EndEdit (50) secondary", the form used in both the problems and the clash
// messages.
std::string SlotLabel(Table table, int command) {
  return std::string(engine::CommandName(static_cast<uint8_t>(command))) + " (" + std::to_string(command) + ") " +
         std::string(TableName(table));
}

size_t FindArea(const std::vector<uint8_t>& image) {
  // Taken from the area linked into the installer itself, so the text sought is the one this build
  // defines.
  const std::string_view signature(engine::installationArea.signature, sizeof(InstallationArea::signature));
  std::vector<size_t> hits;
  // Goes on one byte after each hit, so that every occurrence is counted. The offset of a hit is
  // used as the start of the area, which needs the signature to be its first member.
  for (auto at = image.begin();
       (at = std::search(at, image.end(), signature.begin(), signature.end())) != image.end(); ++at) {
    hits.push_back(static_cast<size_t>(at - image.begin()));
  }
  if (hits.empty()) {
    throw Refusal("no installation area: the signature \"" + std::string(signature) +
                  "\" is not in the file (is it a vell program?)");
  }
  if (hits.size() > 1) {
    throw Refusal("the signature of the installation area occurs " + std::to_string(hits.size()) +
                  " times in the file, so which one vell reads cannot be told");
  }
  // Callers view the bytes at the returned offset as a whole InstallationArea, so all of it must
  // lie within the image.
  if (hits[0] + sizeof(InstallationArea) > image.size()) {
    throw Refusal("the installation area is cut off by the end of the file");
  }
  return hits[0];
}

Settings ReadSettings(const InstallationArea& area) {
  Settings settings{area, {}};
  for (Table table : kTables) {
    const std::vector<KeyBytes> sequences = ReadTable(TableBytes(area, table), kTableSize, kCommandCount,
                                                      TableLabel(table));
    // ReadTable returns exactly kCommandCount sequences or throws, so the copy fills the array and
    // cannot run over it.
    std::copy(sequences.begin(), sequences.end(), settings.keys[static_cast<size_t>(table)].begin());
  }
  // Called only for its check: the list itself stays in settings.area, from where WriteSettings
  // carries it over unchanged.
  if (!DelimiterList(area.delimiters)) {
    throw Refusal("the word-delimiter list has no end mark \"A\" within its 32 bytes");
  }
  return settings;
}

Settings DefaultSettings() { return ReadSettings(engine::installationArea); }

InstallationArea WriteSettings(const Settings& settings) {
  InstallationArea area = settings.area;
  // Parses the area again to learn which keys its bytes hold, as settings.keys may have been
  // changed since.
  const Settings held = ReadSettings(area);
  for (Table table : kTables) {
    const size_t t = static_cast<size_t>(table);
    // A table whose keys are unchanged keeps its bytes exactly, including those after its end
    // mark.
    if (settings.keys[t] != held.keys[t]) WriteTable(settings.keys[t], TableBytes(area, table));
  }
  return area;
}

std::optional<std::vector<uint8_t>> DelimiterList(std::span<const uint8_t, 32> field) {
  // The end mark is not part of the result, but the blanks and the padding tabs before it are.
  const auto end = std::find(field.begin(), field.end(), kEndMark);
  if (end == field.end()) return std::nullopt;
  return std::vector<uint8_t>(field.begin(), end);
}

std::array<uint8_t, 32> DelimiterField(std::string_view chars) {
  std::vector<uint8_t> words;  // the delimiters before the tab
  for (char c : chars) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b == kEndMark) throw Refusal("\"A\" ends the delimiter list and cannot be a delimiter itself");
    // Tab and space are dropped because the steps below put them in anyway, and repeats are
    // dropped so as not to use up places.
    if (b == kTab || b == kSpace || std::find(words.begin(), words.end(), b) != words.end()) continue;
    words.push_back(b);
  }
  // The blanks must start at their fixed place, with a tab at least before it.
  if (words.size() >= kBlankSetIndex) {
    throw Refusal(std::to_string(words.size()) + " word delimiters do not fit: the list holds at most " +
                  std::to_string(kBlankSetIndex - 1) + " besides tab, space and NUL");
  }
  std::array<uint8_t, 32> field;
  // Filling with the end mark first ends the list right after the NUL at index 24, with no further
  // step.
  field.fill(kEndMark);
  std::copy(words.begin(), words.end(), field.begin());
  // Tabs fill the gap up to index 23, so the space lands where the engine expects it. For "_" they
  // take indexes 1 to 22; with the full 22 delimiters there is just one, at index 22.
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(words.size()), field.begin() + kBlankSetIndex, kTab);
  field[kBlankSetIndex] = kSpace;
  field[kBlankSetIndex + 1] = 0x00;
  return field;
}

std::string FormatDelimiters(const std::vector<uint8_t>& list) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string printable, others;
  std::vector<uint8_t> seen;
  for (uint8_t b : list) {
    // The padding tabs occur many times in a list but are to be named once: the field made from
    // "_" reads "_ and tab, space, NUL".
    if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
    seen.push_back(b);
    if (b > 0x20 && b != 0x7F) {
      printable += platform::cp437::Utf8(b);  // ASCII, or the PC glyph
      continue;
    }
    others += others.empty() ? "" : ", ";
    if (b == kTab) others += "tab";
    else if (b == kSpace) others += "space";
    else if (b == 0x00) others += "NUL";
    else others += std::string("0x") + kHex[b >> 4] + kHex[b & 0xF];
  }
  if (others.empty()) return printable.empty() ? "none" : printable;
  return printable.empty() ? others : printable + " and " + others;
}

std::vector<KeyBytes> ExitSequences() {
  // The exit table has the same layout as the key tables, so the same reader serves, here with a
  // count of 3.
  return ReadTable(editor::kAppExitCommands, sizeof editor::kAppExitCommands, 3, "the exit table");
}

std::vector<std::string> Problems(const Settings& before, const Settings& after) {
  std::vector<std::string> problems;
  std::vector<Slot> changed;
  for (Table table : kTables) {
    for (int c = 0; c < kCommandCount; ++c) {
      // Only slots that differ are checked below, so a clash that the program already holds does
      // not stop an unrelated change.
      if (after.Keys(table, c) != before.Keys(table, c)) changed.push_back({table, c});
    }
    if (TableLength(after.keys[static_cast<size_t>(table)]) > kTableSize) {
      problems.push_back(TableLabel(table) + " would not fit its " + std::to_string(kTableSize) + " bytes");
    }
  }
  const std::vector<KeyBytes> exits = ExitSequences();
  // Where a slot is in `changed`.
  auto changedAt = [&](Table table, int command) -> std::optional<size_t> {
    for (size_t n = 0; n < changed.size(); ++n) {
      if (changed[n].table == table && changed[n].command == command) return n;
    }
    return std::nullopt;
  };

  for (size_t n = 0; n < changed.size(); ++n) {
    const auto [table, command] = changed[n];
    const KeyBytes& keys = after.Keys(table, command);
    if (keys.empty()) continue;
    const std::string subject = FormatKeys(keys) + " for " + SlotLabel(table, command);
    if (std::string why = Untypable(keys); !why.empty()) {
      problems.push_back(subject + " " + why);
      // An untypable sequence gets this one message; the clash checks would add nothing, and
      // matching needs at most 3 bytes.
      continue;
    }
    for (const KeyBytes& exit : exits) {
      // Any relation counts, even a mere common beginning where one is the whole of the other,
      // because the exit sequences are read first.
      if (Relate(keys, exit) != Relation::None) {
        problems.push_back(subject + " would never run: vell reads its exit sequence " + FormatKeys(exit) +
                           " before the key tables");
      }
    }
    std::vector<std::string> clashes;
    for (Table otherTable : kTables) {
      for (int other = 0; other < kCommandCount; ++other) {
        const KeyBytes& otherKeys = after.Keys(otherTable, other);
        // A slot is not compared with itself, and one command may have the same keys in both
        // tables, as NewLine has ^M by default.
        if (other == command && (otherTable == table || otherKeys == keys)) continue;
        // Unbound and untypable entries cannot get in the way of a typed key; a changed one that
        // is untypable gets its own message.
        if (otherKeys.empty() || !Untypable(otherKeys).empty()) continue;
        // A pair of changed slots is told once, at the first of the two.
        if (std::optional<size_t> at = changedAt(otherTable, other); at && *at < n) continue;
        if (Relation r = Relate(keys, otherKeys); r != Relation::None) {
          clashes.push_back(Clash(subject, r, FormatKeys(otherKeys) + " of " + SlotLabel(otherTable, other)));
        }
      }
    }
    // A bare prefix key can clash with a whole family of sequences. With 7 clashes, three are told
    // and a last line counts the other 4.
    constexpr size_t kClashesTold = 3;
    for (size_t i = 0; i < std::min(clashes.size(), kClashesTold); ++i) problems.push_back(clashes[i]);
    if (clashes.size() > kClashesTold) {
      problems.push_back(subject + " clashes with " + std::to_string(clashes.size() - kClashesTold) +
                         " further sequences the same way");
    }
  }

  const int endEdit = engine::kEndEdit;
  // Asks for a change to EndEdit in this run and for both of its slots to be empty. By default it
  // has only the secondary ^K^D, so unbinding that one is enough to be refused, while moving it to
  // a primary key is not.
  if ((changedAt(Table::Primary, endEdit) || changedAt(Table::Secondary, endEdit)) &&
      after.Keys(Table::Primary, endEdit).empty() && after.Keys(Table::Secondary, endEdit).empty()) {
    problems.push_back("EndEdit (" + std::to_string(endEdit) +
                       ") would have no key left, and so no way to save and leave");
  }
  return problems;
}

}  // namespace vell::install
