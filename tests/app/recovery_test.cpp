// When the recovery copy is written: after a pause, at the latest 30 s into
// editing that goes on, never more than once a second, across midnight too;
// and through the whole program, what it holds and when it goes.
#include "app/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace vell::app {
namespace {

using platform::ScriptEnded;
using test::Harness;

// Keys every `gap` hundredths from `start` for `span`, then a look at the
// times a copy comes due, up to `until`: the times of the writes.
std::vector<int32_t> Writes(int32_t start, int32_t gap, int32_t span, int32_t until) {
  RecoveryTiming timing;
  std::vector<int32_t> writes;
  for (int32_t now = start; now <= until; ++now) {
    if (now - start < span && (now - start) % gap == 0) timing.Changed(now % (24 * 360000));
    if (timing.Due(now % (24 * 360000))) {
      timing.Written(now % (24 * 360000));
      writes.push_back(now - start);
    }
  }
  return writes;
}

TEST(RecoveryTimingTest, AfterAPauseAtTheLatestAfterHalfAMinuteNeverTwiceInASecond) {
  EXPECT_EQ(Writes(1000, 1000, 1, 5000), (std::vector<int32_t>{200})) << "one key: 2 s later";
  EXPECT_EQ(Writes(1000, 50, 500, 2000), (std::vector<int32_t>{650})) << "keys for 5 s: 2 s after the last";
  // Keys every half second for a minute: a copy 30 s into it, and one 30 s
  // after that, which holds the last key.
  EXPECT_EQ(Writes(1000, 50, 6000, 9000), (std::vector<int32_t>{3000, 6050}));
  // Keys every 1.9 s: each pause is short of 2 s; the longest wait rules.
  EXPECT_EQ(Writes(1000, 190, 3200, 6000).front(), 3000);
  // Across midnight.
  EXPECT_EQ(Writes(24 * 360000 - 100, 1000, 1, 24 * 360000 + 1000), (std::vector<int32_t>{200}));
  RecoveryTiming idle;
  EXPECT_FALSE(idle.Until(0).has_value()) << "nothing pending: no wake-up asked";
}

TEST(RecoveryTimingTest, NeverTwiceInASecond) {
  RecoveryTiming timing;
  timing.Changed(0);
  ASSERT_TRUE(timing.Due(200));
  timing.Written(200);
  timing.Changed(201);
  EXPECT_EQ(timing.Until(250), 151) << "the pause ends at 401";
  timing.Changed(290);
  EXPECT_FALSE(timing.Due(299));
  EXPECT_EQ(timing.Until(290), 200);
}

// Through the program: a change, then a minute without keys (the scripted
// clock), writes the copy as ^K^D would write the text then, cursor line
// included; a normal end removes it; an unchanged text writes none.
TEST(RecoveryCopyTest, WrittenAfterAPauseAndRemovedAtANormalEnd) {
  const std::string original = "one\ntwo\n";
  Harness h;
  h.WriteFile("work/ref.txt", original);
  ASSERT_EQ(h.RunApp({"ref.txt"}, "<Down>x<End>y^K^D"), 0);
  for (const char* end : {"^K^D", "^K^QN"}) {
    SCOPED_TRACE(end);
    h.WriteFile("work/notes.txt", original);
    EXPECT_THROW(h.RunApp({"notes.txt"}, "<time:10:00><Down>x<End>y<time:10:01><idle:3>"), ScriptEnded);
    EXPECT_EQ(h.ReadFile("work/notes.txt.save"), h.ReadFile("work/ref.txt"));
    std::filesystem::remove(h.HostPath("work/notes.txt.save"));  // (never touched by a later run)
    EXPECT_EQ(h.RunApp({"notes.txt"}, std::string("<time:10:00><Down>x<End>y<time:10:01><idle:3>") + end), 0);
    EXPECT_FALSE(h.Exists("work/notes.txt.save"));
    h.WriteFile("work/notes.txt", original);
  }
  EXPECT_EQ(h.RunApp({"notes.txt"}, "<time:10:00><Down><End><time:10:01><idle:3>^K^Q"), 0);
  EXPECT_FALSE(h.Exists("work/notes.txt.save")) << "no change, no copy";
}

// The time the recovery copy looks at is shown on the hint line too: the
// terminal host takes any read of the clock as the hint line's, so a new
// minute read for the copy must not stay off the screen.
TEST(RecoveryCopyTest, TheTimeItReadsIsShown) {
  Harness h;
  h.WriteFile("work/notes.txt", "text\r\n");
  // (Stopped a few polls after the script.)
  EXPECT_THROW(h.RunApp({"notes.txt"}, "<time:10:00>x<time:10:01><idle:50>",
                        [&h](platform::Machine&) { h.AppHost().pollsAfterEnd = 5; }),
               ScriptEnded);
  EXPECT_TRUE(h.Exists("work/notes.txt.save"));
  EXPECT_EQ(h.AppRow(24).substr(65, 5), "10:01") << h.AppRow(24);
}

}  // namespace
}  // namespace vell::app
