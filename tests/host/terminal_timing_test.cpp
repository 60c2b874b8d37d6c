// The terminal host's timing policy against made-up times: when the screen
// is presented, how long an idle program's polls wait, when a lone ESC
// becomes the Esc key, and when a paste without its end is over.
#include "host/terminal_timing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted_host.h"
#include "host/terminal_input.h"

namespace vell::platform {
namespace {

using namespace std::chrono_literals;
using Clock = TerminalTiming::Clock;
using WallClock = TerminalTiming::WallClock;
using Micros = TerminalTiming::Micros;

// A program that polls the host as the engine does; each poll is made at a
// time given from the start and done the way the terminal host does it.
class TimingTest : public ::testing::Test {
 protected:
  struct Poll {
    bool presented = false;
    Micros wait{0};
  };

  // A poll at `at` that finds no key and sees `screen` (no cells: one that
  // never changes). `screenChanged`: presenting sent something.
  // `escPending`: the decoder holds an ESC.
  Poll PollAt(Micros at, bool screenChanged = false, bool escPending = false, ScreenView screen = {}) {
    const Clock::time_point now = start_ + at;
    Poll poll;
    poll.presented = timing_.PresentNow(screen, now);
    if (poll.presented) {
      if (screenChanged) timing_.Worked(now);
      poll.wait = timing_.IdleWait(now, wall_, escPending);
    }
    timing_.PollReturned(now + poll.wait, false);
    return poll;
  }
  void KeyAt(Micros at) { timing_.PollReturned(start_ + at, true); }

  // Polls that find no key, `gap` apart from `from` (a poll that waits makes
  // the next one come after its wait), up to the first one that waits.
  struct Waited {
    Micros at{0};
    Micros wait{0};
  };
  Waited PollUntilAWait(Micros gap, Micros from, bool escPending = false) {
    for (Micros at = from; at < from + 1s; at += gap) {
      Poll poll = PollAt(at, false, escPending);
      if (poll.wait > 0us) return {at, poll.wait};
    }
    ADD_FAILURE() << "no poll waited";
    return {};
  }

