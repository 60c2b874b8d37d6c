// The marked block and the place markers: marking, hiding, jumping, and
// copying, moving and deleting the block's text. A text, a block and a key
// script in; the text bytes, the block, the cursor and the window's block
// attribute out.
#include "engine/blocks/block_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/blocks/block_marks.h"
#include "engine/edit_scripts.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"
#include "engine/window_rows.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;
using test::Padded;

// Gives the next run a shown block from `begin` to `end` (text offsets).
void ShowBlock(Harness& h, uint16_t begin, uint16_t end) {
  h.cb.blockBegin = begin;
  h.cb.blockEnd = end;
  h.cb.modeFlags |= MF_BLOCK;
}

std::string RunText(Engine& e) {
  return std::string(reinterpret_cast<const char*>(&e.At(kTextStart)), e.TextEnd() - kTextStart);
}

// Four lines of 12 bytes with their line ends (the last has none): line k
// starts at 12k.
const std::string kFour = "line0 text\r\nline1 text\r\nline2 text\r\nline3 text";

// Lines "line NN text" (14 bytes with the line end), NN from 01.
std::string Numbered(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i / 10) + std::to_string(i % 10) + " text\r\n";
  return s;
}

struct BlockCase {
  const char* name;
  std::string text;
  uint16_t start;  // text offset of the cursor when the run begins
  uint16_t blockBegin;
  uint16_t blockEnd;
  bool shown;
  std::string keys;
  std::string expected;
  uint16_t expectedBegin;
  uint16_t expectedEnd;
  int line;  // cursor line after the keys, counted from 0
  int column;
  bool modified;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class Blocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, ChangeTheTextTheBlockAndTheCursorAsExpected) {
  const BlockCase& c = GetParam();
  Harness h;
  h.SetText(c.text);
  h.cb.cursorOffset = c.start;
  ShowBlock(h, c.blockBegin, c.blockEnd);
  if (!c.shown) h.cb.modeFlags &= static_cast<uint16_t>(~MF_BLOCK);
  ASSERT_EQ(h.Run(c.keys + "^K^D"), -1);
  EXPECT_EQ(h.Text(), c.expected);
  EXPECT_EQ(uint16_t{h.cb.blockBegin}, c.expectedBegin) << "blockBegin";
  EXPECT_EQ(uint16_t{h.cb.blockEnd}, c.expectedEnd) << "blockEnd";
  Engine e = h.CurrentEngine();
  EXPECT_EQ(LineNumber(h.Text(), e.wa.lineStart - kTextStart), c.line) << "cursor line";
  EXPECT_EQ(uint16_t{e.wa.lineCursor}, c.column) << "cursor column";
  EXPECT_EQ((h.cb.statusFlags & SF_MODIFIED) != 0, c.modified) << "modified flag";
  EXPECT_EQ(h.host.beeps(), 0u) << "block commands refuse silently";
}

const std::string L0 = "line0 text\r\n", L1 = "line1 text\r\n", L2 = "line2 text\r\n", L3 = "line3 text";
const std::string k25 = Numbered(25);

// Numbered(25) without its lines 3 to 5 (counted from 1).
std::string WithoutLines3To5() { return k25.substr(0, 28) + k25.substr(70); }

