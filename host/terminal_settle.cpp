// When a changing screen is ready to be presented; see terminal_settle.h.
#include "host/terminal_settle.h"

#include <cstring>

namespace vell::platform {

// Compares each poll's cells and cursor with a copy kept from the last poll, and answers from the
// time since they last differed and the time a change has gone unshown.
bool ScreenSettle::Ready(const ScreenView& screen, Clock::time_point now) {
  if (!screen.cells) return true;
  const size_t cells = size_t{screen.columns} * screen.rows * 2;
  const uint8_t cursor[2] = {screen.cursorRow, screen.cursorColumn};
  const bool same = seen_.size() == cells + 2 && std::memcmp(seen_.data(), screen.cells, cells) == 0 &&
                    std::memcmp(seen_.data() + cells, cursor, 2) == 0;
  if (!same) {
    seen_.assign(screen.cells, screen.cells + cells);
    seen_.insert(seen_.end(), cursor, cursor + 2);
    lastChange_ = now;
    // Only the first unshown change sets this, so constant change cannot postpone the kBusyFrame
    // limit.
    if (!unshownSince_) unshownSince_ = now;
  }
  return now - lastChange_ >= kSettle || (unshownSince_ && now - *unshownSince_ >= kBusyFrame);
}

}  // namespace vell::platform
