// Key bytes and the key notation: every named key from the table of key
// names, the rest through the host's parser and printer.
#include "platform/key_notation.h"

#include <optional>
#include <stdexcept>

#include "platform/ascii.h"
#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/key_script.h"

namespace vell::platform {

namespace {

// The bytes the engine reads for a BIOS key word: its character, or 00h and
// the scan code of an extended key; Ctrl-Break (word 0) reads as ^C.
void AppendWord(KeyBytes& bytes, uint16_t word) {
  const uint8_t character = platform::keys::Char(word);
  if (character != 0) {
    bytes.push_back(character);
  } else if (word == platform::keys::kCtrlBreak) {
    bytes.push_back(0x03);
  } else {
    bytes.push_back(0x00);
    bytes.push_back(platform::keys::Scan(word));
  }
}

std::string FormatExtended(uint8_t scanCode) {
  // Scan code 0 never arrives (the BIOS word 0 is Ctrl-Break, read as ^C).
  if (scanCode == 0) return "<0x00><0x00>";
  const uint16_t word = platform::keys::Extended(scanCode);
  if (std::optional<std::string_view> name = KeyNameOf(word, KeyNotation::kKeyTable)) {
    return std::string("<").append(*name).append(">");
  }
  return platform::FormatKey(word);
}

}  // namespace

KeyBytes ParseKeys(std::string_view keys) {
  KeyBytes bytes;
  size_t from = 0;  // start of the text not yet read by the host's parser
  auto readHostKeys = [&](size_t end) {
    for (const platform::ScriptItem& item : platform::ParseScript(keys.substr(from, end - from))) {
      if (item.kind != platform::ScriptItem::Kind::Key) {
        throw std::invalid_argument("only keys belong in a key sequence: \"" + std::string(keys) + "\"");
      }
      AppendWord(bytes, item.value);
    }
  };
  for (size_t open = keys.find('<'); open != std::string_view::npos; open = keys.find('<', open + 1)) {
    const size_t close = keys.find('>', open + 1);
    if (close == std::string_view::npos) break;  // the host's parser reports it
    // The names the host's notation lacks; those it knows are left to its
    // parser with the text around them, which it reads as it would alone.
    const std::string_view name = keys.substr(open + 1, close - open - 1);
    const std::optional<uint16_t> word = KeyWordNamed(name, KeyNotation::kKeyTable);
    if (word && !KeyWordNamed(name, KeyNotation::kScript)) {
      readHostKeys(open);
      AppendWord(bytes, *word);
      from = close + 1;
    }
    open = close;
  }
  readHostKeys(keys.size());
  return bytes;
}

std::string FormatKeys(const KeyBytes& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b == 0x00) {
      if (i + 1 == bytes.size()) return text + "<0x00>";
      text += FormatExtended(bytes[++i]);
    } else if (b < 0x20 || b == 0x7F) {
      text += '^';
      text += static_cast<char>(b ^ 0x40);  // ^@ .. ^_, and ^? for DEL
    } else if (b < 0x7F && b != '^') {
      text += platform::FormatKey(platform::keys::Typed(b));
    } else {
      // As typed with Alt and the keypad; so is the caret, which alone
      // would begin a control key.
      text += platform::FormatKey(platform::keys::Word(0, b));
    }
  }
  return text;
}

KeyBytes Normalised(KeyBytes bytes) {
  for (size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i - 1] == 0x00) continue;  // a scan code stays as it is
    const uint8_t b = platform::ascii::UpperCase(bytes[i]);
    if (b >= 'A' && b <= 'Z') bytes[i] = platform::keys::ControlCode(static_cast<char>(b));
  }
  return bytes;
}

}  // namespace vell::platform
