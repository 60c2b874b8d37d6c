// The terminal's input decoder; see terminal_input.h.
//
// Sequences: ECMA-48 CSI and SS3 syntax; xterm's "PC-style function keys"
// with modifier parameters (1 + shift 1, alt 2, ctrl 4) and modifyOtherKeys
// (CSI 27;m;c~); the kitty keyboard protocol (CSI code;mods u, lock bits 64
// and 128); rxvt's suffixes ($ shift, ^ ctrl, @ both) and ESC O a..d;
// the Linux console's ESC [ [ A..E; tmux/screen's CSI 1~ and CSI 4~; the
// keypad in application mode (SS3 j..y) and in the kitty protocol.
// Control strings (ECMA-48 8.3.27 and its kin: OSC, DCS, SOS, PM, APC) are
// the answers to other programs' queries and the terminal's notices: their
// body is never kept, only their end looked for. Mouse reports come when an
// earlier program left mouse tracking on: X10's CSI M and three raw bytes,
// SGR's CSI < ... M/m and urxvt's CSI b;x;y M, the latter two like any
// unknown sequence.
// Keys come out as keyboard service 00h gives them, so the keys that only
// the enhanced service 10h knows (F11, Ctrl+Up, Alt+arrows ...) give nothing.
#include "platform/terminal_input.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/ascii.h"
#include "platform/keys.h"
#include "platform/memory_map.h"
#include "platform/cp437.h"

