// The terminal host; see terminal_host.h. When to present the screen and how
// long to wait for input is decided by its timing policy (terminal_timing.h);
// this file makes the system calls of the start, the poll for keys and the
// screen's output. Its other files: the signal handlers
// (terminal_signals.cpp), what is read of the terminal and the locale
// (terminal_environment.cpp), the end (terminal_end.cpp), and the shift
// state, clock, printer, delay and bell (terminal_services.cpp).
#include "host/terminal_host.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/memory_map.h"
#include "host/terminal_environment.h"
#include "host/terminal_signals.h"

namespace vell::platform {
namespace {

using namespace std::chrono_literals;

// Linux console: the lock keys send nothing, so a program waiting for a key
// looks at their lights this often.
constexpr std::chrono::microseconds kConsoleLockRefresh = 1s;
// A poll that does not wait looks for input at most this often.
constexpr auto kInputLook = 200us;

// Switched on at the start and after a suspension: autowrap off (the renderer
// relies on it), bracketed paste on.
constexpr std::string_view kStartModes = "\x1b[?7l\x1b[?2004h";
// Asked once: the kitty keyboard flags, and whether synchronized output is
// supported. Not asked of the Linux console, which would show the answers'
// syntax as text.
constexpr std::string_view kQueries = "\x1b[?u\x1b[?2026$p";
constexpr std::string_view kPushKittyFlags = "\x1b[>1u";  // disambiguate escape codes
constexpr uint16_t kSynchronizedOutputMode = 2026;

using signals::g_signal;
using signals::kRequestSignals;

int OpenForAppend(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return -1;
  return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

timespec Timespec(std::chrono::nanoseconds span) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(span);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

// Arms `timer`, a timerfd on the wall clock, to expire once at `at`; a
// change of the clock before then ends its wait as well.
bool ArmTimer(int timer, std::chrono::system_clock::time_point at) {
  itimerspec value{};
  value.it_value = Timespec(at.time_since_epoch());
  return ::timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &value, nullptr) == 0;
}

}  // namespace

TerminalHost::TerminalHost(int input, int output) : input_(input), output_(output) {
  termios saved{};
  if (::tcgetattr(input_, &saved) != 0) throw std::runtime_error("standard input is not a terminal");
  g_signal.input = input_;
  g_signal.output = output_;
  g_signal.saved = saved;
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXOFF);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_signal.raw = raw;

  char keyboardType = 0;
  linuxConsole_ = ::ioctl(input_, KDGKBTYPE, &keyboardType) == 0;
  heardFrom_ = linuxConsole_;  // asked nothing at the start, it answers at once
  if (linuxConsole_) decoder_.heldModifiers = [this] { return ConsoleModifiers(); };

  const char* noColour = std::getenv("NO_COLOR");
  screen_.colour = !(noColour && *noColour);
  screen_.unicode = LocaleIsUtf8();
  screen_.bce = environment::ErasesInPenColour();
  if (const char* printer = std::getenv("VELL_PRINTER")) printerFile_ = printer;
  byteLog_ = OpenForAppend("VELL_BYTE_LOG");
  timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  const char* term = std::getenv("TERM");
  const std::optional<std::string> entry = environment::EntryOf(term);
  std::tie(alternateOn_, alternateOff_) = environment::AlternateScreen(term, entry);
  screen_.lineDrawingRuns = screen_.unicode && environment::SwitchesLineDrawingInG0(entry);

  const std::string start = alternateOn_ + std::string(kStartModes);
  const size_t resumeLength = std::min(start.size(), sizeof g_signal.resume);
  std::memcpy(g_signal.resume, start.data(), resumeLength);
  g_signal.resumeLength = resumeLength;
  UpdateRestoreBytes();

  signals::InstallHandlers();

  g_signal.active = true;
  ::tcsetattr(input_, TCSAFLUSH, &raw);
  Write(start);
  if (!linuxConsole_) Write(kQueries);
  QueryTerminalSize();
  timing_ = TerminalTiming(Clock::now());
}

