// The recovery copy kept while editing: when it is written. After a pause
// in editing of about 2 seconds, and at the latest 30 seconds into editing
// that goes on without one, but never more than once a second. Times are
// hundredths of a second of the day, as the DOS clock gives them; the day's
// turn is allowed for.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.h"

namespace vell::app {

class RecoveryTiming {
 public:
  static constexpr int32_t kPause = 200;     // after the last change
  static constexpr int32_t kLongest = 3000;  // after the first change not yet written
  static constexpr int32_t kShortest = 100;  // between two writes

  static int32_t Hundredths(const platform::TimeOfDay& time);

  // The text changed (a key was taken while it has unsaved changes).
  void Changed(int32_t now);
  bool Pending() const { return firstChange_.has_value(); }
  // Whether the copy is due now.
  bool Due(int32_t now) const;
  // The copy was written (or could not be: it is tried again on the next change).
  void Written(int32_t now);
  // Hundredths until the copy is due; none when nothing waits to be written.
  std::optional<int32_t> Until(int32_t now) const;

 private:
  std::optional<int32_t> firstChange_;
  int32_t lastChange_ = 0;
  std::optional<int32_t> lastWrite_;
};

}  // namespace vell::app
