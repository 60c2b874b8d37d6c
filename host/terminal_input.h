// The terminal's input decoder: bytes as a terminal sends them in, BIOS key
// words (as keyboard service 00h delivers them) and host events out.
//
// It knows the sequences of xterm and its followers (CSI and SS3 forms with
// modifier parameters, modifyOtherKeys, the kitty keyboard protocol), rxvt,
// the Linux console and tmux/screen; Alt as an ESC prefix and as 8-bit meta;
// UTF-8 text (turned into the CP437 byte; a character without one is told,
// so that the host can beep);
// bracketed paste (its text whole, as one event); and the terminal's answers to the host's queries. An
// unknown sequence is dropped whole, and so are control strings (OSC, DCS,
// SOS, PM and APC, ended by BEL or ST) and mouse reports (X10, SGR, urxvt),
// whatever the decoder was in the middle of. It reads no clock: the caller
// says when the input has gone quiet (Flush), which is what makes a lone ESC
// the Esc key, and when a paste has waited too long for its end (EndPaste).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace vell::platform {

struct InputEvent {
  enum class Kind : uint8_t {
    Key,               // word: a BIOS key word
    ToggleScrollLock,  // the host's Scroll Lock key (F12) was pressed
    LockState,         // locks: Caps and Num Lock as a key's modifiers report them
    KeyboardFlags,     // value: the kitty keyboard flags the terminal reports
    DeviceAttributes,  // the terminal answered a primary device-attributes query
    ModeReport,        // value: a DEC private mode, detail: its state (DECRPM)
    Unshowable,        // a character typed that the PC set has no code for
    Paste,             // text: a bracketed paste, in the PC set, each line end a CR
  };
  Kind kind = Kind::Key;
  uint16_t word = 0;
  uint16_t value = 0;
  uint8_t detail = 0;
  uint8_t locks = 0;  // shift-state lock bits (memory_map.h shift::kCapsLock ...)
  std::string text;

  bool operator==(const InputEvent&) const = default;
};

class TerminalInput {
 public:
  // Modifier bits as xterm numbers them (the parameter is 1 + these bits).
  static constexpr unsigned kShift = 1;
  static constexpr unsigned kAlt = 2;
  static constexpr unsigned kCtrl = 4;

  // Asked for the modifiers held now when a cursor or function key arrives
  // without a modifier parameter (the Linux console sends Ctrl+Left as Left).
  // Returns kShift/kAlt/kCtrl bits. Unset: no modifiers.
  std::function<unsigned()> heldModifiers;
  // Set once the terminal speaks the kitty keyboard protocol: from then on
  // every CSI-encoded key carries the Caps and Num Lock state, and a
  // LockState event comes before each such key.
  bool reportsLocks = false;

  // Decodes `bytes`, appending to `events`.
  void Feed(std::string_view bytes);
  // A partial sequence (or a lone ESC) waits for more bytes.
  bool Pending() const;
  // The input has been quiet for the ESC wait: a lone ESC is the Esc key, a
  // lone meta byte is Alt with its letter, an unfinished sequence is dropped.
  void Flush();
  bool InPaste() const { return state_ == State::Paste || state_ == State::PasteEsc; }
  // The paste's end marker has not come for a long pause: paste mode ends,
  // and what was held of an end marker or a character is dropped.
  void EndPaste();

  std::deque<InputEvent> events;

  enum class Named : uint8_t;  // the keys that have a name, not a character

 private:
  enum class State : uint8_t {
    Ground, Esc, EscEsc, Csi, Ss3, CsiBracket, Utf8, Paste, PasteEsc,
    String,     // in a control string's body
    StringEsc,  // an ESC in a control string: ST, or the start of what follows
    Mouse,      // the three bytes of an X10 mouse report
  };
  // How a control string began, which decides how it may end: ESC and a
  // letter (BEL or ESC \), an 8-bit C1 byte (also 9Ch), a C1 character in
  // UTF-8 (also C2h 9Ch).
  enum class StringForm : uint8_t { Escape, C1, Utf8 };
  void Byte(uint8_t byte);
  void Abandon(uint8_t byte);
  void Ground(uint8_t byte);
  void AfterEsc(uint8_t byte);
  void AfterEscEsc(uint8_t byte);
  void CsiByte(uint8_t byte);
  void Ss3Byte(uint8_t byte);
  void CsiBracketByte(uint8_t byte);
  void MouseByte(uint8_t byte);
  void Utf8Byte(uint8_t byte);
  void PasteByte(uint8_t byte);
  void PasteChar(uint32_t c);  // a pasted character beyond ASCII
  void EmitPaste();
  void Notify(InputEvent::Kind kind);  // an event that carries nothing
  void BeginString(uint8_t introducer, StringForm form);
  void StringByte(uint8_t byte);
  void StringEscByte(uint8_t byte);
  void DropString();
  struct Parameters;  // a CSI or SS3 sequence's parameters
  void DispatchCsi(uint8_t final);
  void CsiAnswer(uint8_t final, const Parameters& p);
  void CsiKey(uint8_t final, const Parameters& p);
  void CsiNumbered(uint8_t final, const Parameters& p);
  void DispatchSs3(uint8_t final);
  void DispatchNumbered(int number, unsigned mods);
  void DispatchCsiU(unsigned code, unsigned mods);
  void Meta(uint8_t byte);

  void EmitNamed(Named key, unsigned mods);
  void EmitChar(uint32_t codepoint, unsigned mods);
  void EmitControl(uint8_t byte);
  void EmitWord(uint16_t word);
  void EmitLocks(unsigned rawMods);
  unsigned Modifiers(int parameter, bool& hasMods);
  unsigned LegacyModifiers();

  State state_ = State::Ground;
  bool alt_ = false;         // an ESC prefix applies to the next key
  bool pasteCr_ = false;     // the last pasted byte was CR (a following LF is the same line end)
  std::string pasted_;       // the paste's text so far
  std::string sequence_;       // parameter bytes of a CSI or SS3 sequence
  std::string intermediates_;  // its intermediate bytes
  bool overlong_ = false;    // the sequence grew past any known one: drop it at its end
  uint8_t utf8_[4] = {};
  uint8_t utf8Have_ = 0;
  uint8_t utf8Need_ = 0;
  bool utf8Paste_ = false;     // the UTF-8 character is part of a paste
  uint8_t pasteMatch_ = 0;   // bytes of the paste end marker matched so far
  uint8_t stringIntroducer_ = 0;  // the byte that began the control string
  StringForm stringForm_ = StringForm::Escape;
  bool stringBody_ = false;  // a byte of the string's body has come
  bool stringC2_ = false;    // its last byte was C2h (UTF-8 form: ST may follow)
  uint8_t mouseLeft_ = 0;    // bytes of the X10 mouse report still to come
};

}  // namespace vell::platform