TerminalHost::~TerminalHost() {
  if (!finished_) Restore(PlaceAtEnd());
  if (!printJob_.empty()) EndPrintJob();
  if (byteLog_ >= 0) ::close(byteLog_);
  if (timer_ >= 0) ::close(timer_);
}

void TerminalHost::QueryTerminalSize() {
  winsize size{};
  if (::ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    screen_.SetTerminalSize(size.ws_row, size.ws_col);
  } else {
    screen_.SetTerminalSize(TerminalScreen::kMaxRows, TerminalScreen::kMaxColumns);
  }
  UpdateRestoreBytes();
}

void TerminalHost::Write(std::string_view bytes) {
  if (outputBroken_ || bytes.empty()) return;
  const char* data = bytes.data();
  size_t length = bytes.size();
  while (length > 0) {
    ssize_t n = ::write(output_, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      outputBroken_ = true;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void TerminalHost::DeliverEndRequests() {
  deliverRequests_ = true;
  signals::InstallEndRequestHandlers();
}

void TerminalHost::CheckEndRequest() {
  if (deliverRequests_ && g_signal.endRequest != 0) throw EndRequest{g_signal.endRequest};
}

void TerminalHost::ServiceSignals() {
  if (g_signal.continued) {
    g_signal.continued = 0;
    screen_.Invalidate();
    if (kittyPushed_) Write(kPushKittyFlags);
    QueryTerminalSize();
  }
  if (g_signal.resized) {
    // Drawn whole even at the old size: the terminal may have reflowed or
    // cut its lines, or been resized and back before we looked.
    g_signal.resized = 0;
    screen_.Invalidate();
    QueryTerminalSize();
  }
}

void TerminalHost::ReadInput(std::chrono::microseconds wait, std::chrono::system_clock::time_point from) {
  pollfd fds[2] = {{input_, POLLIN, 0}, {timer_, POLLIN, 0}};
  const pollfd& fd = fds[0];
  // A resize, a continue or a request to end that comes while we sleep ends
  // the sleep: they are blocked but inside ppoll, so none can slip in
  // between the look at their flags and the sleep.
  int ready = 0;
  if (wait <= 0us) {
    ready = ::poll(fds, 1, 0);
  } else {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGWINCH);
    sigaddset(&blocked, SIGCONT);
    for (int signal : kRequestSignals) sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    if (g_signal.resized || g_signal.continued || g_signal.endRequest) wait = 0us;
    // ppoll's own timeout may end the sleep late by a thousandth of its
    // length (the kernel's slack for polls: 60 ms on the sleep to the
    // minute's turn); the timer ends it on time. It counts on the wall clock
    // from its absolute end, and a change of the clock ends the sleep too,
    // so that the next poll reckons its waits again.
    if (timer_ >= 0 && ArmTimer(timer_, from + wait)) {
      ready = ::ppoll(fds, 2, nullptr, &previous);
    } else {
      const timespec timeout = Timespec(wait);
      ready = ::ppoll(fds, 1, &timeout, &previous);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  // The terminal is gone when it hangs up, and when a read finds its end
  // (a hung-up terminal reads as at its end, and polls as readable with it,
  // for ever): nobody can type or see anything any more.
  bool gone = ready > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (ready > 0 && (fd.revents & POLLIN)) {
    char buffer[4096];
    const ssize_t n = ::read(input_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
      timing_.InputArrived(Clock::now());
    }
    // What came before a hangup is read first; a read that was only
    // interrupted is made again on the next poll.
    gone = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
  }
  if (gone) {
    outputBroken_ = true;
    if (deliverRequests_) throw EndRequest{SIGHUP};
    throw ProgramExit{1};
  }
  timing_.ExpireInput(decoder_, Clock::now());
  TakeEvents();
}

void TerminalHost::TakeEvents() {
  while (!decoder_.events.empty()) {
    InputEvent event = decoder_.events.front();
    decoder_.events.pop_front();
    switch (event.kind) {
      case InputEvent::Kind::Key:
        keys_.push_back(event.word);
        break;
      case InputEvent::Kind::ToggleScrollLock:
        scrollToggle_ ^= shift::kScrollLock;
        break;
      case InputEvent::Kind::LockState:
        reportedLocks_ = event.locks;
        break;
      case InputEvent::Kind::KeyboardFlags:
        heardFrom_ = true;
        if (!kittyPushed_ && !finished_) {
          Write(kPushKittyFlags);
          kittyPushed_ = true;
          decoder_.reportsLocks = true;
          UpdateRestoreBytes();
        }
        break;
      case InputEvent::Kind::ModeReport:
        heardFrom_ = true;
        if (event.value == kSynchronizedOutputMode && (event.detail == 1 || event.detail == 2)) {
          screen_.synchronized = true;
        }
        break;
      case InputEvent::Kind::DeviceAttributes:
        answered_ = true;
        heardFrom_ = true;
        break;
      case InputEvent::Kind::Unshowable:
        Beep();
        break;
      case InputEvent::Kind::Paste:
        keys_.push_back(keys::kPasteMark);
        pastes_.push_back(std::move(event.text));
        break;
    }
  }
}

std::optional<uint16_t> TerminalHost::PollKey(const ScreenView& screen) {
  const Clock::time_point now = Clock::now();
  CheckEndRequest();
  ServiceSignals();
  if (keys_.empty()) {
    auto wait = 0us;
    std::chrono::system_clock::time_point wallNow{};  // what `wait` is reckoned from
    if (screen.waiting) {
      Present(screen);
      wallNow = std::chrono::system_clock::now();
      wait = timing_.WaitForKey(now, wallNow, decoder_.Pending(), linuxConsole_ ? kConsoleLockRefresh : 0us,
                                decoder_.InPaste());
    } else if (timing_.PresentNow(screen, now)) {
      Present(screen);
      wallNow = std::chrono::system_clock::now();
      wait = timing_.IdleWait(now, wallNow, decoder_.Pending());
    }
    if (wakeBy_) {
      if (now >= *wakeBy_) {
        wakeBy_.reset();
        wait = 0us;
      } else {
        wait = std::min<std::chrono::microseconds>(
            wait, std::chrono::duration_cast<std::chrono::microseconds>(*wakeBy_ - now));
      }
    }
    // A busy program polls between small pieces of work: the terminal is
    // looked at every kInputLook of them, not on each.
    if (wait > 0us || now - inputLooked_ >= kInputLook) {
      inputLooked_ = now;
      ReadInput(wait, wallNow);
    }
    CheckEndRequest();
  }
  timing_.PollReturned(Clock::now(), !keys_.empty());
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

void TerminalHost::TakeKey() {
  if (keys_.empty()) return;
  if (keys_.front() == keys::Extended(keys::scan::kIns)) insert_ ^= shift::kInsert;
  keys_.pop_front();
}

void TerminalHost::Present(const ScreenView& screen) {
  if (!screen.cells || !screen_.Changed(screen)) return;
  timing_.Worked(Clock::now());
  std::string bytes = screen_.Frame(screen);
  if (bytes.empty()) return;
  Write(bytes);
  if (byteLog_ >= 0) {
    std::string line = (bytes.find("\x1b[2J") != std::string::npos ? "full " : "diff ") +
                       std::to_string(bytes.size()) + "\n";
    signals::WriteRaw(byteLog_, line.data(), line.size());
  }
}

void TerminalHost::WakeWithin(unsigned milliseconds) {
  wakeBy_ = Clock::now() + std::chrono::milliseconds(milliseconds);
}

std::string TerminalHost::TakePaste() {
  if (pastes_.empty()) return {};
  std::string text = std::move(pastes_.front());
  pastes_.pop_front();
  return text;
}

}  // namespace vell::platform
