// The terminal host's timing policy; see terminal_timing.h.
#include "host/terminal_timing.h"

#include <algorithm>

#include "host/terminal_input.h"

namespace vell::platform {

// Turns the times of keys, input, work and clock reads into decisions on when to present and how
// long to wait. A poll that finds no key asks PresentNow and then IdleWait, or WaitForKey if the
// program waits for a key. PollReturned notes when the poll ended, and the next IdleWait measures
// the program's own time from there.
TerminalTiming::TerminalTiming(Clock::time_point start)
    : lastKey_(start), lastActivity_(start), lastInput_(start), lastReturn_(start) {}

void TerminalTiming::PollReturned(Clock::time_point at, bool keyFound) {
  lastReturn_ = at;
  if (keyFound) lastKey_ = lastActivity_ = at;
}

bool TerminalTiming::PresentNow(const ScreenView& screen, Clock::time_point now) {
  // While a key is recent settle_ is not asked, so it sees the screen only after the keys have
  // paused.
  if (now - lastKey_ < kSettle || !settle_.Ready(screen, now)) return false;
  settle_.Presented();
  return true;
}

TerminalTiming::Micros TerminalTiming::IdleWait(Clock::time_point now, WallClock::time_point wallNow,
                                               bool escPending) {
  if (now - lastReturn_ > kBusyGap) lastActivity_ = now;
  if (now - lastActivity_ < kIdleGrace) return Micros{0};
  Micros wait = ClockWanted(wallNow) ? kIdleWait : kIdleWaitLong;
  if (escPending) {
    // With the last input 45 ms ago, 5 ms are left, which cuts a 10 ms wait short.
    const auto left = std::chrono::duration_cast<Micros>(kEscWait - (now - lastInput_));
    wait = std::max(Micros{0}, std::min(wait, left));
  }
  return wait;
}

void TerminalTiming::ExpireInput(TerminalInput& decoder, Clock::time_point now) const {
  if (decoder.Pending() && EscDue(now)) decoder.Flush();
  if (decoder.InPaste() && PasteDue(now)) decoder.EndPaste();
}

TerminalTiming::Micros TerminalTiming::WaitForKey(Clock::time_point now, WallClock::time_point wallNow,
                                                  bool escPending, Micros refreshEvery, bool pasteOpen) {
  using std::chrono::duration_cast;
  settle_.Presented();
  Micros wait = kLongestWait;
  if (clockRead_ != WallClock::time_point{}) {
    const auto minute = std::chrono::floor<std::chrono::minutes>(wallNow);
    if (clockRead_ >= minute) {
      // The program shows the time.
      wait = std::min(wait, duration_cast<Micros>(minute + std::chrono::minutes{1} + kPastTheMinute - wallNow));
    } else if (wallNow - minute < kClockSpin) {
      return Micros{0};
    }
  }
  if (refreshEvery > Micros{0}) wait = std::min(wait, refreshEvery);
  if (escPending) wait = std::min(wait, duration_cast<Micros>(kEscWait - (now - lastInput_)));
  if (pasteOpen) wait = std::min(wait, duration_cast<Micros>(kPasteWait - (now - lastInput_)));
  // An ESC or a paste already overdue gives a negative remainder, which becomes no wait.
  return std::max(Micros{0}, wait);
}

bool TerminalTiming::ClockWanted(WallClock::time_point wallNow) const {
  const auto minute = std::chrono::floor<std::chrono::minutes>(wallNow);
  return wallNow - minute < kClockWindow && clockRead_ < minute;
}

}  // namespace vell::platform
