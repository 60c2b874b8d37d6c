// A small program on the terminal host for its end-to-end tests: it shows
// every CP437 glyph and a few attributes, polls the keyboard the way the
// editor engine does (with a clock read every 2502nd poll), and shows the
// words of the keys it reads (a paste's mark followed by its text's bytes)
// and the shift state.
//
// Keys with a meaning: ^Q ends normally (exit 0, screen cleared); ^E ends
// with an error message on row 25 (exit 1); F9 crashes (SIGSEGV); ^D
// delays 2 s after writing "delay" on row 20; ^R sets the terminal's scroll
// region to rows 3 to 20 behind the host's back, as a frame cut off inside
// a scroll would leave it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/memory_map.h"
#include "host/terminal_host.h"

namespace {

using vell::platform::Machine;

void Text(Machine& machine, int row, int column, std::string_view text, uint8_t attribute = 0x07) {
  for (char c : text) {
    machine.video.StoreCell(machine.video.Segment(), static_cast<uint16_t>((row * 80 + column) * 2),
                            static_cast<uint8_t>(c), attribute);
    ++column;
  }
}

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

int Run(Machine& machine) {
  Text(machine, 0, 0, "vell terminal probe");
  for (int code = 0; code < 256; ++code) {
    Text(machine, 2 + code / 32, code % 32, std::string(1, static_cast<char>(code)));
  }
  Text(machine, 11, 0, "normal", 0x17);
  Text(machine, 11, 10, "bright", 0x1F);
  Text(machine, 11, 20, "message", 0x70);
  Text(machine, 11, 30, "red", 0x04);
  std::deque<std::string> shown;
  unsigned polls = 0;
  uint8_t lastShift = 0xFF;
  machine.video.SetCursor(13, 0);
  for (;;) {
    const uint8_t state = machine.keyboard.ShiftState();
    if (state != lastShift) {
      lastShift = state;
      Text(machine, 16, 0, "SHIFT " + Hex(state, 2));
    }
    if (++polls > 2501) {
      polls = 0;
      vell::platform::TimeOfDay now = machine.host.Now();
      char clock[32];
      std::snprintf(clock, sizeof clock, "CLOCK %02u:%02u:%02u", now.hours, now.minutes, now.seconds);
      Text(machine, 17, 0, clock);
    }
    if (!machine.keyboard.PeekKey()) continue;
    const uint16_t key = machine.keyboard.ReadKey();
    if (key == vell::platform::keys::Ctrl('Q')) {
      machine.video.SetMode(3);
      return 0;
    }
    if (key == vell::platform::keys::Ctrl('E')) {
      Text(machine, 24, 0, "probe error message", 0x70);
      machine.video.SetCursor(24, 0);
      return 1;
    }
    if (key == vell::platform::keys::Function(9)) ::raise(SIGSEGV);
    if (key == vell::platform::keys::Ctrl('R')) {
      static constexpr char kMargins[] = "\x1b[3;20r";
      if (::write(1, kMargins, sizeof kMargins - 1) < 0) return 2;
      continue;
    }
    if (key == vell::platform::keys::Ctrl('D')) {
      Text(machine, 20, 0, "delay");
      machine.host.Delay(2000);
    }
    shown.push_back(Hex(key, 4));
    // A paste: its mark, then its text's bytes.
    if (key == vell::platform::keys::kPasteMark) {
      for (const char c : machine.keyboard.TakePaste()) shown.push_back(Hex(static_cast<uint8_t>(c), 2));
    }
    while (shown.size() > 15) shown.pop_front();
    std::string line = "KEYS";
    for (const std::string& word : shown) line += " " + word;
    line.resize(80, ' ');
    Text(machine, 13, 0, line);
    machine.video.SetCursor(13, static_cast<uint8_t>(std::min<size_t>(79, 5 * shown.size() + 4)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  vell::platform::TerminalHost host;
  Machine machine(host, std::vector<std::string>(argv + 1, argv + argc));
  host.WatchScreen([&machine] { return machine.video.View(); });
  const int code = Run(machine);
  host.Finish(machine.video.View());
  return code;
}
