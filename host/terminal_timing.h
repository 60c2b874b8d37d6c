// The terminal host's timing policy: when the screen is complete enough to
// present, how long a poll of an idle program waits for input, when a lone
// ESC is the Esc key, and when a paste without its end is over. The host feeds it the times of what happens and
// asks it before each wait; it makes no system calls and reads no clock, so
// tests drive it with made-up times.
//
// Idle: the program polls the keyboard in a loop. While it keeps finding no
// key, and shows no other sign of work (a changed screen, printer bytes, a
// beep, a delay, or more than kBusyGap between two polls), for kIdleGrace,
// each poll waits for input, so that a key still arrives at once and the idle
// program costs next to nothing. A program that shows the time reads the
// clock every so many polls (the hint line: every 2502nd), so the wait is
// short (kIdleWait) from the turn of a minute until the program has read the
// clock, and long (kIdleWaitLong) the rest of the minute. The screen is
// presented once no key has been found for kSettle and the screen itself has
// settled (terminal_settle.h), so that a redraw that polls between its rows,
// or a replace that polls after every match, is sent whole.
//
// Waiting: a poll that says the program waits for a key (ScreenView::waiting)
// has the screen presented at once and sleeps until a key comes, or until
// the next turn of the minute where the program shows the time. From that
// turn until the program has read the clock its polls do not wait, so that
// a program reading the clock every so many polls shows the new minute at
// once; at most kClockSpin. A program that has not read it by then shows no
// clock now (a question, a mode of its own): its sleeps wait for no turn of
// the minute until it reads the clock again.
// The sleep to the turn is one: the host ends it on a timer armed with its
// absolute time, which the kernel does not let run late.
#pragma once

#include <chrono>

#include "platform/host.h"
#include "host/terminal_settle.h"

namespace vell::platform {

class TerminalInput;

class TerminalTiming {
 public:
  using Clock = std::chrono::steady_clock;
  using WallClock = std::chrono::system_clock;
  using Micros = std::chrono::microseconds;

  using Millis = std::chrono::milliseconds;
  static constexpr Millis kSettle{1};         // no key found this long: the screen is complete
  static constexpr Millis kIdleGrace{4};      // no work seen this long: the program is idle
  static constexpr Millis kIdleWait{1};       // one idle poll waits this long for input ...
  static constexpr Millis kIdleWaitLong{10};  // ... or this long once the minute's time was read
  static constexpr std::chrono::seconds kClockWindow{5};  // the short waits end this long after the minute turned
  static constexpr Micros kBusyGap{200};      // a program that takes longer between polls is working
  static constexpr Millis kEscWait{50};       // a lone ESC after this long is the Esc key
  static constexpr std::chrono::seconds kPasteWait{3};  // a paste still open after this long has lost its end
  static constexpr Millis kClockSpin{100};    // polls after the minute turned wait no longer than this
  static constexpr Millis kPastTheMinute{1};  // a sleep until the minute's turn ends this much after it
  static constexpr std::chrono::seconds kLongestWait{90};  // longer than a minute

  explicit TerminalTiming(Clock::time_point start);

  // What happened, and when.
  void Worked(Clock::time_point at) { lastActivity_ = at; }  // the program showed that it works
  void InputArrived(Clock::time_point at) { lastInput_ = at; }  // the terminal sent bytes
  void ClockRead(WallClock::time_point at) { clockRead_ = at; }  // the program read the time
  // A poll returns, with a key for the program or without.
  void PollReturned(Clock::time_point at, bool keyFound);

  // A poll at `now` finds no key waiting and sees `screen`: is the screen
  // complete, to be presented now? A yes counts as presented.
  bool PresentNow(const ScreenView& screen, Clock::time_point now);
  // How long that poll waits for input, asked after the screen was presented
  // (a changed screen is work). Pre: PresentNow said yes for this poll; a poll
  // that did not present does not wait. `escPending`: the decoder holds an
  // ESC that may begin a sequence, so the wait ends when it becomes the Esc key.
  Micros IdleWait(Clock::time_point now, WallClock::time_point wallNow, bool escPending);
  // How long a poll at `now` (`wallNow` on the wall clock) of a program that
  // waits for a key sleeps; the screen was presented. The sleep to the
  // minute's turn ends at wallNow plus this wait. `refreshEvery`: the host must look again this
  // often (the Linux console's lock lights), zero for never. `pasteOpen`:
  // the decoder is inside a bracketed paste, so the sleep ends when the
  // paste is due (PasteDue).
  Micros WaitForKey(Clock::time_point now, WallClock::time_point wallNow, bool escPending,
                    Micros refreshEvery = Micros{0}, bool pasteOpen = false);
  // A sequence the decoder holds is cut off: nothing came for kEscWait.
  bool EscDue(Clock::time_point now) const { return now - lastInput_ >= kEscWait; }
  // A bracketed paste whose end marker never came (a terminal that cut it,
  // a program that sent the start marker): nothing came for kPasteWait, so
  // the keys are keys again and ^K^D and ^K^Q work.
  bool PasteDue(Clock::time_point now) const { return now - lastInput_ >= kPasteWait; }
  // Tells the decoder what the quiet since the last input means at `now`:
  // a sequence it holds is cut off (EscDue), a paste is over (PasteDue).
  void ExpireInput(TerminalInput& decoder, Clock::time_point now) const;

 private:
  // The minute has turned and the program has not read the clock since.
  bool ClockWanted(WallClock::time_point wallNow) const;

  Clock::time_point lastKey_;       // a poll last found a key
  Clock::time_point lastActivity_;  // the program last showed that it works
  Clock::time_point lastInput_;     // the terminal last sent a byte
  Clock::time_point lastReturn_;    // a poll last returned
  ScreenSettle settle_;
  WallClock::time_point clockRead_{};
};

}  // namespace vell::platform
