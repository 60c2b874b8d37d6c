// When the screen that a busy program keeps changing is ready to be
// presented. A program tests for a key between units of work (a redraw
// pass between its rows, a replace after every match), and every test finds
// the screen changed again: presented at each, a replace of 6,000 matches
// sent the terminal 2 MB. The screen is ready once it has not changed for
// kSettle, and, while it keeps changing, kBusyFrame after the first change
// not yet presented, so that long work still shows its progress. No clock
// and no system calls: the host passes the times, tests make them up.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.h"

namespace vell::platform {

class ScreenSettle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSettle{1};
  static constexpr std::chrono::milliseconds kBusyFrame{100};

  // The screen as a poll at `now` sees it: is it ready to be presented?
  bool Ready(const ScreenView& screen, Clock::time_point now);
  // The host presented the screen it was just told about.
  void Presented() { unshownSince_.reset(); }

 private:
  std::vector<uint8_t> seen_;  // the cells and the cursor at the last poll
  Clock::time_point lastChange_{};
  std::optional<Clock::time_point> unshownSince_;
};

}  // namespace vell::platform
