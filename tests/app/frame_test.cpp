// The frame and title around the edit window and the move/resize mode: its
// limits, Scroll Lock choosing between moving and resizing, the indicators
// following the shift state, and the text redrawn only when keys stop.
#include "app/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "app/hint_line.h"
#include "support/harness.h"

namespace vell::app {
namespace {

using platform::ScriptEnded;
using test::Harness;
using test::Padded;

const std::string kHint = " ^K^D saves file, ^K^Q abandons, <F10> resizes window";
const std::string kModeHint = "\x18\x19\x1A\x1B to move/resize window. <ScrollLock> moves. <Enter> accepts.";

struct Window {
  uint8_t left, top, right, bottom;
  bool operator==(const Window&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Window& w) {
  return out << "(" << int{w.left} << "," << int{w.top} << "," << int{w.right} << "," << int{w.bottom} << ")";
}

Window WindowOf(const Harness& h) {
  return Window{h.cb.windowLeft, h.cb.windowTop, h.cb.windowRight, h.cb.windowBottom};
}

void SetWindow(Harness& h, Window w) {
  h.cb.windowLeft = w.left;
  h.cb.windowTop = w.top;
  h.cb.windowRight = w.right;
  h.cb.windowBottom = w.bottom;
}

// The frame of window `w` as the rows of the screen show it.
void ExpectFrame(Harness& h, Window w) {
  const size_t left = w.left - 1u, right = w.right + 1u;
  const std::string edge(right - left - 1, '\xC4');
  EXPECT_EQ(h.ScreenRow(w.top - 1).substr(left, right - left + 1), "\xDA" + edge + "\xBF") << w;
  for (int row = w.top; row <= w.bottom; ++row) {
    EXPECT_EQ(h.ScreenRow(row)[left], '\xB3') << w << " row " << row;
    EXPECT_EQ(h.ScreenRow(row)[right], '\xB3') << w << " row " << row;
  }
  const std::string bottom = h.ScreenRow(w.bottom + 1);
  EXPECT_EQ(bottom[left], '\xC0') << w;
  EXPECT_EQ(bottom[right], '\xD9') << w;
}

// Runs the move/resize mode over `keys`, which end with Enter.
void MoveResize(Harness& h, std::string_view keys) {
  h.host.Append(keys);
  MoveResizeMode(*h.app);
}

TEST(FrameTest, FrameAndTitleAroundTheStartingWindow) {
  Harness h;
  DrawFrameAndTitle(*h.app);
  EXPECT_EQ(h.ScreenRow(0), "\xDA" + std::string(78, '\xC4') + "\xBF");
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(h.ScreenRow(row).front(), '\xB3') << row;
    EXPECT_EQ(h.ScreenRow(row).back(), '\xB3') << row;
  }
  // The title on the bottom edge from screen column 30 (1-based).
  EXPECT_EQ(h.ScreenRow(23), "\xC0" + std::string(28, '\xC4') + " Vell File Viewer/Editor " +
                                 std::string(25, '\xC4') + "\xD9");
  const uint8_t* set = h.CurrentEngine().wa.video.attributeSet;
  const std::vector<uint8_t> attrs = h.ScreenAttrs(23);
  for (int column = 0; column < 80; ++column) {
    const bool title = column >= 29 && column <= 53;
    EXPECT_EQ(attrs[column], title ? set[3] : set[0]) << "column " << column;
  }
}

TEST(FrameTest, TitleOnASmallWindow) {
  Harness h;
  SetWindow(h, {10, 5, 40, 8});
  DrawFrameAndTitle(*h.app);
  ExpectFrame(h, {10, 5, 40, 8});
  // Frame columns 9 to 41: four lines, the title, two lines.
  EXPECT_EQ(h.ScreenRow(9).substr(9, 33), "\xC0" + std::string(4, '\xC4') + " Vell File Viewer/Editor " +
                                              std::string(2, '\xC4') + "\xD9");
}

// A message longer than a narrow window's status row runs onto its first
// text row; once it is answered the window shows the text again there.
TEST(NarrowWindowTest, AMessageThatRunsOntoTheTextLeavesNoTraceOnceAnswered) {
  for (const char* keys : {"", "<Down>"}) {  // the cursor on that row, or below it
    SCOPED_TRACE(keys);
    Harness h;
    h.SetText("first line\r\nsecond line\r\n");
    SetWindow(h, {5, 3, 35, 20});
    EXPECT_THROW(h.Run(std::string(keys) + "^Q^Fabsent<Enter><Enter><Esc>"), platform::ScriptEnded);
    EXPECT_EQ(h.ScreenRow(4).substr(5, 31), "first line" + std::string(21, ' '));
  }
}

TEST(MoveResizeTest, EnterAtOnceLeavesEverythingAsItWas) {
  Harness h;
  h.SetText("one\r\ntwo\r\nthree\r\n");
  ShowHintLine(*h.app);
  DrawFrameAndTitle(*h.app);
  EXPECT_EQ(h.Run("<Down><Right><F10>"), 1);
  const uint16_t cursor = h.cb.cursorOffset;
  std::vector<std::string> screen;
  for (int row = 0; row < 24; ++row) screen.push_back(h.ScreenRow(row));

  h.host.Append("<Enter>");
  EXPECT_FALSE(HandleExitCode(*h.app, 1));
  EXPECT_EQ(WindowOf(h), (Window{1, 1, 78, 22}));
  EXPECT_EQ(uint16_t{h.cb.cursorOffset}, cursor);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(h.ScreenRow(row), screen[row]) << "row " << row;
  EXPECT_EQ(h.ScreenRow(24), Padded(kHint));

  EXPECT_EQ(h.Run("X^K^D"), -1);
  EXPECT_EQ(h.Text(), "one\r\ntXwo\r\nthree\r\n");
}

struct StepCase {
  const char* name;
  Window before;
  bool scrollLock;
  const char* key;
  Window after;
};

TEST(MoveResizeTest, EachStepAndItsLimit) {
  const StepCase cases[] = {
      {"move left", {5, 3, 60, 20}, true, "<Left>", {4, 3, 59, 20}},
      {"move left at the edge", {1, 3, 60, 20}, true, "<Left>", {1, 3, 60, 20}},
      {"move right", {5, 3, 60, 20}, true, "<Right>", {6, 3, 61, 20}},
      {"move right at the edge", {5, 3, 78, 20}, true, "<Right>", {5, 3, 78, 20}},
      {"move up", {5, 3, 60, 20}, true, "<Up>", {5, 2, 60, 19}},
      {"move up at the edge", {5, 1, 60, 20}, true, "<Up>", {5, 1, 60, 20}},
      {"move down", {5, 3, 60, 20}, true, "<Down>", {5, 4, 60, 21}},
      {"move down at the edge", {5, 3, 60, 22}, true, "<Down>", {5, 3, 60, 22}},
      {"narrower", {5, 3, 36, 20}, false, "<Left>", {5, 3, 35, 20}},
      {"narrowest", {5, 3, 35, 20}, false, "<Left>", {5, 3, 35, 20}},
      {"wider", {5, 3, 60, 20}, false, "<Right>", {5, 3, 61, 20}},
      {"widest", {5, 3, 78, 20}, false, "<Right>", {5, 3, 78, 20}},
      {"lower", {5, 3, 60, 7}, false, "<Up>", {5, 3, 60, 6}},
      {"lowest", {5, 3, 60, 6}, false, "<Up>", {5, 3, 60, 6}},
      {"taller", {5, 3, 60, 20}, false, "<Down>", {5, 3, 60, 21}},
      {"tallest", {5, 3, 60, 22}, false, "<Down>", {5, 3, 60, 22}},
  };
  for (const StepCase& c : cases) {
    // Cells stored by the mode with Enter alone, for comparison.
    uint64_t enterAlone = 0;
    {
      Harness h;
      h.host.SetShiftState(c.scrollLock ? 0x10 : 0x00);
      SetWindow(h, c.before);
      RefreshWindow(*h.app);
      const uint64_t start = h.machine->probes.videoCellsStored;
      MoveResize(h, "<Enter>");
      enterAlone = h.machine->probes.videoCellsStored - start;
    }
    Harness h;
    h.SetText("hello\r\n");
    h.host.SetShiftState(c.scrollLock ? 0x10 : 0x00);
    SetWindow(h, c.before);
    RefreshWindow(*h.app);
    const uint64_t start = h.machine->probes.videoCellsStored;
    MoveResize(h, std::string(c.key) + "<idle:5><Enter>");
    EXPECT_EQ(WindowOf(h), c.after) << c.name;
    if (c.after == c.before) {
      EXPECT_EQ(h.machine->probes.videoCellsStored - start, enterAlone) << c.name << ": no erase, no redraw";
      continue;
    }
    ExpectFrame(h, c.after);
    // The text was redrawn in the new window, and no old frame is left.
    EXPECT_EQ(h.ScreenRow(c.after.top + 1).substr(c.after.left, 5), "hello") << c.name;
    for (int row = c.before.top - 1; row <= c.before.bottom + 1; ++row) {
      for (int column = c.before.left - 1; column <= c.before.right + 1; ++column) {
        const bool oldFrame = row == c.before.top - 1 || row == c.before.bottom + 1 ||
                              column == c.before.left - 1 || column == c.before.right + 1;
        const bool insideNew = column >= c.after.left - 1 && column <= c.after.right + 1 &&
                               row >= c.after.top - 1 && row <= c.after.bottom + 1;
        if (oldFrame && !insideNew) {
          EXPECT_EQ(h.ScreenRow(row)[column], ' ') << c.name << " at " << column << "," << row;
        }
      }
    }
  }
}

TEST(MoveResizeTest, ScrollLockSwitchesBetweenResizingAndMoving) {
  Harness h;
  SetWindow(h, {1, 1, 60, 22});
  h.host.SetShiftState(0x40);  // Caps Lock, shown as the mode starts
  h.machine->keyboard.ShiftState();
  h.host.pollsAfterEnd = 10;
  // The script ends inside the mode, so that its screen can be read.
  EXPECT_THROW(MoveResizeMode(*h.app), ScriptEnded);
  EXPECT_EQ(h.ScreenRow(24).substr(71, 8), "CL      ");

  h.host.Append("<Right><ScrollLock><Right><ScrollLock><Left>");
  EXPECT_THROW(MoveResizeMode(*h.app), ScriptEnded);
  EXPECT_EQ(WindowOf(h), (Window{2, 1, 61, 22}));
  EXPECT_EQ(h.ScreenRow(24).substr(0, 64), kModeHint);
  EXPECT_EQ(h.ScreenRow(24).substr(71, 8), "CL      ");

  h.host.Append("<ScrollLock><NumLock><idle:3>");
  EXPECT_THROW(MoveResizeMode(*h.app), ScriptEnded);
  EXPECT_EQ(h.ScreenRow(24).substr(71, 8), "CL NL SL");
}

// Scroll Lock toggled before a key counts for that key, whether the mode
// was just entered or has handled other keys since.
TEST(MoveResizeTest, ScrollLockPressedBeforeAKeyCountsForIt) {
  struct Case {
    uint8_t shift;
    const char* keys;
    Window after;
  };
  const Case cases[] = {
      {0x00, "<ScrollLock><Right><Enter>", {2, 1, 61, 22}},
      {0x00, "x<ScrollLock><Right><Enter>", {2, 1, 61, 22}},
      {0x10, "x<ScrollLock><Right><Enter>", {1, 1, 61, 22}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.host.SetShiftState(c.shift);
    SetWindow(h, {1, 1, 60, 22});
    MoveResize(h, c.keys);
    EXPECT_EQ(WindowOf(h), c.after) << c.keys;
  }
}

TEST(MoveResizeTest, EveryChangeOfTheShiftStateRewritesTheIndicators) {
  auto cellsStored = [](std::string_view keys) {
    Harness h;
    const uint64_t start = h.machine->probes.videoCellsStored;
    MoveResize(h, keys);
    return h.machine->probes.videoCellsStored - start;
  };
  const uint64_t enterAlone = cellsStored("<Enter>");
  EXPECT_EQ(cellsStored("<idle:3><shift:01><idle:3><Enter>"), enterAlone + 8);
  EXPECT_EQ(cellsStored("<idle:3><shift:04><idle:3><shift:00><idle:3><Enter>"), enterAlone + 16);
  EXPECT_EQ(cellsStored("x<Esc><F1><Home>^K<Enter>"), enterAlone) << "other keys are ignored";
}

TEST(MoveResizeTest, WhileKeysKeepComingOnlyTheFrameFollows) {
  Harness h;
  h.SetText("hello\r\n");
  h.host.SetShiftState(0x10);
  SetWindow(h, {1, 1, 60, 22});
  MoveResize(h, "<Right><Right><Enter>");
  ExpectFrame(h, {3, 1, 62, 22});
  EXPECT_EQ(h.ScreenRow(2).substr(3, 5), "     ") << "the text is not drawn while keys wait";

  MoveResize(h, "<Left><idle:5><Enter>");
  ExpectFrame(h, {2, 1, 61, 22});
  EXPECT_EQ(h.ScreenRow(2).substr(2, 5), "hello") << "drawn once the keyboard was idle";

  // A key that was waiting and did nothing still leaves the text to catch up.
  MoveResize(h, "<Right>x<idle:5><Enter>");
  ExpectFrame(h, {3, 1, 62, 22});
  EXPECT_EQ(h.ScreenRow(2).substr(3, 5), "hello");
}

}  // namespace
}  // namespace vell::app
