// The terminal's input decoder; see terminal_input.h. Here are its byte
// states: the ground state, ESC, control strings, bracketed paste, UTF-8.
// terminal_input_sequences.cpp reads the CSI and SS3 sequences,
// terminal_input_keys.cpp gives the key words.
//
// Control strings (ECMA-48 8.3.27 and its kin: OSC, DCS, SOS, PM, APC) are
// the answers to other programs' queries and the terminal's notices: their
// body is never kept, only their end looked for.
#include "host/terminal_input.h"

#include <optional>

#include "platform/keys.h"
#include "platform/cp437.h"
#include "host/terminal_input_keys.h"

namespace vell::platform {

namespace {

using Named = TerminalInput::Named;

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kC1StringTerminator = 0x9C;
constexpr std::string_view kPasteEnd = "\x1b[201~";

// ESC and these begin OSC, DCS, SOS, PM and APC.
bool BeginsString(uint8_t afterEsc) {
  return afterEsc == ']' || afterEsc == 'P' || afterEsc == 'X' || afterEsc == '^' || afterEsc == '_';
}
// Their C1 forms: the same letter + 40h.
bool IsC1StringIntroducer(uint32_t c) { return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F; }

}  // namespace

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

}  // namespace vell::platform
