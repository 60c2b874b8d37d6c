// The terminal host on a real terminal device: a pseudo-terminal whose
// master side the test reads and writes, as a terminal emulator would. Keys
// typed there reach the program, with the Esc timeout telling a lone ESC
// from a sequence; the screen reaches it once it stands still or the program
// waits for a key, not while it keeps changing. Every wait is for a state,
// with a generous limit, so that a loaded machine passes too.
#include "host/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keys.h"
#include "host/terminal_settle.h"

namespace vell::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 10s;  // what a state may take to come, however loaded the machine

// A terminal of 80 by 25 on the master side of a pseudo-terminal: what the
// host writes is collected by a thread of its own, so that the host never
// blocks on a full buffer, and a device-attributes query is answered, as a
// terminal does, so that the host's end does not wait for the answer.
class FakeTerminal {
 public:
  FakeTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name == nullptr) return;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    reader_ = std::thread([this] { Collect(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  bool Open() const { return slave_ >= 0; }
  int Device() const { return slave_; }  // the program's side

  void Type(std::string_view bytes) const {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Waits until `text` has appeared on the terminal.
  bool Shows(std::string_view text) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kLimit, [&] { return output_.find(text) != std::string::npos; });
  }
  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }

 private:
  void Collect() {
    size_t answered = 0;  // the queries answered so far, as an offset into the output
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<size_t>(n));
      for (size_t at; (at = output_.find("\x1b[c", answered)) != std::string::npos; answered = at + 3) {
        constexpr std::string_view kAnswer = "\x1b[?62c";
        if (::write(master_, kAnswer.data(), kAnswer.size()) < 0) break;
      }
      arrived_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_;
};

// The program's text screen: blank, with `text` at the start of its first row.
struct Screen {
  std::array<uint8_t, 80 * 25 * 2> cells{};
  Screen() { Show(""); }
  ScreenView Show(std::string_view text, bool waiting = false) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = i / 2 < text.size() ? static_cast<uint8_t>(text[i / 2]) : ' ';
      cells[i + 1] = 0x07;
    }
    ScreenView view;
    view.cells = cells.data();
    view.waiting = waiting;
    return view;
  }
};

class TerminalHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal_.Open()) << "no pseudo-terminal";
    host_.emplace(terminal_.Device(), terminal_.Device());
  }
  void TearDown() override { host_.reset(); }

  // The next key, the program waiting for it as the editor does: the poll
  // says so, and takes the key it found.
  std::optional<uint16_t> NextKey() {
    const ScreenView view = screen_.Show("WAITING", true);
    for (const auto until = Clock::now() + kLimit; Clock::now() < until;) {
      if (const std::optional<uint16_t> key = host_->PollKey(view)) {
        host_->TakeKey();
        return key;
      }
    }
    return std::nullopt;
  }

  FakeTerminal terminal_;
  Screen screen_;
  std::optional<TerminalHost> host_;
};

TEST_F(TerminalHostTest, KeysTypedOnTheTerminalReachTheProgram) {
  struct Case {
    const char* typed;
    uint16_t key;
  };
  // Each case is typed once the one before has arrived, so that what a case
  // leaves over shows up as the next case's key.
  const Case cases[] = {
      {"q", keys::Typed('q')},
      {"\x1b", keys::kEsc},                          // nothing follows it: the timeout makes it Esc
      {"\x1b[A", keys::Extended(keys::scan::kUp)},  // arriving together: one key
      {"\x0b", keys::Ctrl('K')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    terminal_.Type(c.typed);
    EXPECT_EQ(NextKey(), c.key);
  }
}

TEST_F(TerminalHostTest, TheScreenIsPresentedOnceItStandsStillOrTheProgramWaitsForAKey) {
  // Each screen shows one letter over and over, a different letter each, so
  // that every cell changes from one screen to the next and a presented
  // screen sends its whole text.
  char letter = 'A';
  const auto text = [](char c) { return std::string(12, c); };

  // A program that changes the screen at every poll has nothing presented
  // until it has kept changing for a busy frame. Two polls in a row take far
  // less, unless the machine held the test up between them; then it tries
  // again, with other screens.
  bool quick = false;
  for (int attempt = 0; attempt < 5 && !quick; ++attempt) {
    const char first = letter++, second = letter++, still = letter++;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(host_->PollKey(screen_.Show(text(first))), std::nullopt);
    EXPECT_EQ(host_->PollKey(screen_.Show(text(second))), std::nullopt);
    quick = Clock::now() - start < ScreenSettle::kBusyFrame;
    // Once it stands still it is presented, to a program that goes on
    // polling without waiting for a key.
    const ScreenView view = screen_.Show(text(still));
    bool shown = false;
    for (const auto until = Clock::now() + kLimit; !shown && Clock::now() < until;) {
      EXPECT_EQ(host_->PollKey(view), std::nullopt);
      shown = terminal_.Output().find(text(still)) != std::string::npos;
    }
    ASSERT_TRUE(shown) << "a screen standing still was not presented";
    if (quick) {
      const std::string output = terminal_.Output();
      EXPECT_EQ(output.find(text(first)), std::string::npos) << "presented while it changed";
      EXPECT_EQ(output.find(text(second)), std::string::npos) << "presented while it changed";
    }
  }
  ASSERT_TRUE(quick) << "never two polls within " << ScreenSettle::kBusyFrame.count() << " ms";

  // A program that waits for a key has its screen presented at once, and
  // sleeps until the key comes: the key is typed only once the screen shows.
  const char waiting = letter++;
  std::future<std::optional<uint16_t>> poll = std::async(
      std::launch::async, [&] { return host_->PollKey(screen_.Show(text(waiting), true)); });
  EXPECT_TRUE(terminal_.Shows(text(waiting))) << "the screen was not presented to a waiting program";
  terminal_.Type("k");
  ASSERT_EQ(poll.wait_for(kLimit), std::future_status::ready) << "the key did not end the wait";
  EXPECT_EQ(poll.get(), keys::Typed('k'));
}

}  // namespace
}  // namespace vell::platform
