// The terminal's input decoder, its CSI and SS3 sequences: their bytes, their
// parameters, and the keys and answers to the host's queries they stand for;
// see terminal_input.h.
//
// Sequences: ECMA-48 CSI and SS3 syntax; xterm's "PC-style function keys"
// with modifier parameters (1 + shift 1, alt 2, ctrl 4) and modifyOtherKeys
// (CSI 27;m;c~); the kitty keyboard protocol (CSI code;mods u, lock bits 64
// and 128); rxvt's suffixes ($ shift, ^ ctrl, @ both) and ESC O a..d;
// the Linux console's ESC [ [ A..E; tmux/screen's CSI 1~ and CSI 4~; the
// keypad in application mode (SS3 j..y) and in the kitty protocol.
// Mouse reports come when an earlier program left mouse tracking on: X10's
// CSI M and three raw bytes, SGR's CSI < ... M/m and urxvt's CSI b;x;y M,
// the latter two like any unknown sequence.
#include "host/terminal_input.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/memory_map.h"
#include "host/terminal_input_keys.h"

namespace vell::platform {

namespace {

using Named = TerminalInput::Named;

constexpr uint8_t kX10MouseBytes = 3;
constexpr size_t kLongestSequence = 32;

// The keypad's keys in the kitty protocol, from code 57399 on: a character,
// or a named key (Num Lock off), or nothing (the 5 in the middle).
struct KeypadKey {
  char character;
  std::optional<Named> named;
};
constexpr unsigned kKittyKeypadFirst = 57399;
constexpr KeypadKey kKittyKeypad[] = {
    {'0', {}}, {'1', {}}, {'2', {}}, {'3', {}}, {'4', {}},  // 57399 KP_0 ..
    {'5', {}}, {'6', {}}, {'7', {}}, {'8', {}}, {'9', {}},  // .. 57408 KP_9
    {'.', {}}, {'/', {}}, {'*', {}}, {'-', {}}, {'+', {}},  // 57409 KP_DECIMAL .. KP_ADD
    {0, Named::Enter}, {'=', {}}, {',', {}},                // 57414 KP_ENTER, KP_EQUAL, KP_SEPARATOR
    {0, Named::Left}, {0, Named::Right}, {0, Named::Up}, {0, Named::Down},  // 57417 KP_LEFT ..
    {0, Named::PgUp}, {0, Named::PgDn}, {0, Named::Home}, {0, Named::End},  // 57421 KP_PAGE_UP ..
    {0, Named::Ins}, {0, Named::Del}, {0, {}},                              // 57425 KP_INSERT .. KP_BEGIN
};
static_assert(std::size(kKittyKeypad) == 57427 - 57399 + 1);

// The keypad in application mode (DECKPAM, which an earlier program may have
// left on): SS3 with the finals j to y.
constexpr char kApplicationKeypad[] = "*+,-./0123456789";  // j k l m n o p..y
static_assert(std::size(kApplicationKeypad) - 1 == 'y' - 'j' + 1);

bool IsPrivateMarker(char c) { return c == '<' || c == '=' || c == '>' || c == '?'; }
// rxvt's keys end in '$' after a single number; elsewhere (DECRPM's answer
// CSI 4;2$y) '$' is an intermediate byte.
bool IsRxvtNumber(std::string_view parameters, std::string_view intermediates) {
  return !parameters.empty() && intermediates.empty() &&
         std::all_of(parameters.begin(), parameters.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Parameters of a CSI or SS3 sequence: up to 8, each with up to 4
// colon-separated parts; -1 where one is absent. An answer may carry more
// (xterm's device attributes list a dozen): those are not kept.
struct TerminalInput::Parameters {
  static constexpr int kMax = 8;
  static constexpr int kParts = 4;
  int value[kMax][kParts];
  bool valid = true;   // only digits, ';' and ':', numbers and parts that fit
  bool whole = true;   // no more than kMax parameters

  explicit Parameters(std::string_view text) {
    for (auto& p : value) std::fill(std::begin(p), std::end(p), -1);
    int index = 0, part = 0;
    for (char c : text) {
      if (c == ';') {
        part = 0;
        if (++index >= kMax) whole = false;
      } else if (c == ':') {
        if (++part >= kParts) valid = false;
      } else if (c >= '0' && c <= '9') {
        if (index >= kMax || part >= kParts) continue;
        int& v = value[index][part];
        if (v > 0xFFFFF) continue;  // already too large for any parameter
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
        if (v > 0xFFFFF) valid = false;
      } else {
        valid = false;
      }
    }
  }
  int operator[](int index) const { return value[index][0]; }
};

void TerminalInput::CsiByte(uint8_t byte) {
  if (byte == '[' && sequence_.empty() && intermediates_.empty()) {
    state_ = State::CsiBracket;
  } else if (byte == '$' && !overlong_ && IsRxvtNumber(sequence_, intermediates_)) {
    DispatchCsi(byte);  // rxvt's Shift suffix, in the place of a final byte
  } else if (byte >= 0x30 && byte <= 0x3F) {
    if (!intermediates_.empty() || sequence_.size() >= kLongestSequence) overlong_ = true;
    else sequence_.push_back(static_cast<char>(byte));
  } else if (byte >= 0x20 && byte <= 0x2F) {
    if (intermediates_.size() >= 2) overlong_ = true;
    else intermediates_.push_back(static_cast<char>(byte));
  } else if (byte >= 0x40 && byte <= 0x7E) {
    DispatchCsi(byte);
  } else {
    Abandon(byte);
  }
}

void TerminalInput::Ss3Byte(uint8_t byte) {
  if (byte >= 0x30 && byte <= 0x3F) {
    if (sequence_.size() >= kLongestSequence) overlong_ = true;
    else sequence_.push_back(static_cast<char>(byte));
  } else if (byte >= 0x40 && byte <= 0x7E) {
    DispatchSs3(byte);
  } else {
    Abandon(byte);
  }
}

// The Linux console's F1..F5: ESC [ [ A..E.
void TerminalInput::CsiBracketByte(uint8_t byte) {
  state_ = State::Ground;
  if (byte >= 'A' && byte <= 'E') {
    EmitNamed(static_cast<Named>(static_cast<int>(Named::F1) + (byte - 'A')), LegacyModifiers());
  } else if (byte < 0x20 || byte >= 0x7F) {
    Abandon(byte);
  } else {
    alt_ = false;
  }
}

void TerminalInput::MouseByte(uint8_t byte) {
  // The report's bytes are 20h and above; a control byte means it was
  // cut short, and counts.
  if (byte < 0x20) Abandon(byte);
  else if (--mouseLeft_ == 0) state_ = State::Ground;
}

unsigned TerminalInput::Modifiers(int parameter, bool& hasMods) {
  hasMods = parameter >= 1;
  unsigned bits = hasMods ? static_cast<unsigned>(parameter - 1) : 0;
  EmitLocks(bits);
  return bits & (kShift | kAlt | kCtrl);
}

unsigned TerminalInput::LegacyModifiers() {
  return heldModifiers ? heldModifiers() & (kShift | kAlt | kCtrl) : 0;
}

void TerminalInput::EmitLocks(unsigned rawMods) {
  if (!reportsLocks) return;
  InputEvent event;
  event.kind = InputEvent::Kind::LockState;
  event.locks = static_cast<uint8_t>(((rawMods & 64) ? shift::kCapsLock : 0) |
                                     ((rawMods & 128) ? shift::kNumLock : 0));
  events.push_back(event);
}

void TerminalInput::DispatchCsi(uint8_t final) {
  state_ = State::Ground;
  if (overlong_) {
    alt_ = false;
    return;
  }
  if (final == 'M' && sequence_.empty() && intermediates_.empty()) {
    // X10 mouse report: button, column and row follow as raw bytes.
    state_ = State::Mouse;
    mouseLeft_ = kX10MouseBytes;
    alt_ = false;
    return;
  }
  char marker = !sequence_.empty() && IsPrivateMarker(sequence_[0]) ? sequence_[0] : 0;
  Parameters p(marker ? std::string_view(sequence_).substr(1) : std::string_view(sequence_));
  if (!p.valid) {
    alt_ = false;
    return;
  }
  if (marker == '?') {
    CsiAnswer(final, p);
    alt_ = false;
    return;
  }
  if (marker || !intermediates_.empty() || !p.whole) {
    alt_ = false;
    return;
  }
  CsiKey(final, p);
}

// An answer to one of the host's queries: CSI ? ... with the final byte
// that names the query.
void TerminalInput::CsiAnswer(uint8_t final, const Parameters& p) {
  InputEvent event;
  if (final == 'u' && intermediates_.empty()) {
    event.kind = InputEvent::Kind::KeyboardFlags;
    event.value = static_cast<uint16_t>(p[0] < 0 ? 0 : p[0]);
    events.push_back(event);
  } else if (final == 'c' && intermediates_.empty()) {
    event.kind = InputEvent::Kind::DeviceAttributes;
    events.push_back(event);
  } else if (final == 'y' && intermediates_ == "$" && p[0] >= 0) {
    event.kind = InputEvent::Kind::ModeReport;
    event.value = static_cast<uint16_t>(p[0]);
    event.detail = static_cast<uint8_t>(p[1] < 0 ? 0 : p[1]);
    events.push_back(event);
  }
}

// A key in a CSI sequence: a cursor or function key by its final byte, a
// numbered key, or a character in the kitty protocol.
void TerminalInput::CsiKey(uint8_t final, const Parameters& p) {
  bool hasMods = false;
  auto cursorKey = [&](Named key) {
    unsigned mods = Modifiers(p[1], hasMods);
    EmitNamed(key, hasMods ? mods : LegacyModifiers());
  };
  switch (final) {
    case 'A': cursorKey(Named::Up); return;
    case 'B': cursorKey(Named::Down); return;
    case 'C': cursorKey(Named::Right); return;
    case 'D': cursorKey(Named::Left); return;
    case 'H': cursorKey(Named::Home); return;
    case 'F': cursorKey(Named::End); return;
    case 'P': cursorKey(Named::F1); return;
    case 'Q': cursorKey(Named::F2); return;
    case 'S': cursorKey(Named::F4); return;
    case 'R':
      // CSI 1;m R is F3 with modifiers; any other row is a cursor report.
      if (p[0] <= 1) cursorKey(Named::F3);
      else alt_ = false;
      return;
    case 'Z': {
      unsigned mods = Modifiers(p[1], hasMods);
      EmitNamed(Named::Tab, mods | kShift);
      return;
    }
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt: Shift with an arrow.
      constexpr Named kArrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
      EmitLocks(0);
      EmitNamed(kArrows[final - 'a'], kShift);
      return;
    }
    case '~': case '^': case '$': case '@':
      CsiNumbered(final, p);
      return;
    case 'u': {
      if (p[0] < 0 || p.value[1][1] == 3) {  // a key release (kitty event type 3)
        alt_ = false;
        return;
      }
      unsigned mods = Modifiers(p[1], hasMods);
      DispatchCsiU(static_cast<unsigned>(p[0]), mods);
      return;
    }
    default:
      alt_ = false;
      return;
  }
}

// CSI number ~ and rxvt's forms of it (^ Ctrl, $ Shift, @ both): a numbered
// key, xterm's modifyOtherKeys, or the start of a bracketed paste.
void TerminalInput::CsiNumbered(uint8_t final, const Parameters& p) {
  bool hasMods = false;
  if (final == '~' && p[0] == 27) {
    // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
    unsigned mods = Modifiers(p[1], hasMods);
    if (p[2] >= 0) DispatchCsiU(static_cast<unsigned>(p[2]), mods);
    else alt_ = false;
    return;
  }
  if (final == '~' && p[0] == 200) {
    state_ = State::Paste;
    pasteCr_ = false;
    pasted_.clear();
    alt_ = false;
    return;
  }
  unsigned mods = Modifiers(p[1], hasMods);
  unsigned suffix = final == '^' ? kCtrl : final == '$' ? kShift : final == '@' ? kCtrl | kShift : 0;
  if (suffix) hasMods = true;
  DispatchNumbered(p[0], hasMods ? mods | suffix : LegacyModifiers());
}

void TerminalInput::DispatchSs3(uint8_t final) {
  state_ = State::Ground;
  Parameters p(sequence_);
  constexpr std::string_view kKnownFinals = "ABCDHFPQRSMXabcd";
  const bool known = kKnownFinals.find(static_cast<char>(final)) != std::string_view::npos ||
                     (final >= 'j' && final <= 'y');
  if (overlong_ || !p.valid || !p.whole || !known) {
    alt_ = false;
    return;
  }
  bool hasMods = false;
  unsigned mods = Modifiers(p[0], hasMods);
  if (!hasMods) mods = LegacyModifiers();
  switch (final) {
    case 'A': EmitNamed(Named::Up, mods); return;
    case 'B': EmitNamed(Named::Down, mods); return;
    case 'C': EmitNamed(Named::Right, mods); return;
    case 'D': EmitNamed(Named::Left, mods); return;
    case 'H': EmitNamed(Named::Home, mods); return;
    case 'F': EmitNamed(Named::End, mods); return;
    case 'P': EmitNamed(Named::F1, mods); return;
    case 'Q': EmitNamed(Named::F2, mods); return;
    case 'R': EmitNamed(Named::F3, mods); return;
    case 'S': EmitNamed(Named::F4, mods); return;
    case 'M': EmitNamed(Named::Enter, mods); return;  // keypad Enter
    case 'X': EmitChar('=', mods); return;            // keypad =
    // rxvt: Ctrl with an arrow.
    case 'a': EmitNamed(Named::Up, kCtrl); return;
    case 'b': EmitNamed(Named::Down, kCtrl); return;
    case 'c': EmitNamed(Named::Right, kCtrl); return;
    case 'd': EmitNamed(Named::Left, kCtrl); return;
    default:  // the keypad in application mode
      EmitChar(static_cast<uint8_t>(kApplicationKeypad[final - 'j']), mods);
      return;
  }
}

void TerminalInput::DispatchNumbered(int number, unsigned mods) {
  std::optional<Named> key;
  switch (number) {
    case 1: case 7: key = Named::Home; break;
    case 2: key = Named::Ins; break;
    case 3: key = Named::Del; break;
    case 4: case 8: key = Named::End; break;
    case 5: key = Named::PgUp; break;
    case 6: key = Named::PgDn; break;
    case 11: case 12: case 13: case 14: case 15:
      key = static_cast<Named>(static_cast<int>(Named::F1) + number - 11);
      break;
    case 17: case 18: case 19: case 20: case 21:
      key = static_cast<Named>(static_cast<int>(Named::F6) + number - 17);
      break;
    case 23: key = Named::F11; break;
    case 24: key = Named::F12; break;
    default: break;
  }
  if (key) EmitNamed(*key, mods);
  else alt_ = false;
}

void TerminalInput::DispatchCsiU(unsigned code, unsigned mods) {
  switch (code) {
    case 8: case 127: EmitNamed(Named::Backspace, mods); return;
    case 9: EmitNamed(Named::Tab, mods); return;
    case 13: EmitNamed(Named::Enter, mods); return;
    case 27: EmitNamed(Named::Esc, mods); return;
    default: break;
  }
  if (code >= kKittyKeypadFirst && code < kKittyKeypadFirst + std::size(kKittyKeypad)) {
    const KeypadKey& key = kKittyKeypad[code - kKittyKeypadFirst];
    if (key.character) EmitChar(static_cast<uint8_t>(key.character), mods);
    else if (key.named) EmitNamed(*key.named, mods);
    else alt_ = false;
  } else if (code < 0x20 || (code >= 0xE000 && code <= 0xF8FF)) {
    alt_ = false;  // the protocol's other private-use keys (lock keys, media keys ...)
  } else {
    EmitChar(code, mods);
  }
}

}  // namespace vell::platform