INSTANTIATE_TEST_SUITE_P(
    Marking, Blocks,
    ::testing::Values(
        // Column 20 of a line whose content ends in column 9: the begin lands
        // on the line's CR once the line is stored.
        BlockCase{"BeginBeyondTheContentLandsOnTheCr", "0123456789\r\nnext", 0, 0, 0, false,
                  "<End>" + Repeat("<Right>", 10) + "^K^B<Down><Home><Right><Right>^K^K", "0123456789\r\nnext",
                  10, 14, 1, 2, false},
        BlockCase{"FunctionKeysMarkToo", "0123456789", 2, 0, 0, false, "<F7><Right><Right><F8>", "0123456789", 2, 4,
                  0, 4, false},
        BlockCase{"JumpToBlockEndInTheSameLine", "0123456789", 3, 0, 0, false,
                  "^K^B" + Repeat("<Right>", 5) + "^K^K<Home>^Q^K", "0123456789", 3, 8, 0, 8, false},
        BlockCase{"JumpToBlockBegin", kFour, 0, 26, 40, true, "^Q^B", kFour, 26, 40, 2, 2, false},
        BlockCase{"JumpsWorkOnAHiddenBlock", kFour, 0, 26, 40, false, "^Q^K", kFour, 26, 40, 3, 4, false},
        // A line too long for the LineBuffer, broken on arrival after column
        // 241 (the blank there dropped): the jump goes on to the target in
        // its second part.
        BlockCase{"AJumpIntoTheSecondPartOfABrokenLine", "x\r\n" + std::string(241, 'a') + " " + std::string(58, 'b'),
                  0, 283, 283, false, "^Q^B<Esc>", "x\r\n" + std::string(241, 'a') + "\r\n" + std::string(58, 'b'), 284,
                  284, 2, 38, false},
        BlockCase{"EndAboveBeginIsNoBlockForCopyOrMove", kFour, 24, 0, 0, false, "^K^B<Up>^K^K^K^C^K^V", kFour, 24,
                  12, 1, 0, false},
        BlockCase{"MarkWordFromInsideTheWord", "a word here", 3, 0, 0, false, "^K^T", "a word here", 2, 6, 0, 2,
                  false},
        BlockCase{"MarkWordFromTheBlankAfterAWord", "a word here", 1, 0, 0, false, "^K^T", "a word here", 0, 1, 0, 0,
                  false},
        BlockCase{"MarkWordStopsAtADelimiter", "x = foo(bar);", 9, 0, 0, false, "^K^T", "x = foo(bar);", 8, 11, 0, 8,
                  false},
        BlockCase{"AMarkerNeverSetLeadsToTheTextStart", kFour, 28, 0, 0, false, "^Q2", kFour, 0, 0, 0, 0, false},
        BlockCase{"EachMarkerKeepsItsOwnPlace", kFour, 1, 0, 0, false,
                  "^K0<Down>^K1<Down>^K2<Down>^K3^Q1<Right>^Q2^Q0^Q3^Q2", kFour, 0, 0, 2, 1, false},
        // A marker 10 bytes into a line moves with 5 bytes typed in the line
        // above and stays for 5 typed in the line below.
        BlockCase{"AMarkerMovesWithAnInsertionBeforeIt", "aaaa\r\n0123456789abcdef\r\nzzzz", 16, 0, 0, false,
                  "^K1<Up><Home>12345<Down>^Q1", "12345aaaa\r\n0123456789abcdef\r\nzzzz", 5, 5, 1, 10, true},
        BlockCase{"AMarkerStaysForAnInsertionAfterIt", "aaaa\r\n0123456789abcdef\r\nzzzz", 16, 0, 0, false,
                  "^K1<Down><Home>12345<Up>^Q1", "aaaa\r\n0123456789abcdef\r\n12345zzzz", 0, 0, 1, 10, true},
        // In its own line a marker stays for edits after it and moves with
        // edits before it.
        BlockCase{"AMarkerStaysForTypingAfterItInItsLine", "0123456789abcdef\r\nz", 10, 0, 0, false,
                  "^K1<End>XYZ<Down>^Q1", "0123456789abcdefXYZ\r\nz", 0, 0, 0, 10, true},
        BlockCase{"AMarkerStaysForDeletingAfterItInItsLine", "0123456789abcdef\r\nz", 10, 0, 0, false,
                  "^K1<End><Backspace><Backspace><Down>^Q1", "0123456789abcd\r\nz", 0, 0, 0, 10, true},
        BlockCase{"AMarkerMovesWithTypingBeforeItInItsLine", "0123456789abcdef\r\nz", 10, 0, 0, false,
                  "^K1<Home>XY<Down>^Q1", "XY0123456789abcdef\r\nz", 2, 2, 0, 12, true},
        // Set in a line just typed in: the marker is the cursor's own byte.
        BlockCase{"AMarkerSetInAnEditedLineIsTheCursorsByte", "abcdef\r\nx", 0, 0, 0, false,
                  "XY<Right><Right>^K1<Down>^Q1", "XYabcdef\r\nx", 2, 2, 0, 4, true},
        // Set in a line that is not edited, a marker leaves the line loaded:
        // a begin beyond the content keeps its column, and moves with the
        // blank and the Y typed before it, to land on the CR after the Y.
        BlockCase{"AMarkerLeavesABoundaryInItsLineAsMarked", "0123456789\r\nnext", 0, 0, 0, false,
                  Repeat("<Right>", 15) + "^K^B^K0<Left><Left><Left>Y<Down>^Q0", "0123456789  Y\r\nnext", 13, 0, 0,
                  13, true},
        BlockCase{"AMarkerInADeletedBlockStaysInTheText", kFour, 30, 24, 36, true, "^K0^K^Y<Down>^Q0",
                  L0 + L1 + L3, 24, 24, 2, 0, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Copying, Blocks,
    ::testing::Values(
        BlockCase{"AtBlockEndTheCopyFollowsAndIsTheBlock", kFour, 24, 12, 24, true, "^K^C", L0 + L1 + L1 + L2 + L3,
                  24, 36, 2, 0, true},
        BlockCase{"AtBlockBeginTheCopyComesFirstAndIsTheBlock", kFour, 12, 12, 24, true, "^K^C",
                  L0 + L1 + L1 + L2 + L3, 12, 24, 1, 0, true},
        BlockCase{"AtBlockBeginInsideALine", "abcdef", 1, 1, 3, true, "^K^C", "abcbcdef", 1, 3, 0, 1, true},
        BlockCase{"BeforeTheBlockOverLines", "ab\r\ncd\r\nef", 1, 4, 8, true, "^K^C", "acd\r\nb\r\ncd\r\nef", 1, 5, 0,
                  1, true},
        BlockCase{"StrictlyInsideIsRefused", kFour, 15, 12, 24, true, "^K^C", kFour, 12, 24, 1, 3, false},
        BlockCase{"AHiddenBlockIsNotCopied", kFour, 0, 12, 24, false, "^K^C", kFour, 12, 24, 0, 0, false},
        // Column 20 of a line whose content ends in column 9.
        BlockCase{"BeyondAShortLineBlanksThenTheCopy", "0123456789\r\nXY", 0, 12, 14, true,
                  "<End>" + Repeat("<Right>", 10) + "^K^C", "0123456789          XY\r\nXY", 20, 22, 0, 20, true},
        BlockCase{"MarkedThenCopiedWithTheKeys", kFour, 12, 0, 0, false, "^K^B<Down>^K^K<Down>^K^C",
                  L0 + L1 + L2 + L1 + L3, 36, 48, 3, 0, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Moving, Blocks,
    ::testing::Values(
        // Forward: the cursor ends len bytes before its former offset.
        BlockCase{"ForwardOverLines", kFour, 36, 12, 24, true, "^K^V", L0 + L2 + L1 + L3, 24, 36, 2, 0, true},
        BlockCase{"ForwardInALine", "abcXYdef", 7, 3, 5, true, "^K^V", "abcdeXYf", 5, 7, 0, 5, true},
        BlockCase{"Backward", kFour, 0, 24, 36, true, "^K^V", L2 + L0 + L1 + L3, 0, 12, 0, 0, true},
        BlockCase{"BackwardInALine", "abcdeXYf", 1, 5, 7, true, "^K^V", "aXYbcdef", 1, 3, 0, 1, true},
        // To its own begin or end the text stays and so does the block.
        BlockCase{"ToItsOwnBegin", "abcXYdef", 3, 3, 5, true, "^K^V", "abcXYdef", 3, 5, 0, 3, true},
        BlockCase{"ToItsOwnEnd", "abcXYdef", 5, 3, 5, true, "^K^V", "abcXYdef", 3, 5, 0, 3, true},
        BlockCase{"StrictlyInsideIsRefused", "abcXYZdef", 4, 3, 6, true, "^K^V", "abcXYZdef", 3, 6, 0, 4, false},
        BlockCase{"AHiddenBlockIsNotMoved", kFour, 0, 12, 24, false, "^K^V", kFour, 12, 24, 0, 0, false},
        // Boundaries handed in between a CR and its LF count as after the
        // LF: the line ends stay whole.
        BlockCase{"BoundariesBetweenCrAndLf", kFour, 46, 11, 23, true, "^K^V", L0 + L2 + L3 + L1, 34, 46, 2, 10,
                  true}),
    [](const auto& instance) { return std::string(instance.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Deleting, Blocks,
    ::testing::Values(
        // Lines 3 to 5 whole, the cursor in column 7 of line 20: it ends in
        // column 7 of the line that was line 6, now line 3.
        BlockCase{"WholeLinesFromFarBelow", k25, 14 * 19 + 7, 28, 70, true, "^K^Y", WithoutLines3To5(), 28, 28, 2, 7,
                  true},
        BlockCase{"OverALineEnd", "abcdef\r\nghijkl", 12, 2, 10, true, "^K^Y", "abijkl", 0, 0, 0, 4, true},
        // Nothing is removed; the cursor and both boundaries go to the line
        // that holds the block.
        BlockCase{"AnEmptyBlock", kFour, 5, 28, 28, true, "^K^Y", kFour, 24, 24, 2, 5, true},
        BlockCase{"EndBeforeBeginRemovesNothing", kFour, 5, 24, 12, true, "^K^Y", kFour, 24, 12, 0, 5, false},
        BlockCase{"AHiddenBlockIsNotDeleted", kFour, 0, 12, 24, false, "^K^Y", kFour, 12, 24, 0, 0, false},
        BlockCase{"UpToTheTextEnd", kFour, 0, 36, 46, true, "^K^Y", L0 + L1 + L2, 36, 36, 3, 0, true},
        // A block end handed in beyond the text keeps the last line's end.
        BlockCase{"AnEndBeyondTheTextStopsAtItsEnd", kFour, 0, 36, 60, true, "^K^Y", L0 + L1 + L2, 36, 36, 3, 0,
                  true}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The block and its visibility travel back to the application and into
// the next run; markers stay in the work area from one run to the next.
TEST(BlockState, SurvivesFromOneRunToTheNext) {
  Harness h;
  h.SetText(kFour);
  ASSERT_EQ(h.Run("<Down><Right>^K^B<Down>^K^K^K2^K^Q"), 0);
  EXPECT_EQ(uint16_t{h.cb.blockBegin}, 13);
  EXPECT_EQ(uint16_t{h.cb.blockEnd}, 25);
  EXPECT_NE(h.cb.modeFlags & MF_BLOCK, 0);
  EXPECT_EQ(h.cb.statusFlags & SF_MODIFIED, 0) << "marking is no change";
  EXPECT_EQ(Roles(h, 2), Padded("N", kCells, 'B'));
  EXPECT_EQ(Roles(h, 3), Padded("B", kCells, 'N'));
  h.cb.cursorOffset = 0;
  ASSERT_EQ(h.Run("^Q2^K^Q"), 0);
  EXPECT_EQ(h.cb.cursorOffset, 25);
  EXPECT_EQ(Roles(h, 2), Padded("N", kCells, 'B'));
  ASSERT_EQ(h.Run("^K^H^K^Q"), 0);
  EXPECT_EQ(h.cb.modeFlags & MF_BLOCK, 0);
  EXPECT_EQ(Roles(h, 2), Padded("", kCells, 'N'));
  ASSERT_EQ(h.Run("^K^H^K^Q"), 0);
  EXPECT_EQ(Roles(h, 2), Padded("N", kCells, 'B')) << "shown again, the same block";
  EXPECT_EQ(Roles(h, 3), Padded("B", kCells, 'N'));
}

// Begin in column 3 and end in column 8 of the cursor line: columns 3 to 7
// are highlighted at once, in the cursor row as in a row from the text.
TEST(BlockHighlight, ABlockInTheCursorLineShowsAtOnce) {
  Harness h;
  h.SetText("0123456789\r\nnext");
  ASSERT_EQ(h.Run("<Right><Right><Right>^K^B" + Repeat("<Right>", 5) + "^K^K^K^Q"), 0);
  EXPECT_EQ(Roles(h, 1), Padded("NNNBBBBB", kCells, 'N'));
  EXPECT_EQ(Row(h, 0).substr(0, 10), "      Line") << "no message";
  ASSERT_EQ(h.Run("<Down>^K^Q"), 0);
  EXPECT_EQ(Roles(h, 1), Padded("NNNBBBBB", kCells, 'N')) << "drawn from the text";
}

TEST(BlockHighlight, AnEndAboveTheBeginHighlightsNothing) {
  Harness h;
  h.SetText(kFour);
  h.cb.cursorOffset = 26;
  ASSERT_EQ(h.Run("^K^B<Up>^K^K^K^Q"), 0);
  EXPECT_NE(h.cb.modeFlags & MF_BLOCK, 0);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(Roles(h, row), Padded("", kCells, 'N')) << "row " << row;
}

// The copy is the block afterwards; the original is plain text again.
TEST(BlockHighlight, TheCopyIsHighlighted) {
  Harness h;
  h.SetText(kFour);
  ShowBlock(h, 12, 24);
  h.cb.cursorOffset = 36;
  ASSERT_EQ(h.Run("^K^C^K^Q<Esc>n"), 0);
  EXPECT_EQ(Roles(h, 2), Padded("", kCells, 'N'));
  EXPECT_EQ(Roles(h, 4), Padded("", kCells, 'B')) << "a block that runs on past its line's end";
  EXPECT_EQ(Row(h, 4).substr(0, 11), "line1 text ");
  EXPECT_EQ(Row(h, 5).substr(0, 11), "line3 text ");
}

// Lines 3 to 5 deleted from line 20: the cursor line is the new line 3,
// on row 3, and every row shows its line.
TEST(BlockHighlight, TheWindowFollowsADeletionAboveTheCursor) {
  Harness h;
  h.SetText(k25);
  ShowBlock(h, 28, 70);
  h.cb.cursorOffset = 14 * 19 + 7;
  ASSERT_EQ(h.Run("^K^Y^K^Q<Esc>n"), 0);
  Engine e = h.CurrentEngine();
  EXPECT_EQ(e.wa.cursorRow, 3);
  const std::vector<std::string> lines = {"line 01", "line 02", "line 06", "line 07", "line 22", "line 24"};
  const int rows[] = {1, 2, 3, 4, 19, 21};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Row(h, rows[i]).substr(0, 8), Padded(lines[i], kCells).substr(0, 8)) << "row " << rows[i];
    EXPECT_EQ(Roles(h, rows[i]), Padded("", kCells, 'N')) << "row " << rows[i];
  }
}

// A window that starts inside a moved block, or right at its end, starts
// after the move at the line that holds the text that followed the block,
// also when the block began inside a line.
TEST(BlockHighlight, AWindowStartingInsideAMovedBlockStartsAtALine) {
  struct Case {
    uint16_t begin;  // text offsets; line k ("rowNN") starts at 7k
    uint16_t end;
  } cases[] = {{7 * 10, 7 * 31}, {7 * 10 + 2, 7 * 31 + 2}, {7 * 10 + 2, 7 * 16}};
  for (const Case& c : cases) {
    Harness h;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "row" + std::to_string(i / 10) + std::to_string(i % 10) + "\r\n";
    h.SetText(text);
    ShowBlock(h, c.begin, c.end);
    h.cb.cursorOffset = 7 * 35;  // the window starts at line 16
    ASSERT_EQ(h.Run("^K^V^K^Q<Esc>n"), 0);
    const std::string moved = h.Text();
    Engine e = h.CurrentEngine();
    const uint16_t top = e.wa.topLine - kTextStart;
    EXPECT_TRUE(top == 0 || moved[top - 1] == '\n') << "topLine " << top << " is no line start";
    EXPECT_EQ(LineNumber(moved, top), 10) << "block " << c.begin << ".." << c.end;
    EXPECT_EQ(Row(h, 1).substr(0, 5), moved.substr(top, 5));
    EXPECT_EQ(e.wa.cursorRow, 1 + LineNumber(moved, e.wa.lineStart - kTextStart) - 10);
  }
}

// A tab that runs past the window's edge up to the line's end: the last
// cell takes the attribute of the line end, in the cursor row as in a row
// drawn from the text.
TEST(BlockHighlight, TheCursorRowEndsLikeATextRowWhereATabCrossesTheEdge) {
  Harness h;
  h.SetText(std::string(73, 'x') + "\t\r\nnext");
  ShowBlock(h, 0, 74);  // up to the CR, which the tab pushes to column 80
  ASSERT_EQ(h.Run("^K^Q"), 0);
  const std::string expected = Padded(std::string(77, 'B'), kCells, 'N');
  EXPECT_EQ(Roles(h, 1), expected) << "the cursor row";
  ASSERT_EQ(h.Run("<Down>^K^Q"), 0);
  EXPECT_EQ(Roles(h, 1), expected) << "drawn from the text";
}

// Marking redraws only the cursor row when a boundary moves within it, and
// the whole window when it comes from another line or the block was hidden.
TEST(BlockHighlight, MarkingRedrawsTheCursorRowOrTheWindow) {
  struct Case {
    const char* name;
    uint16_t blockBegin;  // text offsets; the cursor is in line 1, at 14
    uint16_t blockEnd;
    bool shown;
    void (*mark)(Engine&);
    bool wholeWindow;
    const char* cursorRow;  // roles of row 2
  } cases[] = {
      {"BeginOfAHiddenBlock", 13, 20, false, MarkBlockBegin, true, "NNB"},
      {"BeginWithinTheLine", 13, 20, true, MarkBlockBegin, false, "NNB"},
      {"BeginFromAnotherLine", 1, 20, true, MarkBlockBegin, true, "NNB"},
      {"EndWithinTheLine", 1, 13, true, MarkBlockEnd, false, "BB"},
      {"EndFromAnotherLine", 1, 30, true, MarkBlockEnd, true, "BB"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.SetText("line0\r\nline1 text\r\nline2 text\r\n");
    h.cb.blockBegin = c.blockBegin;
    h.cb.blockEnd = c.blockEnd;
    if (c.shown) h.cb.modeFlags |= MF_BLOCK;
    h.cb.cursorOffset = 9;
    Engine e = h.BeginTestRun();
    FinishRedraw(e);
    c.mark(e);
    EXPECT_NE(e.wa.control.modeFlags & MF_BLOCK, 0) << c.name;
    EXPECT_EQ(e.wa.redrawRow == 1, c.wholeWindow) << c.name;
    const char fill = c.mark == MarkBlockBegin ? 'B' : 'N';
    EXPECT_EQ(Roles(h, 2), Padded(c.cursorRow, kCells, fill)) << c.name;
    h.EndTestRun();
  }
}

// Through the whole program: the block's attribute on the screen in colour
// (bright white on black among white on blue) and in mode 7 (normal
// intensity among bright).
TEST(BlockHighlight, ShowsInColourAndInMode7) {
  struct Case {
    const char* name;
    bool mode7;
    uint8_t normal;
    uint8_t block;
  } cases[] = {{"Colour", false, 0x17, 0x0F}, {"Mode7", true, 0x0F, 0x07}};
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("work/marked.txt", "first line\r\nsecond\r\n");
    const auto prepare = [&](platform::Machine& m) {
      if (c.mode7) m.video.SetMode(7);
    };
    EXPECT_THROW(h.RunApp({"marked.txt"}, "<Right>^K^B<Down>^K^K", prepare), platform::ScriptEnded);
    const std::vector<uint8_t> first = h.AppAttrs(2);
    const std::vector<uint8_t> second = h.AppAttrs(3);
    EXPECT_EQ(first[1], c.normal) << c.name;
    for (int column = 2; column <= 78; ++column) EXPECT_EQ(first[column], c.block) << c.name << " column " << column;
    EXPECT_EQ(second[1], c.block) << c.name << " the cursor row";
    EXPECT_EQ(second[2], c.normal) << c.name << " the cursor row";
  }
}

// A run with its block shown, the window drawn, and `free` bytes left for
// the text to grow.
struct RoomRun {
  RoomRun(const std::string& text, uint16_t begin, uint16_t end, uint16_t cursor, uint16_t free) {
    h.SetText(text);
    ShowBlock(h, begin, end);
    h.cb.cursorOffset = cursor;
    e.emplace(h.BeginTestRun());
    e->wa.control.textLimit = e->TextEnd() + free;
    FinishRedraw(*e);
  }
  std::string StatusRow() const { return h.ScreenRow(1).substr(1, 32); }
  bool Holds() const { return (e->wa.editFlags & EF_HOLD_MESSAGE) != 0; }

  Harness h;
  std::optional<Engine> e;
};

std::string Rows40() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "row" + std::to_string(i / 10) + std::to_string(i % 10) + "\r\n";
  return text;
}

// The text holds the block twice for a moment; without room for that a move
// fails although the text would not grow. Copy or move, the text, the block
// and the window (which starts inside the block) stay as they were.
TEST(BlockRoom, ACopyOrMoveWithoutRoomChangesNothing) {
  const std::string text = Rows40();
  for (void (*command)(Engine&) : {CopyBlock, MoveBlock}) {
    RoomRun run(text, 7 * 10, 7 * 31, 7 * 35, 7 * 21 - 1);
    Engine& e = *run.e;
    const WorkOffset top = e.wa.topLine;
    ASSERT_GT(top, kTextStart + 70);
    run.h.host.Append("<Esc>");
    EXPECT_THROW(command(e), AbandonCommand);
    EXPECT_EQ(run.StatusRow(), "ERROR: Out of space. Press <ESC>");
    EXPECT_EQ(RunText(e), text + "\r");
    EXPECT_EQ(e.wa.control.blockBegin, kTextStart + 7 * 10);
    EXPECT_EQ(e.wa.control.blockEnd, kTextStart + 7 * 31);
    EXPECT_EQ(e.wa.topLine, top) << "the window";
    run.h.EndTestRun();
    EXPECT_EQ(run.h.Text(), text);
  }
}

// The warning tells the room that the command leaves: a copy grows the text
// by the block, a move leaves it as long as it was.
TEST(BlockRoom, TheLowSpaceWarningTellsTheRoomLeft) {
  struct Case {
    const char* name;
    void (*command)(Engine&);
    uint16_t free;
    const char* status;  // "" for no warning
  } cases[] = {
      {"CopyLeaving430", CopyBlock, 500, "WARNING: 430 byte(s) left"},
      {"CopyLeaving500", CopyBlock, 570, ""},
      {"MoveLeaving450", MoveBlock, 450, "WARNING: 450 byte(s) left"},
      {"MoveLeaving520", MoveBlock, 520, ""},
  };
  const std::string text = Rows40();
  for (const Case& c : cases) {
    RoomRun run(text, 7 * 10, 7 * 20, 7 * 30, c.free);  // a block of 70 bytes
    const std::string before = run.StatusRow();
    c.command(*run.e);
    EXPECT_EQ(run.Holds(), *c.status != '\0') << c.name;
    if (*c.status != '\0') {
      EXPECT_EQ(run.StatusRow().substr(0, std::string(c.status).size() + 1), std::string(c.status) + " ") << c.name;
    } else {
      UpdateStatusLine(*run.e);  // what the edit loop does next
      EXPECT_EQ(run.StatusRow().find("WARNING"), std::string::npos) << c.name;
    }
  }
}

// A too-long line that could not be broken is never edited: copying or
// moving into it beeps, and it stays loaded, so that its message does not
// come again; the text keeps it whole.
TEST(BlockPartialLine, TakesNoBlockAndStaysLoaded) {
  Harness h;
  const std::string text = "abc\r\n" + std::string(300, 'z') + "\r\nend";
  h.SetText(text);
  h.cb.blockBegin = 0;
  h.cb.blockEnd = 3;
  Engine e = h.BeginTestRun();
  e.wa.control.textLimit = e.TextEnd() + 1;
  h.host.Append("<Esc><Esc>");
  LineDown(e);
  ASSERT_TRUE(LinePartial(e));
  e.wa.lineCursor = 10;
  const unsigned beeps = h.host.beeps();
  DeleteBlock(e);  // the block is hidden: nothing to do
  e.wa.control.modeFlags |= MF_BLOCK;
  CopyBlock(e);
  MoveBlock(e);
  EXPECT_EQ(h.host.beeps(), beeps + 2);
  EXPECT_TRUE(LinePartial(e));
  EXPECT_TRUE(LineLoaded(e));
  // Marking in it needs no store.
  MarkBlockEnd(e);
  SetMarker1(e);
  EXPECT_TRUE(LinePartial(e));
  EXPECT_EQ(e.wa.placeMarkers[1], kTextStart + 15);
  EXPECT_TRUE(h.host.ScriptDone()) << "the line's messages came once";
  h.EndTestRun();
  EXPECT_EQ(h.Text(), text);
  EXPECT_EQ(uint16_t{h.cb.blockEnd}, 15);
}

}  // namespace
}  // namespace vell::engine
