// The hint line's clock and lock indicators: when the event procedure reads
// and writes the time, what the indicators show, and what leaves them alone.
#include "app/hint_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace vell::app {
namespace {

using test::Harness;

const std::string kHint = " ^K^D saves file, ^K^Q abandons, <F10> resizes window";

std::string HintRow(Harness& h) { return h.ScreenRow(24); }
std::string TimeCells(Harness& h) { return HintRow(h).substr(64, 7); }
std::string LockCells(Harness& h) { return HintRow(h).substr(71, 8); }

uint8_t MessageAttribute(Harness& h) { return h.CurrentEngine().wa.video.attributeSet[3]; }

TEST(HintLineTest, TimeComesWithTheSecondEventThenEvery2502nd) {
  Harness h;
  h.host.SetTime(0, 0);
  ShowHintLine(*h.app);
  std::string blank = kHint;
  blank.resize(80, ' ');
  EXPECT_EQ(HintRow(h), blank);

  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), "       ") << "the first call only counts";
  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 00:00 ");
  EXPECT_EQ(h.ScreenAttrs(24), std::vector<uint8_t>(80, MessageAttribute(h)));

  h.host.SetTime(9, 5);
  for (int call = 0; call < 2501; ++call) OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 00:00 ") << "read again only on the 2502nd call";
  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 09:05 ");

  // The same minute again: read, but nothing written.
  const uint64_t stored = h.machine->probes.videoCellsStored;
  for (int call = 0; call < 2502; ++call) OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(h.machine->probes.videoCellsStored, stored);

  // A fresh hint line blanks the clock and shows it again at the second call.
  ShowHintLine(*h.app);
  EXPECT_EQ(TimeCells(h), "       ");
  OnEditorEvent(*h.app, 0, 0);
  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 09:05 ");
}

// The host sleeps between the polls of a program that waits for a key, to
// the minute's turn at the latest: the call after it shows the new minute,
// so that the host sleeps on at once instead of polling until a 2502nd call.
TEST(HintLineTest, WhileAKeyIsAwaitedEveryCallReadsTheTime) {
  Harness h;
  h.host.SetTime(9, 5);
  ShowHintLine(*h.app);
  platform::Keyboard::Wait wait(h.machine->keyboard);
  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 09:05 ");
  h.host.SetTime(9, 6);
  OnEditorEvent(*h.app, 0, 0);
  EXPECT_EQ(TimeCells(h), " 09:06 ");
}

TEST(HintLineTest, FormatTimeHasLeadingZeros) {
  struct Case {
    uint8_t hours, minutes;
    const char* text;
  };
  const Case cases[] = {{0, 0, " 00:00 "}, {9, 5, " 09:05 "}, {10, 10, " 10:10 "}, {23, 59, " 23:59 "}};
  Harness h;
  for (const Case& c : cases) {
    h.host.SetTime(c.hours, c.minutes);
    EXPECT_EQ(FormatTime(*h.app), c.text);
  }
}

TEST(HintLineTest, LockIndicatorsForEachCombination) {
  struct Case {
    uint16_t flags;
    const char* shown;
  };
  const Case cases[] = {
      {0x00, "        "}, {0x40, "CL      "}, {0x20, "   NL   "}, {0x10, "      SL"},
      {0x60, "CL NL   "}, {0x50, "CL    SL"}, {0x30, "   NL SL"}, {0x70, "CL NL SL"},
      {0x8F, "        "},  // other bits are ignored
  };
  Harness h;
  ShowHintLine(*h.app);
  for (const Case& c : cases) {
    OnEditorEvent(*h.app, 1, c.flags);
    EXPECT_EQ(LockCells(h), c.shown) << "flags " << c.flags;
    EXPECT_EQ(h.ScreenAttrs(24)[71], MessageAttribute(h));
  }
}

TEST(HintLineTest, OtherEventKindsNeverTouchTheIndicators) {
  Harness h;
  ShowHintLine(*h.app);
  OnEditorEvent(*h.app, 1, 0x40);
  for (uint16_t kind : {uint16_t{0}, uint16_t{2}, uint16_t{0xFFFF}}) {
    OnEditorEvent(*h.app, kind, 0x30);
    EXPECT_EQ(LockCells(h), "CL      ") << "kind " << kind;
  }
}

TEST(HintLineTest, AnEditRunShowsTheClockAndFollowsTheLocks) {
  Harness h;
  h.host.SetTime(7, 45);
  ShowHintLine(*h.app);
  h.host.SetShiftState(0x40);
  h.Run("<idle:3>x<ScrollLock><idle:3>^K^D");
  std::string expected = kHint;
  expected.resize(64, ' ');
  expected += " 07:45 CL    SL ";
  EXPECT_EQ(HintRow(h), expected);
}

}  // namespace
}  // namespace vell::app