namespace vell::platform {

enum class TerminalInput::Named : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Enter, Tab, Backspace, Esc,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

namespace {

using Named = TerminalInput::Named;
using keys::Extended;
using keys::Word;

constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kC1StringTerminator = 0x9C;
constexpr uint8_t kX10MouseBytes = 3;
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr size_t kLongestSequence = 32;

// The key words of the named keys, by the modifier that decides (Alt over
// Ctrl over Shift). kNone: service 00h has no word for it.
struct NamedWords {
  uint16_t plain, shift, ctrl, alt;
};
constexpr NamedWords kNamedWords[] = {
    /* Up        */ {Extended(keys::scan::kUp), Extended(keys::scan::kUp), kNone, kNone},
    /* Down      */ {Extended(keys::scan::kDown), Extended(keys::scan::kDown), kNone, kNone},
    /* Left      */ {Extended(keys::scan::kLeft), Extended(keys::scan::kLeft), Extended(keys::scan::kCtrlLeft), kNone},
    /* Right     */ {Extended(keys::scan::kRight), Extended(keys::scan::kRight), Extended(keys::scan::kCtrlRight), kNone},
    /* Home      */ {Extended(keys::scan::kHome), Extended(keys::scan::kHome), Extended(keys::scan::kCtrlHome), kNone},
    /* End       */ {Extended(keys::scan::kEnd), Extended(keys::scan::kEnd), Extended(keys::scan::kCtrlEnd), kNone},
    /* PgUp      */ {Extended(keys::scan::kPgUp), Extended(keys::scan::kPgUp), Extended(keys::scan::kCtrlPgUp), kNone},
    /* PgDn      */ {Extended(keys::scan::kPgDn), Extended(keys::scan::kPgDn), Extended(keys::scan::kCtrlPgDn), kNone},
    /* Ins       */ {Extended(keys::scan::kIns), Extended(keys::scan::kIns), kNone, kNone},
    /* Del       */ {Extended(keys::scan::kDel), Extended(keys::scan::kDel), kNone, kNone},
    /* Enter     */ {keys::kEnter, keys::kEnter, Word(0x1C, 0x0A), kNone},
    /* Tab       */ {keys::kTab, Extended(keys::scan::kShiftTab), kNone, kNone},
    /* Backspace */ {keys::kBackspace, keys::kBackspace, keys::kCtrlBackspace, kNone},
    /* Esc       */ {keys::kEsc, keys::kEsc, keys::kEsc, keys::kEsc},
};
static_assert(std::size(kNamedWords) == static_cast<size_t>(Named::F1));

using keys::scan::kAltDigit1;
using keys::scan::kAltEquals;
using keys::scan::kAltF1;
using keys::scan::kAltMinus;
using keys::scan::kCtrlF1;
using keys::scan::kShiftF1;

// The key words of the control bytes 00h..1Fh as a terminal sends them.
constexpr uint16_t kControlWords[32] = {
    Word(0x03, 0x00),  // 00h ^@ (Ctrl+2)
    keys::Ctrl('A'), keys::Ctrl('B'), keys::Ctrl('C'), keys::Ctrl('D'),  // 01h-04h
    keys::Ctrl('E'), keys::Ctrl('F'), keys::Ctrl('G'),                   // 05h-07h
    keys::kBackspace,                                                    // 08h
    keys::kTab,                                                          // 09h
    keys::Ctrl('J'), keys::Ctrl('K'), keys::Ctrl('L'),                   // 0Ah-0Ch
    keys::kEnter,                                                        // 0Dh
    keys::Ctrl('N'), keys::Ctrl('O'), keys::Ctrl('P'), keys::Ctrl('Q'),  // 0Eh-11h
    keys::Ctrl('R'), keys::Ctrl('S'), keys::Ctrl('T'), keys::Ctrl('U'),  // 12h-15h
    keys::Ctrl('V'), keys::Ctrl('W'), keys::Ctrl('X'), keys::Ctrl('Y'),  // 16h-19h
    keys::Ctrl('Z'),                                                     // 1Ah
    keys::kEsc,                                                          // 1Bh
    Word(0x2B, 0x1C),  // 1Ch ^backslash
    Word(0x1B, 0x1D),  // 1Dh ^]
    Word(0x07, 0x1E),  // 1Eh ^^ (Ctrl+6)
    Word(0x0C, 0x1F),  // 1Fh ^_ (Ctrl+-)
};
static_assert(std::size(kControlWords) == 32);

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

// ESC and these begin OSC, DCS, SOS, PM and APC.
bool BeginsString(uint8_t afterEsc) {
  return afterEsc == ']' || afterEsc == 'P' || afterEsc == 'X' || afterEsc == '^' || afterEsc == '_';
}
// Their C1 forms: the same letter + 40h.
bool IsC1StringIntroducer(uint32_t c) { return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F; }

bool IsPrivateMarker(char c) { return c == '<' || c == '=' || c == '>' || c == '?'; }
// rxvt's keys end in '$' after a single number; elsewhere (DECRPM's answer
// CSI 4;2$y) '$' is an intermediate byte.
bool IsRxvtNumber(std::string_view parameters, std::string_view intermediates) {
  return !parameters.empty() && intermediates.empty() &&
         std::all_of(parameters.begin(), parameters.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

void TerminalInput::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

bool TerminalInput::Pending() const {
  switch (state_) {
    case State::Esc:
    case State::EscEsc:
    case State::Csi:
    case State::Ss3:
    case State::CsiBracket:
    case State::Utf8:
    case State::String:
    case State::StringEsc:
    case State::Mouse:
      return true;
    default:
      return false;
  }
}

void TerminalInput::Flush() {
  switch (state_) {
    case State::Esc:
      state_ = State::Ground;
      EmitWord(keys::kEsc);
      break;
    case State::EscEsc:
      state_ = State::Ground;
      EmitWord(keys::kEsc);
      EmitWord(keys::kEsc);
      break;
    case State::Ss3:
      // ESC O and nothing after it was Alt+Shift+O.
      state_ = State::Ground;
      if (sequence_.empty() && !alt_) EmitChar('O', kAlt);
      break;
    case State::Csi:
    case State::CsiBracket:
    case State::Mouse:
      state_ = State::Ground;
      break;
    case State::String:
      DropString();
      break;
    case State::StringEsc:
      // Cut off: dropped, the ESC after a body with it as the first half of
      // ST; after no body it was the Esc key.
      DropString();
      if (!stringBody_) EmitWord(keys::kEsc);
      break;
    case State::Utf8:
      if (utf8Paste_) {
        state_ = State::Paste;
      } else {
        state_ = State::Ground;
        if (utf8Have_ == 1) Meta(utf8_[0]);  // else a character cut short: dropped
      }
      break;
    default:
      break;
  }
  if (!InPaste()) alt_ = false;
}

void TerminalInput::Byte(uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      break;
    case State::Esc:
      AfterEsc(byte);
      break;
    case State::EscEsc:
      AfterEscEsc(byte);
      break;
    case State::Csi:
      CsiByte(byte);
      break;
    case State::Ss3:
      Ss3Byte(byte);
      break;
    case State::CsiBracket:
      CsiBracketByte(byte);
      break;
    case State::Utf8:
      Utf8Byte(byte);
      break;
    case State::Paste:
    case State::PasteEsc:
      PasteByte(byte);
      break;
    case State::String:
      StringByte(byte);
      break;
    case State::StringEsc:
      StringEscByte(byte);
      break;
    case State::Mouse:
      MouseByte(byte);
      break;
  }
}

void TerminalInput::AfterEscEsc(uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    // ESC ESC [ ...: rxvt's Alt with a function key, or the Esc key
    // typed just before a cursor key (EmitNamed tells them apart).
    alt_ = true;
    state_ = byte == '[' ? State::Csi : State::Ss3;
    sequence_.clear();
    intermediates_.clear();
    overlong_ = false;
  } else {
    EmitWord(keys::kEsc);
    state_ = State::Esc;
    AfterEsc(byte);
  }
}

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

void TerminalInput::EndPaste() {
  if (!InPaste() && !(state_ == State::Utf8 && utf8Paste_)) return;
  state_ = State::Ground;
  alt_ = false;
  pasteCr_ = false;
  EmitPaste();
}

void TerminalInput::Notify(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  events.push_back(event);
}

void TerminalInput::EmitPaste() {
  if (pasted_.empty()) return;
  InputEvent event;
  event.kind = InputEvent::Kind::Paste;
  event.text = std::move(pasted_);
  pasted_.clear();
  events.push_back(std::move(event));
}

void TerminalInput::PasteChar(uint32_t c) {
  if (const std::optional<uint8_t> code = cp437::FromUnicode(c)) {
    pasted_ += static_cast<char>(*code);
  } else {
    Notify(InputEvent::Kind::Unshowable);
  }
}

void TerminalInput::BeginString(uint8_t introducer, StringForm form) {
  state_ = State::String;
  alt_ = false;
  stringIntroducer_ = introducer;
  stringForm_ = form;
  stringBody_ = false;
  stringC2_ = false;
}

void TerminalInput::StringByte(uint8_t byte) {
  const bool st = byte == kC1StringTerminator &&
                  (stringForm_ == StringForm::C1 || (stringForm_ == StringForm::Utf8 && stringC2_));
  if (byte == kBel || st) {
    state_ = State::Ground;
  } else if (byte == kEscByte) {
    state_ = State::StringEsc;
  } else {
    stringBody_ = true;
    stringC2_ = byte == 0xC2;
  }
}

void TerminalInput::StringEscByte(uint8_t byte) {
  if (byte == '\\') {
    state_ = State::Ground;
    return;
  }
  // No ST: the string ends here, and the ESC begins what follows.
  DropString();
  state_ = State::Esc;
  AfterEsc(byte);
}

// Ends a string without its terminator. ESC P or ESC X with no body was no
// string but Alt with P or X, typed alone or just before another key.
void TerminalInput::DropString() {
  state_ = State::Ground;
  if (!stringBody_ && stringForm_ == StringForm::Escape) EmitChar(stringIntroducer_, kAlt);
}

// A control or 8-bit byte cannot be part of a sequence: the sequence is
// dropped and the byte starts afresh.
void TerminalInput::Abandon(uint8_t byte) {
  state_ = State::Ground;
  alt_ = false;
  Byte(byte);
}

void TerminalInput::Ground(uint8_t byte) {
  if (byte == kEscByte) {
    state_ = State::Esc;
  } else if (byte < 0x20) {
    EmitControl(byte);
  } else if (byte == 0x7F) {
    EmitNamed(Named::Backspace, 0);
  } else if (byte < 0x80) {
    EmitChar(byte, 0);
  } else {
    uint8_t need = byte >= 0xC2 && byte <= 0xDF   ? 1
                   : byte >= 0xE0 && byte <= 0xEF ? 2
                   : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                  : 0;
    if (IsC1StringIntroducer(byte)) {
      BeginString(byte, StringForm::C1);
      return;
    }
    if (need == 0) {
      Meta(byte);
      return;
    }
    utf8_[0] = byte;
    utf8Have_ = 1;
    utf8Need_ = need;
    utf8Paste_ = false;
    state_ = State::Utf8;
  }
}

void TerminalInput::AfterEsc(uint8_t byte) {
  sequence_.clear();
  intermediates_.clear();
  overlong_ = false;
  if (byte == '[') {
    state_ = State::Csi;
  } else if (byte == 'O') {
    state_ = State::Ss3;
  } else if (byte == kEscByte) {
    state_ = State::EscEsc;
  } else if (BeginsString(byte)) {
    BeginString(byte, StringForm::Escape);
  } else if (byte < 0x20 || byte == 0x7F) {
    // Esc followed at once by a control key: both keys.
    state_ = State::Ground;
    EmitWord(keys::kEsc);
    Ground(byte);
  } else if (byte < 0x7F) {
    state_ = State::Ground;
    EmitChar(byte, kAlt);
  } else {
    state_ = State::Ground;
    alt_ = true;
    Ground(byte);
  }
}

void TerminalInput::Utf8Byte(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // Not UTF-8 after all: outside a paste a first byte alone was a meta
    // key; a character cut short after its continuation bytes is dropped.
    if (utf8Paste_) {
      state_ = State::Paste;
      PasteByte(byte);
    } else {
      state_ = State::Ground;
      if (utf8Have_ == 1) Meta(utf8_[0]);
      else alt_ = false;
      Byte(byte);
    }
    return;
  }
  utf8_[utf8Have_++] = byte;
  if (utf8Have_ <= utf8Need_) return;
  uint32_t c = utf8_[0] & (utf8Need_ == 1 ? 0x1F : utf8Need_ == 2 ? 0x0F : 0x07);
  for (int i = 1; i <= utf8Need_; ++i) c = c << 6 | (utf8_[i] & 0x3F);
  state_ = utf8Paste_ ? State::Paste : State::Ground;
  if (!utf8Paste_ && IsC1StringIntroducer(c)) {
    BeginString(static_cast<uint8_t>(c), StringForm::Utf8);
    return;
  }
  bool overlong = (utf8Need_ == 2 && c < 0x800) || (utf8Need_ == 3 && c < 0x10000);
  bool invalid = overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
  if (!invalid && utf8Paste_) {
    PasteChar(c);
  } else if (!invalid) {
    EmitChar(c, 0);
  }
  alt_ = false;
}

void TerminalInput::PasteByte(uint8_t byte) {
  if (state_ == State::PasteEsc) {
    if (byte == static_cast<uint8_t>(kPasteEnd[pasteMatch_])) {
      if (++pasteMatch_ == kPasteEnd.size()) {
        state_ = State::Ground;
        EmitPaste();
      }
      return;
    }
    // Not the end marker: the ESC is dropped, what followed it is text.
    state_ = State::Paste;
    std::string_view rest = kPasteEnd.substr(1, pasteMatch_ - 1);
    for (char c : rest) PasteByte(static_cast<uint8_t>(c));
    PasteByte(byte);
    return;
  }
  bool afterCr = pasteCr_;
  pasteCr_ = byte == '\r';
  if (byte == kEscByte) {
    state_ = State::PasteEsc;
    pasteMatch_ = 1;
  } else if (byte == '\r' || (byte == '\n' && !afterCr)) {
    pasted_ += '\r';
  } else if (byte == '\n') {
    // The LF of a CR LF: the same line end.
  } else if (byte < 0x80) {
    // Tabs and the other control bytes too: pasted text runs no command.
    pasted_ += static_cast<char>(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8_[0] = byte;
    utf8Have_ = 1;
    utf8Need_ = byte <= 0xDF ? 1 : byte <= 0xEF ? 2 : 3;
    utf8Paste_ = true;
    state_ = State::Utf8;
  }
}

void TerminalInput::Meta(uint8_t byte) {
  uint8_t c = byte & 0x7F;
  alt_ = false;
  if (c >= 0x20 && c < 0x7F) EmitChar(c, kAlt);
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

void TerminalInput::EmitNamed(Named key, unsigned mods) {
  const bool escPrefix = alt_;
  if (alt_) mods |= kAlt;
  alt_ = false;
  if (key == Named::F12) {
    InputEvent event;
    event.kind = InputEvent::Kind::ToggleScrollLock;
    events.push_back(event);
    return;
  }
  if (key == Named::F11) return;
  if (key >= Named::F1) {
    uint8_t n = static_cast<uint8_t>(static_cast<int>(key) - static_cast<int>(Named::F1));
    uint8_t scan = (mods & kAlt)     ? kAltF1 + n
                   : (mods & kCtrl)  ? kCtrlF1 + n
                   : (mods & kShift) ? kShiftF1 + n
                                     : keys::scan::kF1 + n;
    EmitWord(Extended(scan));
    return;
  }
  const NamedWords& words = kNamedWords[static_cast<int>(key)];
  // An ESC prefix before a key that has no Alt form here (a cursor or
  // editing key) was the Esc key typed just before it, the two arriving in
  // one read: both keys count, so that neither is lost.
  if (escPrefix && words.alt == kNone) {
    EmitWord(keys::kEsc);
    mods &= ~kAlt;
  }
  EmitWord((mods & kAlt)     ? words.alt
           : (mods & kCtrl)  ? words.ctrl
           : (mods & kShift) ? words.shift
                             : words.plain);
}

void TerminalInput::EmitChar(uint32_t c, unsigned mods) {
  if (alt_) mods |= kAlt;
  alt_ = false;
  if (c == 0x7F) {
    EmitNamed(Named::Backspace, mods);
    return;
  }
  if (c < 0x20) return;
  if (c >= 0x80) {
    auto code = cp437::FromUnicode(c);
    if (!code) {
      // A character the PC set cannot show is never dropped without a word.
      Notify(InputEvent::Kind::Unshowable);
    } else if (!(mods & (kAlt | kCtrl))) {
      EmitWord(keys::Typed(*code));
    }
    return;
  }
  if (mods & kAlt) {
    if (IsLetter(c)) EmitWord(keys::Alt(ascii::UpperCase(static_cast<char>(c))));
    else if (c >= '1' && c <= '9') EmitWord(Extended(static_cast<uint8_t>(kAltDigit1 + (c - '1'))));
    else if (c == '0') EmitWord(Extended(kAltDigit1 + 9));
    else if (c == '-') EmitWord(Extended(kAltMinus));
    else if (c == '=') EmitWord(Extended(kAltEquals));
    return;
  }
  if (mods & kCtrl) {
    if (IsLetter(c)) {
      EmitWord(keys::Ctrl(ascii::UpperCase(static_cast<char>(c))));
      return;
    }
    switch (c) {
      case ' ': EmitWord(keys::kSpace); return;
      case '2': case '@': EmitWord(kControlWords[0x00]); return;
      case '[': EmitWord(Word(0x1A, 0x1B)); return;
      case '\\': EmitWord(kControlWords[0x1C]); return;
      case ']': EmitWord(kControlWords[0x1D]); return;
      case '6': case '^': EmitWord(kControlWords[0x1E]); return;
      case '-': case '_': EmitWord(kControlWords[0x1F]); return;
      default: return;
    }
  }
  if (mods & kShift) c = ascii::UpperCase(static_cast<uint8_t>(c));
  EmitWord(keys::Typed(static_cast<uint8_t>(c)));
}

void TerminalInput::EmitControl(uint8_t byte) {
  alt_ = false;
  EmitWord(kControlWords[byte]);
}

void TerminalInput::EmitWord(uint16_t word) {
  if (word == kNone) return;
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.word = word;
  events.push_back(event);
}

}  // namespace vell::platform
