/*
 * Keeps one table that pairs key names with BIOS key words and searches it both ways, by name and
 * by word. The table is built on the first call and then shared by both lookups, which walk it
 * from the front and take the first entry the asked notation knows. A name or word without such an
 * entry comes back as nullopt, so that a caller can try other forms.
 */
#include "platform/key_names.h"

#include "platform/ascii.h"
#include "platform/keys.h"

namespace vell::platform {

namespace {

namespace scan = keys::scan;

// The notations nest: a kScript entry is known to both, a kKeyTable entry to kKeyTable alone.
bool Knows(KeyNotation notation, const KeyName& key) {
  return key.notation == KeyNotation::kScript || notation == KeyNotation::kKeyTable;
}

}  // namespace

// KeyNameOf hands out views into these strings, so the table must stay unchanged once built.
const std::vector<KeyName>& KeyNames() {
  static const std::vector<KeyName> table = [] {
    constexpr KeyNotation kScript = KeyNotation::kScript;
    constexpr KeyNotation kKeyTable = KeyNotation::kKeyTable;
    // FormatKey asks this table first, so a typed space prints as <Space> and a typed '<' as <lt>,
    // never as the bare character.
    std::vector<KeyName> names = {
        {"Left", keys::Extended(scan::kLeft), kScript},
        {"Right", keys::Extended(scan::kRight), kScript},
        {"Up", keys::Extended(scan::kUp), kScript},
        {"Down", keys::Extended(scan::kDown), kScript},
        {"Home", keys::Extended(scan::kHome), kScript},
        {"End", keys::Extended(scan::kEnd), kScript},
        {"PgUp", keys::Extended(scan::kPgUp), kScript},
        {"PgDn", keys::Extended(scan::kPgDn), kScript},
        {"Ins", keys::Extended(scan::kIns), kScript},
        {"Del", keys::Extended(scan::kDel), kScript},
        {"Ctrl-Left", keys::Extended(scan::kCtrlLeft), kScript},
        {"Ctrl-Right", keys::Extended(scan::kCtrlRight), kScript},
        {"Ctrl-Up", keys::Extended(scan::kCtrlUp), kScript},
        {"Ctrl-Down", keys::Extended(scan::kCtrlDown), kScript},
        {"Ctrl-Home", keys::Extended(scan::kCtrlHome), kScript},
        {"Ctrl-End", keys::Extended(scan::kCtrlEnd), kScript},
        {"Ctrl-PgUp", keys::Extended(scan::kCtrlPgUp), kScript},
        {"Ctrl-PgDn", keys::Extended(scan::kCtrlPgDn), kScript},
        {"Ctrl-Ins", keys::Extended(scan::kCtrlIns), kScript},
        {"Ctrl-Del", keys::Extended(scan::kCtrlDel), kScript},
        {"Esc", keys::kEsc, kScript},
        {"Enter", keys::kEnter, kScript},
        {"Tab", keys::kTab, kScript},
        {"Backspace", keys::kBackspace, kScript},
        {"Ctrl-Break", keys::kCtrlBreak, kScript},
        {"Space", keys::kSpace, kScript},
        {"lt", keys::Word(0x33, '<'), kScript},
    };
    for (int n = 1; n <= 12; ++n) names.push_back({std::string("F") + std::to_string(n), keys::Function(n), kScript});
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      names.push_back({std::string("Alt-") + letter, keys::Alt(letter), kScript});
    }
    // The further extended keys a terminal sends, which no script types.
    for (uint8_t n = 0; n < 10; ++n) {
      // Ten keys fill each range exactly: Shift-F10 is 54h + 9 = 5Dh, and one more would land on
      // Ctrl-F1 (5Eh).
      const std::string f = std::string("F") + std::to_string(n + 1);
      names.push_back({"Shift-" + f, keys::Extended(static_cast<uint8_t>(scan::kShiftF1 + n)), kKeyTable});
      names.push_back({"Ctrl-" + f, keys::Extended(static_cast<uint8_t>(scan::kCtrlF1 + n)), kKeyTable});
      names.push_back({"Alt-" + f, keys::Extended(static_cast<uint8_t>(scan::kAltF1 + n)), kKeyTable});
    }
    for (uint8_t n = 0; n < 10; ++n) {
      // The digit row ends in 0: n = 0 names Alt-1 (78h), n = 9 names Alt-0 (81h).
      names.push_back({std::string("Alt-") + std::to_string((n + 1) % 10),
                       keys::Extended(static_cast<uint8_t>(scan::kAltDigit1 + n)), kKeyTable});
    }
    names.push_back({"Alt--", keys::Extended(scan::kAltMinus), kKeyTable});
    names.push_back({"Alt-=", keys::Extended(scan::kAltEquals), kKeyTable});
    names.push_back({"Shift-Tab", keys::Extended(scan::kShiftTab), kKeyTable});
    return names;
  }();
  return table;
}

std::optional<uint16_t> KeyWordNamed(std::string_view name, KeyNotation notation) {
  for (const KeyName& key : KeyNames()) {
    if (Knows(notation, key) && ascii::EqualIgnoringCase(name, key.name)) return key.word;
  }
  return std::nullopt;
}

// The view points into the static table and outlives the call.
std::optional<std::string_view> KeyNameOf(uint16_t word, KeyNotation notation) {
  for (const KeyName& key : KeyNames()) {
    if (Knows(notation, key) && key.word == word) return key.name;
  }
  return std::nullopt;
}

}  // namespace vell::platform
