// When the recovery copy is written.
#include "app/recovery.h"

#include <algorithm>

namespace vell::app {

namespace {

constexpr int32_t kDay = 24 * 60 * 60 * 100;

// Hundredths from `from` to `to`, across the day's turn.
int32_t Elapsed(int32_t from, int32_t to) { return ((to - from) % kDay + kDay) % kDay; }

}  // namespace

int32_t RecoveryTiming::Hundredths(const platform::TimeOfDay& time) {
  return ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

void RecoveryTiming::Changed(int32_t now) {
  // Later changes keep the first one's time, so steady typing can't push back the kLongest limit.
  if (!firstChange_) firstChange_ = now;
  lastChange_ = now;
}

std::optional<int32_t> RecoveryTiming::Until(int32_t now) const {
  if (!firstChange_) return std::nullopt;
  // The nearer limit wins: 50 after the last change and 2900 after the first, min(150, 100) gives
  // 100.
  int32_t wait = std::min(kPause - Elapsed(lastChange_, now), kLongest - Elapsed(*firstChange_, now));
  // Taken after the minimum, so the gap between writes overrides both limits.
  if (lastWrite_) wait = std::max(wait, kShortest - Elapsed(*lastWrite_, now));
  // An overdue copy gives a negative wait, and Due tests for exactly 0.
  return std::max<int32_t>(wait, 0);
}

bool RecoveryTiming::Due(int32_t now) const {
  const std::optional<int32_t> until = Until(now);
  return until && *until == 0;
}

void RecoveryTiming::Written(int32_t now) {
  // lastChange_ may go stale here: Until reads it only while firstChange_ is set.
  firstChange_.reset();
  lastWrite_ = now;
}

}  // namespace vell::app
