// The terminal's input decoder, the key words it gives: for a named key by
// its modifiers, for a character and for a control byte; see
// terminal_input.h.
//
// Keys come out as keyboard service 00h gives them, so the keys that only
// the enhanced service 10h knows (F11, Ctrl+Up, Alt+arrows ...) give nothing.
#include "host/terminal_input.h"

#include <iterator>
#include <optional>

#include "platform/ascii.h"
#include "platform/keys.h"
#include "platform/cp437.h"
#include "host/terminal_input_keys.h"

namespace vell::platform {

namespace {

using Named = TerminalInput::Named;
using keys::Extended;
using keys::Word;

constexpr uint16_t kNone = 0xFFFF;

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

bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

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
