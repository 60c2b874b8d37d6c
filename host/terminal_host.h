// The terminal host: the virtual PC on the terminal that vell was started
// from. It puts the terminal in raw mode (every control key reaches the
// program), decodes its input into BIOS key words (terminal_input.h), draws
// the text screen when the program waits for a key (terminal_screen.h),
// sleeps in the kernel while it waits (both as terminal_timing.h decides:
// until a key, or the turn of the minute for the clock), and leaves the terminal as it found it on
// every way out: Finish, the destructor, and every signal that ends a
// process by default, whose handler only writes precomputed bytes, restores
// the saved terminal modes and removes the files being written
// (dos_keep.h), then lets the signal end the program. Once told to
// (DeliverEndRequests), it turns a hangup and the termination, interrupt
// and quit signals into a request that the program's next poll receives.
//
// F12 toggles Scroll Lock (keyboard service 00h never delivers F12). Caps and
// Num Lock are the real ones on the Linux console and on terminals that speak
// the kitty keyboard protocol, else off.
//
// Environment: TERM unset, empty or "dumb" names a terminal that cannot show
// a full screen, which vell refuses (Refusal); a locale (LC_ALL, LC_CTYPE,
// LANG) whose character set is not UTF-8 draws the frame with the terminal's
// line-drawing set and other glyphs as ASCII; NO_COLOR (set and not empty)
// draws without colour; VELL_PRINTER=FILE appends each print job to FILE
// (else it goes to the system's print spooler, printer.h); VELL_BYTE_LOG=FILE
// appends one line per screen update, "full N" or "diff N", N the bytes sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "host/terminal_input.h"
#include "host/terminal_screen.h"
#include "host/terminal_timing.h"

namespace vell::platform {

class TerminalHost : public Host {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes over the terminal on `input` and `output`. Throws
  // std::runtime_error when `input` is not a terminal.
  explicit TerminalHost(int input = 0, int output = 1);
  // Why vell cannot run on the terminal that `term` (TERM's value, null when
  // unset) names, as a sentence for standard error; empty when it can.
  static std::string Refusal(const char* term);
  // Whether the character set of the environment's locale is UTF-8.
  static bool LocaleIsUtf8();
  ~TerminalHost() override;  // restores the terminal if Finish did not
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Where the screen is read while the program does not poll (Delay).
  void WatchScreen(std::function<ScreenView()> view) { watch_ = std::move(view); }

  // From now on SIGHUP, SIGTERM, SIGINT and SIGQUIT, and a terminal that
  // went away, do not end the program at once: their handler only notes the
  // signal, and PollKey and Delay throw EndRequest (a terminal gone: SIGHUP)
  // until the program ends. A second SIGTERM, SIGINT or SIGQUIT before then
  // ends it at once. (The terminal's own ^C is a key, never a signal.)
  void DeliverEndRequests();

  std::optional<uint16_t> PollKey(const ScreenView& screen) override;
  void TakeKey() override;
  uint8_t ShiftState() override;
  TimeOfDay Now() override;
  void PrintByte(uint8_t byte) override;
  bool EndPrintJob() override;
  void Delay(unsigned milliseconds) override;
  void Beep() override;
  std::string TakePaste() override;
  void WakeWithin(unsigned milliseconds) override;
  // Draws the last screen, puts the cursor on a fresh line below what it
  // shows, switches the protocols off, drains late answers and restores the
  // terminal's modes. On the alternate screen: leaves it, and writes what
  // the last screen shows (a message at the end) onto the shell's screen.
  void Finish(const ScreenView& screen) override;
  // The same for a program ended from outside or by a fault, whose last
  // screen is the editor's: nothing of it is carried onto the shell's.
  void FinishInterrupted(const ScreenView& screen);

 private:
  void ServiceSignals();
  void CheckEndRequest();  // throws EndRequest
  // Reads what the terminal sent, waiting for it up to `wait` from `from`.
  void ReadInput(std::chrono::microseconds wait, std::chrono::system_clock::time_point from);
  void TakeEvents();
  void Present(const ScreenView& screen);
  void Write(std::string_view bytes);
  void UpdateRestoreBytes();
  std::string EndModes() const;     // the modes, margins and protocols as they were
  std::string BelowScreen() const;  // the cursor to a fresh line below the screen
  // Where the cursor goes when vell leaves the terminal without a last
  // screen: below its screen, or nowhere when the alternate screen was used
  // (leaving it puts the shell's cursor back).
  std::string PlaceAtEnd() const;
  // The rows of the last screen that show something, as text: what stays on
  // the shell's screen after the alternate screen is left.
  std::string LastScreenText(const ScreenView& screen) const;
  // Ends vell's use of the terminal, the cursor put by `place`.
  void Restore(std::string_view place);
  void QueryTerminalSize();
  unsigned ConsoleModifiers();

  int input_;
  int output_;
  bool finished_ = false;
  bool outputBroken_ = false;
  bool linuxConsole_ = false;
  bool kittyPushed_ = false;
  bool answered_ = false;  // the terminal answered the device-attributes query
  bool heardFrom_ = false;  // the terminal has answered a query (the Linux console always does)
  bool deliverRequests_ = false;

  TerminalInput decoder_;
  TerminalScreen screen_;
  std::deque<uint16_t> keys_;
  std::deque<std::string> pastes_;  // the texts of the paste marks in keys_
  std::optional<Clock::time_point> wakeBy_;  // WakeWithin's time, until it has come
  int timer_ = -1;  // ends the sleeps that wait for input (a timerfd), -1 for none
  std::function<ScreenView()> watch_;

  uint8_t scrollToggle_ = 0;  // F12 presses, as the Scroll Lock bit
  uint8_t reportedLocks_ = 0;  // Caps and Num Lock as the kitty protocol reports them
  uint8_t insert_ = 0;         // the Insert bit, toggled by Ins as the BIOS does
  uint8_t consoleState_ = 0;   // Linux console: shift bits and lock bits, read lately
  Clock::time_point consoleRead_{};
  Clock::time_point inputLooked_{};  // a poll last looked for input

  TerminalTiming timing_{Clock::now()};

  // The terminal's alternate screen: switched to at the start, left at every
  // end; both empty where there is none or VELL_NO_ALTSCREEN=1.
  std::string alternateOn_;
  std::string alternateOff_;

  std::string printerFile_;  // VELL_PRINTER; empty: the print spooler
  std::string printJob_;     // the bytes of the job not yet handed over
  int byteLog_ = -1;
};

}  // namespace vell::platform
