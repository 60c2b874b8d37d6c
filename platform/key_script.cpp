// The key script notation both ways.
#include "platform/key_script.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "platform/ascii.h"
#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/memory_map.h"

namespace vell::platform {

namespace {

using Kind = ScriptItem::Kind;

// Control bytes that are not Ctrl with a letter, with the scan code of the
// key a PC user presses for them. ^@ (Ctrl-2) arrives as an extended key,
// since its character is 00h.
struct ControlKey {
  char symbol;
  uint16_t word;
};
// The scan code tells these from named keys with the same character: 1A1Bh is ^[, while 011Bh is
// <Esc>.
constexpr ControlKey kControlKeys[] = {
    {'@', keys::Word(0x03, 0x00)}, {'[', keys::Word(0x1A, 0x1B)},
    {'\\', keys::Word(0x2B, 0x1C)}, {']', keys::Word(0x1B, 0x1D)},
    {'^', keys::Word(0x07, 0x1E)}, {'_', keys::Word(0x0C, 0x1F)},
    {'?', keys::kCtrlBackspace},
};

bool SameName(std::string_view a, std::string_view b) { return ascii::EqualIgnoringCase(a, b); }

// The size test comes first, so a text shorter than the prefix fails. Case is ignored: <IDLE:5>
// reads as <idle:5>.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// Being noreturn, it lets callers use a checked optional right after the call and lets Bracketed
// end without a return.
[[noreturn]] void Malformed(std::string_view what, std::string_view text) {
  throw std::invalid_argument(std::string(what) + " in key script: \"" + std::string(text) + "\"");
}

// A whole-number field; nullopt unless `text` is all digits of `base` and fits.
std::optional<unsigned> Number(std::string_view text, int base) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character that is no digit, so "5x" leaves `end` short of the
  // text's end and is refused. A sign fails too, and so does a value too large for unsigned.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The item of one bracketed name (without the brackets).
ScriptItem Bracketed(std::string_view name, std::string_view whole) {
  // `whole` is the same text with its brackets, used for error messages only. Key names are tried
  // before the prefixed forms.
  if (std::optional<uint16_t> word = KeyWordNamed(name, KeyNotation::kScript)) return {Kind::Key, *word, {}};
  if (StartsWith(name, "0x")) {
    std::optional<unsigned> byte = Number(name.substr(2), 16);
    // A length of 4 demands exactly two digits after "0x". Zero is refused because word 0000h
    // already means Ctrl-Break.
    if (!byte || name.size() != 4 || *byte == 0 || *byte > 0xFF) Malformed("bad byte (01..FF)", whole);
    return {Kind::Key, keys::Word(0, static_cast<uint8_t>(*byte)), {}};
  }
  if (StartsWith(name, "paste:")) {
    const std::string_view hex = name.substr(6);
    if (hex.empty() || hex.size() % 2 != 0) Malformed("bad paste (pairs of hex digits)", whole);
    ScriptItem paste{Kind::Key, keys::kPasteMark, {}};
    // Two digits make one byte: <paste:410D> gives 41h 0Dh. The whole paste is a single Key item,
    // whose word is the mark.
    for (size_t at = 0; at < hex.size(); at += 2) {
      const std::optional<unsigned> byte = Number(hex.substr(at, 2), 16);
      if (!byte) Malformed("bad paste (pairs of hex digits)", whole);
      paste.paste += static_cast<char>(*byte);
    }
    return paste;
  }
  if (StartsWith(name, "idle:")) {
    std::optional<unsigned> polls = Number(name.substr(5), 10);
    // The upper limit is what the item's 16-bit value can hold.
    if (!polls || *polls == 0 || *polls > 0xFFFF) Malformed("bad idle count (1..65535)", whole);
    return {Kind::Idle, static_cast<uint16_t>(*polls), {}};
  }
  if (StartsWith(name, "time:")) {
    std::string_view clock = name.substr(5);
    size_t colon = clock.find(':');
    std::optional<unsigned> hours, minutes;
    // Without a colon both fields stay empty and the check below refuses the text. A second colon
    // falls into the minutes, where Number rejects it.
    if (colon != std::string_view::npos) {
      hours = Number(clock.substr(0, colon), 10);
      minutes = Number(clock.substr(colon + 1), 10);
    }
    if (!hours || !minutes || *hours > 23 || *minutes > 59) Malformed("bad time (HH:MM)", whole);
    // Minutes since midnight: <time:13:05> gives 13 * 60 + 5 = 785.
    return {Kind::Time, static_cast<uint16_t>(*hours * 60 + *minutes), {}};
  }
  if (StartsWith(name, "shift:")) {
    std::optional<unsigned> bits = Number(name.substr(6), 16);
    // Only the four shift, ctrl and alt bits may be set here; the lock bits change through the
    // toggles below.
    if (!bits || *bits > 0x0F) Malformed("bad shift bits (00..0F)", whole);
    return {Kind::SetShift, static_cast<uint16_t>(*bits), {}};
  }
  if (SameName(name, "CapsLock")) return {Kind::ToggleLocks, shift::kCapsLock, {}};
  if (SameName(name, "NumLock")) return {Kind::ToggleLocks, shift::kNumLock, {}};
  if (SameName(name, "ScrollLock")) return {Kind::ToggleLocks, shift::kScrollLock, {}};
  Malformed("unknown key name", whole);
}

}  // namespace

// Reads from left to right, one item per turn, and each branch moves `i` past what it used. The
// first malformed piece throws, so no partial list is returned.
std::vector<ScriptItem> ParseScript(std::string_view script) {
  std::vector<ScriptItem> items;
  size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == '<') {
      size_t close = script.find('>', i + 1);
      if (close == std::string_view::npos) Malformed("unclosed '<'", script.substr(i));
      // For "<F10>" at i = 0, `close` is 4: the name is "F10" and the whole is all five
      // characters.
      items.push_back(Bracketed(script.substr(i + 1, close - i - 1), script.substr(i, close - i + 1)));
      i = close + 1;
    } else if (c == '^') {
      if (i + 1 >= script.size()) Malformed("'^' without a key", script.substr(i));
      const char symbol = script[i + 1];
      const char upper = ascii::UpperCase(symbol);
      std::optional<uint16_t> word;
      // Letters count in either case: ^k and ^K both give 250Bh. The table's symbols are no
      // letters, so the loop below cannot replace this word.
      if (upper >= 'A' && upper <= 'Z') word = keys::Ctrl(upper);
      for (const ControlKey& key : kControlKeys) {
        if (symbol == key.symbol) word = key.word;
      }
      if (!word) Malformed("bad control key", script.substr(i, 2));
      items.push_back({Kind::Key, *word, {}});
      // Both characters are used up, so the second caret of "^^" does not begin another control
      // key.
      i += 2;
    } else if (static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F) {
      // A '>' outside brackets lands here as an ordinary key.
      items.push_back({Kind::Key, keys::Typed(static_cast<uint8_t>(c)), {}});
      ++i;
    } else {
      Malformed("unprintable character (use <0xHH>)", script.substr(i, 1));
    }
  }
  return items;
}