  const Clock::time_point start_ = Clock::time_point{} + 1h;
  WallClock::time_point minute_ = std::chrono::floor<std::chrono::minutes>(WallClock::now());
  WallClock::time_point wall_ = minute_ + 30s;  // mid-minute: the clock is not wanted
  TerminalTiming timing_{start_};
};

TEST_F(TimingTest, TheScreenIsPresentedOnceNoKeyWasFoundForTheSettleTime) {
  KeyAt(0us);
  EXPECT_FALSE(PollAt(100us).presented);  // a redraw polling between its rows
  EXPECT_FALSE(PollAt(999us).presented);
  EXPECT_TRUE(PollAt(1000us).presented);
  EXPECT_TRUE(PollAt(1100us).presented);
  KeyAt(1200us);
  EXPECT_FALSE(PollAt(1300us).presented);
  EXPECT_TRUE(PollAt(2200us).presented);

  // A screen that changed since the last poll is presented once it has
  // settled too (terminal_settle.h).
  std::vector<uint8_t> cells(80 * 25 * 2, 0x20);
  ScreenView screen;
  screen.cells = cells.data();
  EXPECT_FALSE(PollAt(5000us, false, false, screen).presented);
  EXPECT_TRUE(PollAt(6000us, false, false, screen).presented);
}

TEST_F(TimingTest, AnIdleProgramWaitsOnceItShowedNoWorkForTheGraceTime) {
  KeyAt(0us);
  // Polling in a tight loop: no wait until 4 ms after the key, then a long one.
  Waited idle = PollUntilAWait(50us, 50us);
  EXPECT_EQ(idle.at, 4ms);
  EXPECT_EQ(idle.wait, 10ms);
  idle = PollUntilAWait(50us, idle.at + idle.wait);
  EXPECT_EQ(idle.wait, 10ms);  // and it stays idle

  // A changed screen is work: no wait until 4 ms later.
  Micros t = idle.at + idle.wait + 50us;
  EXPECT_EQ(PollAt(t, true).wait, 0us);
  idle = PollUntilAWait(50us, t + 50us);
  EXPECT_EQ(idle.at, t + 4ms);
  // So are printer bytes, a beep or a delay, and a key found.
  t = idle.at + idle.wait + 50us;
  timing_.Worked(start_ + t);
  idle = PollUntilAWait(50us, t);
  EXPECT_EQ(idle.at, t + 4ms);
  t = idle.at + idle.wait + 50us;
  KeyAt(t);
  EXPECT_EQ(PollUntilAWait(50us, t + 50us).at, t + 4ms);
}

TEST_F(TimingTest, AProgramThatTakesLongerThanTheBusyGapBetweenPollsIsWorking) {
  KeyAt(0us);
  for (Micros at = 201us; at < 50ms; at += 201us) ASSERT_EQ(PollAt(at).wait, 0us) << "poll at " << at.count();
  // Polls 200 us apart are a polling loop, which goes idle.
  Waited idle = PollUntilAWait(200us, 50ms);
  EXPECT_EQ(idle.at, 54ms);
}

// From the turn of a minute until the program reads the clock, the waits are
// short, so that a program reading it every so many polls shows the new
// minute soon; the rest of the minute they are long.
TEST_F(TimingTest, WaitsAreShortFromTheTurnOfAMinuteUntilTheClockIsRead) {
  struct Case {
    const char* what;
    std::chrono::milliseconds wall;  // into the minute
    std::optional<std::chrono::milliseconds> read;  // last read of the clock, from the minute's start
    Micros wait;
  } cases[] = {
      {"just turned, not read", 0ms, -10000ms, 1ms},
      {"4.999 s in, not read", 4999ms, -1ms, 1ms},
      {"never read", 2000ms, std::nullopt, 1ms},
      {"read since the turn", 2000ms, 1000ms, 10ms},
      {"read at the turn", 2000ms, 0ms, 10ms},
      {"5 s in, not read", 5000ms, -10000ms, 10ms},
      {"mid-minute", 30000ms, -30000ms, 10ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalTiming timing(start_);  // an idle polling loop since then
    timing.PollReturned(start_ + 1s - 50us, false);
    if (c.read) timing.ClockRead(minute_ + *c.read);
    ASSERT_TRUE(timing.PresentNow(ScreenView{}, start_ + 1s));
    EXPECT_EQ(timing.IdleWait(start_ + 1s, minute_ + c.wall, false), c.wait);
  }
}

// The hint line reads the clock on every 2502nd poll: an idle program shows
// the new minute within the short-wait window, and polls about once per long
// wait the rest of the minute.
TEST_F(TimingTest, AnIdleClockShowsTheNewMinuteSoonAndCostsFewPolls) {
  constexpr int kPollsPerRead = 2502;
  constexpr Micros kPollCost = 20us;
  const WallClock::time_point turn = minute_;
  wall_ = turn - 1s;
  Micros at{0};
  int polls = 0;
  int pollsMidMinute = 0;
  std::optional<WallClock::duration> firstReadAfterTurn;
  while (wall_ < turn + 30s) {
    Poll poll = PollAt(at);
    ++polls;
    if (wall_ >= turn + 10s && wall_ < turn + 20s) ++pollsMidMinute;
    if (polls % kPollsPerRead == 0) {
      timing_.ClockRead(wall_);
      if (wall_ >= turn && !firstReadAfterTurn) firstReadAfterTurn = wall_ - turn;
    }
    at += poll.wait + kPollCost;
    wall_ += poll.wait + kPollCost;
  }
  ASSERT_TRUE(firstReadAfterTurn.has_value());
  EXPECT_LT(*firstReadAfterTurn, TerminalTiming::kClockWindow);
  EXPECT_LE(pollsMidMinute, 1000);
}

TEST_F(TimingTest, APendingEscEndsTheWaitWhenItBecomesTheEscKey) {
  KeyAt(0us);
  timing_.InputArrived(start_ + 100ms);  // a lone ESC came
  EXPECT_FALSE(timing_.EscDue(start_ + 150ms - 1us));
  EXPECT_TRUE(timing_.EscDue(start_ + 150ms));
  // Idle polls wait, but never past the moment the ESC is due.
  Waited first = PollUntilAWait(50us, 100ms, true);
  Micros at = first.at + first.wait + 50us;
  int waited = 1;
  while (at < 150ms) {
    Poll poll = PollAt(at, false, true);
    EXPECT_LE(at + poll.wait, 150ms) << "poll at " << at.count();
    waited += poll.wait > 0us;
    at += poll.wait + 50us;
  }
  EXPECT_GE(waited, 4);
  EXPECT_EQ(PollAt(at, false, true).wait, 0us);  // due: the host cuts it off at once
}

// A paste whose end marker never comes: while its bytes keep coming it goes
// on; after kPasteWait with nothing, the keys are keys again.
TEST_F(TimingTest, APasteWithoutItsEndIsOverAfterThePasteWait) {
  TerminalInput decoder;
  auto feed = [&](Micros at, std::string_view bytes) {
    decoder.Feed(bytes);
    timing_.InputArrived(start_ + at);
    timing_.ExpireInput(decoder, start_ + at);
  };
  feed(0us, "\x1b[200~first");
  feed(2s, "-second");  // a slow paste: less than the wait between its parts
  timing_.ExpireInput(decoder, start_ + 2s + TerminalTiming::kPasteWait - 1us);
  EXPECT_TRUE(decoder.InPaste());
  feed(4s, "\x0b\x04");  // ^K^D typed into the open paste: pasted control bytes, no keys
  // A program waiting for a key sleeps no longer than the paste may stay open.
  EXPECT_EQ(timing_.WaitForKey(start_ + 4s + 1s, minute_, false, 0us, true), TerminalTiming::kPasteWait - 1s);
  timing_.ExpireInput(decoder, start_ + 4s + TerminalTiming::kPasteWait);
  EXPECT_FALSE(decoder.InPaste());
  feed(8s, "\x0b\x04");
  std::string keys;
  for (const InputEvent& e : decoder.events) {
    keys += e.kind == InputEvent::Kind::Paste ? "{" + e.text + "}" : FormatKey(e.word);
  }
  EXPECT_EQ(keys, "{first-second\x0b\x04}^K^D");
}

// A program waiting for a key sleeps at once, not after a grace time of
// polls, and as long as nothing needs it: without a clock the longest wait,
// with one until just after the next turn of the minute, in one sleep (not
// for a program that did not read the clock soon after the last turn: it
// shows none now); the Linux console's refresh and a pending ESC cut the
// sleep short.
TEST_F(TimingTest, AWaitingProgramSleepsAtOnceUntilAKeyOrTheNextMinute) {
  struct Case {
    const char* what;
    std::optional<std::chrono::milliseconds> read;  // last read of the clock, from the minute's start
    std::chrono::milliseconds wall;                 // into the minute
    Micros refresh;
    bool esc;
    Micros wait;
  } cases[] = {
      {"no clock", std::nullopt, 30000ms, 0us, false, TerminalTiming::kLongestWait},
      {"clock read this minute", 1000ms, 30000ms, 0us, false, 30001ms},
      {"clock read at the turn", 0ms, 0ms, 0us, false, 60001ms},
      {"Linux console", 1000ms, 30000ms, 1s, false, 1s},
      {"ESC pending", 1000ms, 30000ms, 0us, true, 39950us},
      {"the last second", 1000ms, 59500ms, 0us, false, 501ms},
      {"minute turned, not read", -5000ms, 10ms, 0us, false, 0us},
      {"minute turned, read not for 100 ms", -5000ms, 100ms, 0us, false, TerminalTiming::kLongestWait},
      {"not read since the minute turned", -5000ms, 30000ms, 0us, false, TerminalTiming::kLongestWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalTiming timing(start_);
    KeyAt(0us);
    timing.PollReturned(start_, true);  // a key just now: no grace time of polls
    timing.InputArrived(start_ - 10ms);
    if (c.read) timing.ClockRead(minute_ + *c.read);
    EXPECT_EQ(timing.WaitForKey(start_ + 50us, minute_ + c.wall, c.esc, c.refresh), c.wait);
  }
}

// Asleep, a program that shows the time wakes once a minute, just after its
// turn. The hint line of a program waiting for a key reads the clock on the
// poll after that wake-up and sleeps on to the next turn; a program that
// reads it only every 2502nd poll has its polls not wait until then, and
// shows the new minute within 50 ms all the same.
TEST_F(TimingTest, AWaitingClockWakesOnceAMinuteAndShowsTheNewMinuteWithin50Ms) {
  constexpr Micros kPollCost = 15us;
  struct Case {
    int pollsPerRead;
    int pollsAfterTheTurn;  // at most, until the poll that sleeps to the next turn
  } cases[] = {{1, 1}, {2502, 2502}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pollsPerRead);
    TerminalTiming timing(start_);
    const WallClock::time_point turn = minute_ + 1min;
    WallClock::time_point wall = minute_ + 30s;
    Clock::time_point now = start_;
    timing.ClockRead(wall);  // the hint line showed the time once
    int polls = 0, sleepsBefore = 0, sleepsAfter = 0, pollsAfter = 0;
    std::optional<WallClock::duration> shown;
    while (wall < turn + 90s) {
      if (++polls % c.pollsPerRead == 0) {  // the event call before the poll
        timing.ClockRead(wall);
        if (wall >= turn && !shown) shown = wall - turn;
      }
      const Micros wait = timing.WaitForKey(now, wall, false);
      const bool afterTheTurn = wall >= turn && wall < turn + 1min;
      sleepsBefore += wait > 0us && wall < turn;
      sleepsAfter += wait > 0us && afterTheTurn;
      pollsAfter += afterTheTurn;
      now += wait + kPollCost;
      wall += wait + kPollCost;
    }
    ASSERT_TRUE(shown.has_value());
    EXPECT_LT(*shown, 50ms);
    EXPECT_EQ(sleepsBefore, 1) << "one sleep from mid-minute to the turn";
    EXPECT_EQ(sleepsAfter, 1) << "one sleep through the next minute";
    EXPECT_LE(pollsAfter, c.pollsAfterTheTurn);
  }
}

}  // namespace
}  // namespace vell::platform
