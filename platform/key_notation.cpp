// Key bytes and the key notation: the host's parser and printer for the keys
// it knows, and a table of the further extended keys a terminal sends.
#include "platform/key_notation.h"

#include <optional>
#include <stdexcept>

#include "platform/ascii.h"
#include "platform/keys.h"
#include "platform/scripted_host.h"

namespace vell::platform {

namespace {

namespace scan = platform::keys::scan;

struct ExtraKey {
  std::string name;
  uint8_t scan;
};

// The extended keys a terminal sends that the host's notation cannot name.
const std::vector<ExtraKey>& ExtraKeys() {
  static const std::vector<ExtraKey> table = [] {
    std::vector<ExtraKey> keys;
    for (uint8_t n = 0; n < 10; ++n) {
      const std::string f = std::string("F") + std::to_string(n + 1);
      keys.push_back({"Shift-" + f, static_cast<uint8_t>(scan::kShiftF1 + n)});
      keys.push_back({"Ctrl-" + f, static_cast<uint8_t>(scan::kCtrlF1 + n)});
      keys.push_back({"Alt-" + f, static_cast<uint8_t>(scan::kAltF1 + n)});
    }
    for (uint8_t n = 0; n < 10; ++n) {
      keys.push_back({"Alt-" + std::to_string((n + 1) % 10), static_cast<uint8_t>(scan::kAltDigit1 + n)});
    }
    keys.push_back({"Alt--", scan::kAltMinus});
    keys.push_back({"Alt-=", scan::kAltEquals});
    keys.push_back({"Shift-Tab", scan::kShiftTab});
    return keys;
  }();
  return table;
}

std::optional<uint8_t> ExtraScan(std::string_view name) {
  for (const ExtraKey& key : ExtraKeys()) {
    if (platform::ascii::EqualIgnoringCase(name, key.name)) return key.scan;
  }
  return std::nullopt;
}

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
  for (const ExtraKey& key : ExtraKeys()) {
    if (key.scan == scanCode) return "<" + key.name + ">";
  }
  // Scan code 0 never arrives (the BIOS word 0 is Ctrl-Break, read as ^C).
  if (scanCode == 0) return "<0x00><0x00>";
  return platform::FormatKey(platform::keys::Extended(scanCode));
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
    if (std::optional<uint8_t> scanCode = ExtraScan(keys.substr(open + 1, close - open - 1))) {
      readHostKeys(open);
      bytes.push_back(0x00);
      bytes.push_back(*scanCode);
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
