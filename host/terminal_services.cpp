// The terminal host's services beside the keyboard's keys and the screen:
// the shift state (the Linux console's own, read from the kernel), the time
// of day, the printer, the delay and the bell; see terminal_host.h.
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <time.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>

#include "platform/memory_map.h"
#include "host/printer.h"
#include "host/terminal_host.h"
#include "host/terminal_signals.h"

namespace vell::platform {
namespace {

using namespace std::chrono_literals;
using signals::g_signal;

constexpr auto kConsoleRefresh = 2ms;  // Linux console: how often to read the shift state

}  // namespace

unsigned TerminalHost::ConsoleModifiers() {
  ShiftState();
  unsigned mods = 0;
  if (consoleState_ & (shift::kLeftShift | shift::kRightShift)) mods |= TerminalInput::kShift;
  if (consoleState_ & shift::kCtrl) mods |= TerminalInput::kCtrl;
  if (consoleState_ & shift::kAlt) mods |= TerminalInput::kAlt;
  return mods;
}

uint8_t TerminalHost::ShiftState() {
  uint8_t state = static_cast<uint8_t>(scrollToggle_ | reportedLocks_ | insert_);
  if (linuxConsole_) {
    const Clock::time_point now = Clock::now();
    if (now - consoleRead_ >= kConsoleRefresh) {
      consoleRead_ = now;
      uint8_t bits = 0;
      char held = TIOCL_GETSHIFTSTATE;
      if (::ioctl(input_, TIOCLINUX, &held) == 0) {
        if (held & ((1 << KG_SHIFT) | (1 << KG_SHIFTL))) bits |= shift::kLeftShift;
        if (held & (1 << KG_SHIFTR)) bits |= shift::kRightShift;
        if (held & ((1 << KG_CTRL) | (1 << KG_CTRLL) | (1 << KG_CTRLR))) bits |= shift::kCtrl;
        if (held & ((1 << KG_ALT) | (1 << KG_ALTGR))) bits |= shift::kAlt;
      }
      char leds = 0;
      if (::ioctl(input_, KDGKBLED, &leds) == 0 || ::ioctl(input_, KDGETLED, &leds) == 0) {
        if (leds & LED_SCR) bits |= shift::kScrollLock;
        if (leds & LED_NUM) bits |= shift::kNumLock;
        if (leds & LED_CAP) bits |= shift::kCapsLock;
      }
      consoleState_ = bits;
    }
    state = static_cast<uint8_t>((consoleState_ ^ scrollToggle_) | insert_);
  }
  return state;
}

TimeOfDay TerminalHost::Now() {
  timing_.ClockRead(std::chrono::system_clock::now());
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

void TerminalHost::PrintByte(uint8_t byte) {
  timing_.Worked(Clock::now());
  printJob_.push_back(static_cast<char>(byte));
}

bool TerminalHost::EndPrintJob() {
  // The spooler may take its time: meanwhile the screen shows the program
  // printing, not what it showed before the print began.
  if (watch_) Present(watch_());
  const std::string job = std::move(printJob_);
  printJob_.clear();
  const Ending ending = [this] { return deliverRequests_ && g_signal.endRequest != 0; };
  const bool reached =
      printerFile_.empty() ? SpoolPrintJob(job, SearchPath(), ending) : AppendPrintJob(printerFile_, job, ending);
  timing_.Worked(Clock::now());
  return reached;
}

void TerminalHost::Delay(unsigned milliseconds) {
  CheckEndRequest();
  if (watch_) Present(watch_());
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    CheckEndRequest();
  }
  timing_.Worked(Clock::now());
}

void TerminalHost::Beep() {
  timing_.Worked(Clock::now());
  Write("\a");
}

}  // namespace vell::platform