// Tries the forms from the most specific to the hex fallback. Whole words are compared, scan code
// included, so 1C0Dh prints as <Enter> but 320Dh as ^M, though both carry the character 0Dh.
std::string FormatKey(uint16_t keyWord) {
  static const char kHex[] = "0123456789ABCDEF";
  if (std::optional<std::string_view> name = KeyNameOf(keyWord, KeyNotation::kScript)) {
    return std::string("<").append(*name).append(">");
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (keyWord == keys::Ctrl(letter)) return std::string("^") + letter;
  }
  for (const ControlKey& key : kControlKeys) {
    if (keyWord == key.word) return std::string("^") + key.symbol;
  }
  const uint8_t character = keys::Char(keyWord);
  // The scan code must be the one Typed gives. 'a' as 1E61h prints as itself, while 0061h, typed
  // with the keypad, goes on to become <0x61>.
  if (character >= 0x20 && character < 0x7F && keyWord == keys::Typed(character)) {
    return std::string(1, static_cast<char>(character));
  }
  if (keys::Scan(keyWord) == 0 && character != 0) {
    return std::string("<0x") + kHex[character >> 4] + kHex[character & 0xF] + ">";
  }
  // A word the notation has no form for: shown in hex, in brackets that
  // ParseScript rejects.
  std::string word = "<?";
  // Four hex digits, the highest first: the paste mark F000h shows as <?F000h>.
  for (int shiftBy = 12; shiftBy >= 0; shiftBy -= 4) word += kHex[(keyWord >> shiftBy) & 0xF];
  return word + "h>";
}

}  // namespace vell::platform
