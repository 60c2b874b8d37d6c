// The end of the terminal host's use of the terminal: the bytes that put
// its modes back (precomputed for the signal handlers, terminal_signals.h),
// where the cursor goes, what stays on the shell's screen, and the drain of
// the terminal's late answers; see TerminalHost::Finish.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "host/terminal_host.h"
#include "host/terminal_signals.h"

namespace vell::platform {
namespace {

using namespace std::chrono_literals;
using signals::g_signal;

// At the end: how long to wait for the terminal's answer, from a terminal
// that has answered a query before, and from one that never has (and so
// likely answers none).
constexpr auto kDrainWait = 300ms;
constexpr auto kDrainWaitSilent = 50ms;

constexpr std::string_view kPopKittyFlags = "\x1b[<u";
constexpr std::string_view kDeviceAttributes = "\x1b[c";

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The character and the attribute of the cell at `row`, `column` of `screen`.
const uint8_t* CellAt(const ScreenView& screen, int row, int column) {
  return screen.cells + 2 * (row * screen.columns + column);
}

}  // namespace

// The bytes that end vell's use of the terminal: no half-drawn frame, the
// whole screen as the scroll region, protocols off, autowrap and the cursor
// back, plain attributes, and the cursor on a fresh line below the screen.
void TerminalHost::UpdateRestoreBytes() {
  std::string bytes = EndModes() + PlaceAtEnd();
  int next = 1 - g_signal.restoreIndex.load();
  size_t length = std::min(bytes.size(), sizeof g_signal.restore[next]);
  std::memcpy(g_signal.restore[next], bytes.data(), length);
  g_signal.restoreLength[next] = length;
  g_signal.restoreIndex = next;
}

std::string TerminalHost::BelowScreen() const {
  return CursorTo(screen_.BottomRow(), 1) + "\r\n";
}

std::string TerminalHost::PlaceAtEnd() const { return alternateOff_.empty() ? BelowScreen() : std::string(); }

std::string TerminalHost::LastScreenText(const ScreenView& screen) const {
  std::vector<std::string> rows;
  size_t shown = 0;  // rows up to the last that shows something
  for (int r = 0; screen.cells && r < screen.rows; ++r) {
    std::string row;
    size_t end = 0;
    for (int c = 0; c < screen.columns; ++c) {
      const uint8_t character = CellAt(screen, r, c)[0];
      const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
      if (blank) {
        row += ' ';
      } else if (screen_.unicode) {
        row += cp437::Utf8(character);
      } else {
        row += cp437::Narrow(character).character;
      }
      if (!blank) end = row.size();
    }
    row.resize(end);
    rows.push_back(row);
    if (end != 0) shown = rows.size();
  }
  size_t first = 0;
  while (first < shown && rows[first].empty()) ++first;
  std::string text;
  for (size_t r = first; r < shown; ++r) text += rows[r] + "\r\n";
  return text;
}

void TerminalHost::FinishInterrupted(const ScreenView& screen) {
  if (finished_) return;
  if (alternateOff_.empty()) {
    Finish(screen);
    return;
  }
  Restore("");
  finished_ = true;
}

void TerminalHost::Finish(const ScreenView& screen) {
  if (finished_) return;
  if (!alternateOff_.empty()) {
    Restore(LastScreenText(screen));
    finished_ = true;
    return;
  }
  screen_.Invalidate();  // the whole last screen, whatever happened before
  Present(screen);
  // The prompt goes below the last row that shows something, or on the
  // cursor's row when that is lower and empty (terminal rows, 0-based).
  const int rows = screen_.BottomRow();
  const int top = screen_.TopRow();
  int last = -1;
  for (int r = 0; r < rows && screen.cells && r + top < screen.rows; ++r) {
    for (int c = 0; c < screen.columns; ++c) {
      const uint8_t* cell = CellAt(screen, r + top, c);
      const uint8_t character = cell[0];
      const uint8_t attribute = cell[1];
      bool blank = (character == 0x00 || character == 0x20 || character == 0xFF) &&
                   (screen.monochrome || (attribute & 0x70) == 0);
      if (!blank) last = r;
    }
  }
  const int row = std::max(last + 1, screen.cursorRow - top);
  Restore(row < rows ? CursorTo(row + 1, 1) : CursorTo(rows, 1) + "\r\n");
  finished_ = true;
}

std::string TerminalHost::EndModes() const {
  // The margins too, should a frame have been cut off inside a scroll (the
  // reset homes the cursor: the place comes after these bytes).
  std::string bytes = "\x1b[?2026l\x1b[r\x1b[0m\x1b[?2004l";
  if (!screen_.unicode || screen_.lineDrawingRuns) bytes += "\x1b(B";  // the ASCII set, should a frame have been cut off
  if (kittyPushed_) bytes += kPopKittyFlags;
  return bytes + "\x1b[?7h\x1b[?25h" + alternateOff_;
}

void TerminalHost::Restore(std::string_view place) {
  if (!g_signal.active.load()) return;
  Write(EndModes());
  Write(place);
  if (!outputBroken_) {
    // Answers still on their way would land in the shell: ask once more and
    // read until that answer has come.
    answered_ = false;
    Write(kDeviceAttributes);
    const Clock::time_point until = Clock::now() + (heardFrom_ ? kDrainWait : kDrainWaitSilent);
    while (!answered_ && !outputBroken_ && Clock::now() < until) {
      pollfd fd{input_, POLLIN, 0};
      if (::poll(&fd, 1, 10) <= 0) continue;
      char buffer[512];
      ssize_t n = (fd.revents & POLLIN) ? ::read(input_, buffer, sizeof buffer) : 0;
      if (n <= 0) break;
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      for (const InputEvent& event : decoder_.events) {
        if (event.kind == InputEvent::Kind::DeviceAttributes) answered_ = true;
      }
      decoder_.events.clear();
    }
  }
  ::tcsetattr(input_, TCSAFLUSH, &g_signal.saved);
  g_signal.active = false;
  signals::RestoreHandlers();
}

}  // namespace vell::platform
