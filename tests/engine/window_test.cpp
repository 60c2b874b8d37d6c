// The edit window on the screen: rows from the text and the cursor row from
// the LineBuffer, control characters, block highlighting, vertical and
// horizontal scrolling, and how little each step writes to video memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/screen.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/editing.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"
#include "engine/window_rows.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;
using test::Padded;

constexpr uint8_t kRows = 21;

// Line k of a numbered text ("L00".."L59", five bytes with the line end) starts at 5k.
std::string Numbered(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "L" + std::to_string(i / 10) + std::to_string(i % 10) + "\r\n";
  return s;
}
constexpr uint16_t LineAt(int k) { return static_cast<uint16_t>(kTextStart + 5 * k); }

// Each case shows the same text with the cursor on each of its lines: the
// cursor row, drawn from the LineBuffer, must look like every other row.
struct RenderingCase {
  const char* name;
  uint16_t cursorOffset;
};
void PrintTo(const RenderingCase& c, std::ostream* os) { *os << c.name; }

class Rendering : public ::testing::TestWithParam<RenderingCase> {};

TEST_P(Rendering, TextRowsAndTheCursorRowLookAlike) {
  // The fifth line ends with a bare LF.
  const std::string lines[] = {std::string(100, 'x'), "a\x01" "b\xff" "c\td", "ab\rcd", "\tend", "ef\ngh"};
  Harness h;
  h.SetText(lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n" + lines[4]);
  h.cb.cursorOffset = GetParam().cursorOffset;
  h.Run("^K^Q");
  EXPECT_EQ(Row(h, 1), std::string(77, 'x') + " ") << "the last column stays blank";
  EXPECT_EQ(Row(h, 2), Padded("aAb\x01" "c   d", kCells));
  EXPECT_EQ(Roles(h, 2), Padded("NL", kCells, 'N'));
  EXPECT_EQ(Row(h, 3), Padded("ab", kCells)) << "a lone CR hides the rest of its line";
  EXPECT_EQ(Row(h, 4), Padded("        end", kCells));
  EXPECT_EQ(Row(h, 5), Padded("ef", kCells)) << "a bare LF ends its line";
  EXPECT_EQ(Row(h, 6), Padded("gh", kCells));
  EXPECT_EQ(Row(h, 7), Padded("", kCells));
  EXPECT_EQ(Roles(h, 7), Padded("", kCells, 'N'));
}

INSTANTIATE_TEST_SUITE_P(Window, Rendering,
                         ::testing::Values(RenderingCase{"OnTheLongLine", 0},
                                           RenderingCase{"OnTheControlCharacters", 102},
                                           RenderingCase{"OnTheLoneCr", 111},
                                           RenderingCase{"OnTheLeadingTab", 118},
                                           RenderingCase{"BeforeTheBareLf", 124},
                                           RenderingCase{"AfterTheBareLf", 127}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(Window, ANulIsTabFillOnlyInTheCursorRow) {
  Harness h;
  h.SetText(std::string("a\0b\r\na\0b", 8));
  h.Run("^K^Q");
  EXPECT_EQ(Row(h, 1).substr(0, 4), "a b ");
  EXPECT_EQ(Row(h, 2).substr(0, 4), "a@b ");
  EXPECT_EQ(Roles(h, 2).substr(0, 3), "NLN");
}

struct BlockCase {
  const char* name;
  int cursorLine;
  bool shown;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockHighlight : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockHighlight, RunsFromItsBeginToTheRightEdgeAndOnToItsEnd) {
  const BlockCase& c = GetParam();
  Harness h;
  // Lines of 10 bytes and a line end: line k starts at 12k.
  h.SetText("0123456789\r\nab\x01" "cdefghi\r\n0123456789\r\n0123456789\r\n");
  h.cb.cursorOffset = static_cast<uint16_t>(12 * c.cursorLine);
  h.cb.blockBegin = 4;
  h.cb.blockEnd = 27;
  if (c.shown) h.cb.modeFlags |= MF_BLOCK;
  h.Run("^K^Q");
  if (!c.shown) {
    EXPECT_EQ(Roles(h, 1), Padded("", kCells, 'N'));
    EXPECT_EQ(Roles(h, 2), Padded("NNL", kCells, 'N'));
    return;
  }
  EXPECT_EQ(Roles(h, 1), Padded("NNNN", kCells, 'B'));
  EXPECT_EQ(Roles(h, 2), Padded("BBL", kCells, 'B')) << "control characters stay low";
  EXPECT_EQ(Roles(h, 3), Padded("BBB", kCells, 'N'));
  EXPECT_EQ(Roles(h, 4), Padded("", kCells, 'N'));
}

INSTANTIATE_TEST_SUITE_P(Window, BlockHighlight,
                         ::testing::Values(BlockCase{"CursorAfterTheBlock", 3, true},
                                           BlockCase{"CursorOnItsFirstLine", 0, true},
                                           BlockCase{"CursorInside", 1, true},
                                           BlockCase{"CursorOnItsLastLine", 2, true},
                                           BlockCase{"Hidden", 1, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct TrimmedBoundaryCase {
  const char* name;
  uint16_t blockBegin;
  uint16_t blockEnd;
  const char* roles;  // of row 1 once the cursor has left it
};

void PrintTo(const TrimmedBoundaryCase& c, std::ostream* os) { *os << c.name; }

class TrimmedBoundary : public ::testing::TestWithParam<TrimmedBoundaryCase> {};

// Two blanks typed at the end of "abc", where a block boundary stands, are
// dropped when the cursor leaves the line; the boundary then lands on the
// line's CR, and the row must show the block as the stored text has it.
TEST_P(TrimmedBoundary, TheRowShowsTheBlockAsTheStoredLineHasIt) {
  const TrimmedBoundaryCase& c = GetParam();
  Harness h;
  h.SetText("abc\r\nxyz");
  h.cb.blockBegin = c.blockBegin;
  h.cb.blockEnd = c.blockEnd;
  h.cb.modeFlags |= MF_BLOCK;
  h.Run("<idle:50><End>  <idle:50><Down>^K^Q");
  EXPECT_EQ(h.Text(), "abc\r\nxyz");
  EXPECT_EQ(Roles(h, 1), Padded(c.roles, kCells, c.roles[std::string(c.roles).size() - 1]));
}

INSTANTIATE_TEST_SUITE_P(Window, TrimmedBoundary,
                         ::testing::Values(TrimmedBoundaryCase{"EndInTheBlanks", 1, 3, "NBBN"},
                                           TrimmedBoundaryCase{"BeginInTheBlanks", 3, 7, "NNNB"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A run on 60 numbered lines with the cursor on `line`, the window drawn,
// and no event procedure, so that the probes count the window alone.
class Scrolling : public ::testing::Test {
 protected:
  void Start(int line) {
    h.SetText(Numbered(60));
    h.cb.cursorOffset = static_cast<uint16_t>(5 * line);
    e.emplace(h.BeginTestRun());
    e->wa.control.eventProc = {};
    FinishRedraw(*e);
    cells = h.machine->probes.videoCellsStored;
    scrolls = h.machine->probes.rowsScrolled;
  }
  uint64_t CellsSince() const { return h.machine->probes.videoCellsStored - cells; }
  uint64_t ScrollsSince() const { return h.machine->probes.rowsScrolled - scrolls; }
  // The numbers of the lines that window rows 1 to 21 show.
  std::string Shown() const {
    std::string s;
    for (int r = 1; r <= kRows; ++r) s += Row(h, r).substr(1, 2) + (r < kRows ? " " : "");
    return s;
  }
  static std::string Lines(int first) {
    std::string s;
    for (int k = first; k < first + kRows; ++k) s += std::to_string(k / 10) + std::to_string(k % 10) + (k < first + kRows - 1 ? " " : "");
    return s;
  }

  Harness h;
  std::optional<Engine> e;
  uint64_t cells = 0;
  uint64_t scrolls = 0;
};

TEST_F(Scrolling, DownFromTheLastCursorRowScrollsOneRowAndDrawsOnlyTheNewBottomRow) {
  Start(19);
  ASSERT_EQ(e->wa.cursorRow, kRows - 1);
  LineDown(*e);
  UpdateWindow(*e);
  EXPECT_EQ(e->wa.cursorRow, kRows - 1);
  EXPECT_EQ(uint16_t{e->wa.topLine}, LineAt(1));
  EXPECT_EQ(ScrollsSince(), 1u);
  EXPECT_EQ(CellsSince(), static_cast<uint64_t>(kCells));
  EXPECT_EQ(Shown(), Lines(1));
}

struct CloseRowCase {
  const char* name;
  void (*command)(Engine&);
  uint16_t column;
  int shownFrom;  // the line on row 2
};

void PrintTo(const CloseRowCase& c, std::ostream* os) { *os << c.name; }

class ClosingTheCursorRow : public Scrolling, public ::testing::WithParamInterface<CloseRowCase> {};

// The redraw pass has drawn rows 1 to 3 when a command closes the cursor
// row: the rows it has not reached move up, and it must still reach them.
TEST_P(ClosingTheCursorRow, KeepsTheRowsThePassHasNotReached) {
  const CloseRowCase& c = GetParam();
  Start(0);
  const uint8_t top = h.cb.windowTop;
  h.machine->video.ScrollUp(0, 0x07, static_cast<uint8_t>(top + 4), h.cb.windowLeft,
                            static_cast<uint8_t>(top + kRows), h.cb.windowRight);
  e->wa.redrawRow = 4;
  e->wa.lineCursor = c.column;
  AdjustColumn(*e, c.column);
  c.command(*e);
  FinishRedraw(*e);
  const std::string below = Lines(c.shownFrom).substr(0, 3 * (kRows - 1) - 1);
  EXPECT_EQ(Shown().substr(3), below);
}

INSTANTIATE_TEST_SUITE_P(Window, ClosingTheCursorRow,
                         ::testing::Values(CloseRowCase{"DeleteLine", DeleteLine, 0, 2},
                                           CloseRowCase{"JoinByDeleteWord", DeleteWord, 3, 2}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The redraw pass has drawn only row 1 when the cursor moves down from the
// last cursor row: the rows it has not reached scroll up into row 1.
TEST_F(Scrolling, DownFromTheLastCursorRowBeforeThePassGotFarRedrawsRowOne) {
  Start(19);
  const uint8_t top = h.cb.windowTop;
  h.machine->video.ScrollUp(0, 0x07, static_cast<uint8_t>(top + 2), h.cb.windowLeft,
                            static_cast<uint8_t>(top + kRows), h.cb.windowRight);
  e->wa.redrawRow = 2;
  LineDown(*e);
  FinishRedraw(*e);
  EXPECT_EQ(Shown(), Lines(1));
}

TEST_F(Scrolling, UpFromRowOneScrollsDownOneRowAndRedrawsOnlyTheCursorRow) {
  Start(30);  // a far jump: the window starts at line 11
  ASSERT_EQ(uint16_t{e->wa.topLine}, LineAt(11));
  for (int i = 0; i < kRows - 2; ++i) LineUp(*e);
  UpdateWindow(*e);
  ASSERT_EQ(e->wa.cursorRow, 1);
  const uint64_t before = h.machine->probes.videoCellsStored;
  const uint64_t scrolled = h.machine->probes.rowsScrolled;
  LineUp(*e);
  UpdateWindow(*e);
  EXPECT_EQ(e->wa.cursorRow, 1);
  EXPECT_EQ(uint16_t{e->wa.topLine}, LineAt(10));
  EXPECT_EQ(h.machine->probes.rowsScrolled - scrolled, 1u);
  EXPECT_EQ(h.machine->probes.videoCellsStored - before, static_cast<uint64_t>(kCells));
  EXPECT_EQ(Shown(), Lines(10));
}

TEST_F(Scrolling, TwoLinesDownScrollTwoRowsAndDrawTheRowsThatOpened) {
  Start(19);
  StoreLineTrimmed(*e);
  e->wa.lineStart = WorkOffset{LineAt(21)};  // two lines below the window's last cursor row
  AdjustWindow(*e);
  EnsureLine(*e);
  UpdateWindow(*e);
  EXPECT_EQ(e->wa.cursorRow, kRows - 1);
  EXPECT_EQ(ScrollsSince(), 2u);
  EXPECT_EQ(CellsSince(), 2u * kCells);
  EXPECT_EQ(Shown(), Lines(2));
}

TEST_F(Scrolling, AFarJumpLandsOnTheLastCursorRowOrOnRowOne) {
  Start(0);
  StoreLineTrimmed(*e);
  e->wa.lineStart = WorkOffset{LineAt(50)};
  AdjustWindow(*e);
  EnsureLine(*e);
  FinishRedraw(*e);
  EXPECT_EQ(e->wa.cursorRow, kRows - 1);
  EXPECT_EQ(Shown(), Lines(31));
  StoreLineTrimmed(*e);
  e->wa.lineStart = WorkOffset{LineAt(5)};
  AdjustWindow(*e);
  EnsureLine(*e);
  FinishRedraw(*e);
  EXPECT_EQ(e->wa.cursorRow, 1);
  EXPECT_EQ(Shown(), Lines(5));
  EXPECT_EQ(ScrollsSince(), 0u) << "far jumps redraw instead of scrolling";
}

TEST_F(Scrolling, TheRedrawPassGivesWayToAKeyAfterEveryRow) {
  Start(0);
  RequestRedraw(*e);
  h.host.Append("<idle:3>x");  // three polls find no key
  UpdateWindow(*e);
  EXPECT_EQ(CellsSince(), 3u * kCells);
  EXPECT_EQ(e->wa.redrawRow, 5) << "rows 2 to 4 drawn, the cursor row skipped";
  FinishRedraw(*e);
  EXPECT_EQ(CellsSince(), (kRows - 1u) * kCells);
}

TEST_F(Scrolling, ATypedCharacterRewritesTheCursorRowFromTheCursorOn) {
  Start(3);
  e->wa.lineCursor = 2;
  AdjustColumn(*e, 2);
  TypeChar(*e, 'x');
  UpdateWindow(*e);
  EXPECT_EQ(CellsSince(), kCells - 2u);
  EXPECT_EQ(Row(h, 4).substr(0, 5), "L0x3 ");
}

TEST(Window, ScrollsSidewaysJustEnoughToShowTheCursor) {
  Harness h;
  const std::string wide = std::string(76, 'a') + "bcd";
  h.SetText(wide + "\r\n\tT\r\nab\rcdefgh\r\n");
  Engine e = h.BeginTestRun();
  e.wa.lineCursor = 77;
  AdjustColumn(e, 77);
  FinishRedraw(e);
  EXPECT_EQ(e.wa.leftColumn, 1);
  EXPECT_EQ(e.wa.cursorColumn, 76);
  EXPECT_EQ(Row(h, 1), wide.substr(1, 77) + " ");
  EXPECT_EQ(Row(h, 2), Padded("       T", kCells)) << "a tab reaching past the left edge";
  e.wa.lineCursor = 79;
  AdjustColumn(e, 79);
  FinishRedraw(e);
  EXPECT_EQ(e.wa.leftColumn, 3);
  EXPECT_EQ(Row(h, 1), Padded(wide.substr(3), kCells));
  EXPECT_EQ(Row(h, 2), Padded("     T", kCells));
  EXPECT_EQ(Row(h, 3), Padded("", kCells)) << "the bytes after a lone CR stay hidden";
  e.wa.lineCursor = 0;
  AdjustColumn(e, 0);
  FinishRedraw(e);
  EXPECT_EQ(e.wa.leftColumn, 0);
  EXPECT_EQ(e.wa.cursorColumn, 0);
  EXPECT_EQ(Row(h, 1), wide.substr(0, 77) + " ");
  EXPECT_EQ(Row(h, 2), Padded("        T", kCells));
  EXPECT_EQ(Row(h, 3), Padded("ab", kCells));
}

}  // namespace
}  // namespace vell::engine

namespace vell::engine {
namespace {

// A waiting message shows on the status row, with file names upper-cased,
// whatever the screen output switch was, which is as before afterwards.
TEST(WaitingMessage, ShowsItsPartsAndRestoresTheOutputSwitch) {
  for (const uint8_t output : {uint8_t{0xFF}, uint8_t{0x00}}) {
    Harness h;
    h.SetText("abc\r\n");
    Engine e = h.BeginTestRun();
    e.wa.screenOutput = output;
    h.host.Append("x<Enter><Esc>y");
    const std::string path = "c:\\texts\\notes.txt";
    ShowMessageAndWait(e, {"File ", FileNamePart(path), " not found"});
    EXPECT_EQ(Row(h, 0), Padded("File C:\\TEXTS\\NOTES.TXT not found. Press <ESC>", kCells)) << int{output};
    EXPECT_EQ(h.ScreenAttrs(1)[1], e.wa.video.attributeSet[ATTR_MESSAGE]);
    EXPECT_EQ(h.host.KeysLeft(), 1u) << "keys before ESC are dropped, keys after it wait";
    EXPECT_EQ(e.wa.screenOutput, output);
    h.EndTestRun();
  }
}

TEST(WaitingMessage, TheOutputSwitchComesBackWhenACommandIsAbandoned) {
  Harness h;
  Engine e = h.BeginTestRun();
  e.wa.screenOutput = 0xFF;
  try {
    ScopedScreenOutput quiet(e, false);
    EXPECT_EQ(e.wa.screenOutput, 0);
    throw AbandonCommand{};
  } catch (const AbandonCommand&) {
  }
  EXPECT_EQ(e.wa.screenOutput, 0xFF);
  h.EndTestRun();
}

}  // namespace
}  // namespace vell::engine
