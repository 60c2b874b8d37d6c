// Cursor and window movement: a text and a key script in, the cursor line,
// the cursor column and the window's first line out.
#include "engine/text/cursor_motion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/edit_scripts.h"
#include "engine/install_area.h"
#include "engine/text/line_buffer.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

// Lines "L00\r\n" .. "L39": five bytes each, the last without its line end.
std::string NumberedLines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += "\r\n";
    s += "L" + std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
  }
  return s;
}

// Where the cursor and the window stand after a run: lines counted from 0.
struct Place {
  int line;
  int column;
  int topLine;
};

// `after`: the text after the run; moving off a line drops its trailing
// blanks, and nothing else may change.
Place RunFrom(Harness& h, std::string_view text, uint16_t start, std::string_view keys,
              std::string_view after) {
  h.SetText(text);
  h.cb.cursorOffset = start;
  EXPECT_EQ(h.Run(std::string(keys) + "^K^D"), -1);
  EXPECT_EQ(h.Text(), after);
  EXPECT_FALSE(h.cb.statusFlags & SF_MODIFIED) << "movement marked the text modified";
  Engine e = h.CurrentEngine();
  const std::string now = h.Text();
  return {LineNumber(now, e.wa.lineStart - kTextStart), e.wa.lineCursor,
          LineNumber(now, e.wa.topLine - kTextStart)};
}

struct MoveCase {
  const char* name;
  std::string text;
  uint16_t start;  // text offset of the cursor when the run begins
  std::string keys;
  Place expected;
  std::string after = {};  // the text after the run when it is not `text`
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Movement : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Movement, EndsWhereExpected) {
  const MoveCase& c = GetParam();
  Harness h;
  Place got = RunFrom(h, c.text, c.start, c.keys, c.after.empty() ? c.text : c.after);
  EXPECT_EQ(got.line, c.expected.line) << "line";
  EXPECT_EQ(got.column, c.expected.column) << "column";
  EXPECT_EQ(got.topLine, c.expected.topLine) << "window's first line";
}

const std::string kForty = NumberedLines(40);
// The same with trailing blanks on line 5, which a move through it drops.
const std::string kFortyBlanks = std::string(kForty).insert(5 * 5 + 3, "  ");

INSTANTIATE_TEST_SUITE_P(
    Cases, Movement,
    ::testing::Values(
        MoveCase{"LeftAtColumnZero", "abc", 0, "<Left>", {0, 0, 0}},
        MoveCase{"RightStopsAtColumn248", "abc", 0, Repeat("<Right>", 260), {0, 248, 0}},
        MoveCase{"RightGoesOnThroughBlanks", "abc", 0, "<End><Right><Right>", {0, 5, 0}},
        MoveCase{"LeftLandsOnTheTab", "a\tb", 0, "<End><Left><Left>", {0, 1, 0}},
        MoveCase{"UpOnFirstLine", "ab\r\ncd", 1, "<Up>", {0, 1, 0}},
        MoveCase{"DownOnLastLine", "ab\r\ncd", 5, "<Down>", {1, 1, 0}},
        MoveCase{"ColumnKeptPastShortLine", "abcdef\r\nab\r\nabcdef", 5, "<Down><Down>", {2, 5, 0}},
        MoveCase{"VerticalMoveOffTabFill", "\tx\r\nabcdefgh", 7, "<Up>", {0, 8, 0}},
        MoveCase{"EndAfterTrailingTab", "ab\t", 0, "<End>", {0, 8, 0}},
        MoveCase{"WordRightOverPlus", "a+b", 0, "<Ctrl-Right>", {0, 2, 0}},
        MoveCase{"WordLeftIntoParenthesis", "foo(bar", 0, "<End><Ctrl-Left>", {0, 4, 0}},
        MoveCase{"WordLeftAtTextStart", "abc", 0, "<Ctrl-Left>", {0, 0, 0}},
        MoveCase{"WordLeftToEndOfLineAbove", "ab cd\r\nef", 7, "<Ctrl-Left>", {0, 5, 0}},
        MoveCase{"WordRightStaysAtLastWordEnd", "ab cd", 3, "<Ctrl-Right><Ctrl-Right>", {0, 5, 0}},
        MoveCase{
            "WordRightOverBlankLines", "ab\r\n\r\n  cd", 0, "<Ctrl-Right><Ctrl-Right>", {2, 2, 0}},
        MoveCase{"ScrollUpAtTextStart", "a\r\nb", 3, "^W", {1, 0, 0}},
        MoveCase{"ScrollDownWhenTextEndsAbove", "a\r\nb", 0, "^Z", {0, 0, 0}},
        // Line 25 lands on row 20 (top line 6); the window goes back one line
        // and the cursor with it, so that it stays off the bottom row.
        MoveCase{"ScrollUpFromRowAboveBottom", kForty, 25 * 5, "^W", {24, 0, 5}},
        MoveCase{"ScrollUpOverTrailingBlanks", kFortyBlanks, 25 * 5 + 2, "^W", {24, 0, 5}, kForty},
        MoveCase{"ScrollUpKeepsCursorLine", kForty, 25 * 5, "<Up><Up>^W", {23, 0, 5}},
        MoveCase{"ScrollDownKeepsCursorLine", kForty, 0, "<Down><Down>^Z", {2, 0, 1}},
        MoveCase{"ScrollDownPushesCursorOffTop", kForty, 0, "^Z", {1, 0, 1}},
        MoveCase{"PageDownByRowsLessOne", kForty, 2 * 5 + 1, "<PgDn>", {22, 1, 20}},
        MoveCase{"PageUpStopsAtFirstLine", kForty, 0, "<PgDn><Up><PgUp>", {0, 0, 0}},
        MoveCase{"PageDownOnShortText", "a\r\nb\r\nc", 0, "<PgDn>", {2, 0, 2}},
        MoveCase{"BottomOfWindowIsRowAboveBottom", kForty, 1, "<Ctrl-End>", {19, 1, 0}},
        MoveCase{"TopOfWindow", kForty, 0, "<Ctrl-End><Down><Down><Ctrl-Home>", {2, 0, 2}},
        MoveCase{"TopOfText", kForty, 33 * 5 + 2, "<Ctrl-PgUp>", {0, 0, 0}},
        MoveCase{"EndOfTextAfterLastCharacter", "ab\r\nxyz", 0, "<Ctrl-PgDn>", {1, 3, 0}},
        MoveCase{"PreviousPosition", "ab\r\ncd\r\nef", 9, "<Ctrl-PgUp>^Q^P", {2, 1, 0}},
        MoveCase{"PreviousPositionTwice", "ab\r\ncd\r\nef", 9, "<Ctrl-PgUp>^Q^P^Q^P", {0, 0, 0}},
        MoveCase{"StartOffsetPastTextEnd", "ab\r\nxyz", 100, "", {1, 3, 0}},
        // The bytes after a lone CR are not in the line buffer; the end of
        // the text behind them is as far right as the cursor goes.
        MoveCase{"EndOfTextBehindLoneCr", "a\r" + std::string(300, 'x'), 0, "<Ctrl-PgDn>",
                 {0, 248, 0}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The window's rows after moves that scroll it by hardware: each text row
// must show its own line, the cursor row included. The idle polls let the
// window be drawn whole between the commands.
TEST(MovementScreen, RowsFollowLineScrolls) {
  Harness h;
  h.SetText(kForty);
  ASSERT_EQ(
      h.Run(Repeat("<Down>", 25) + Repeat("<Up>", 22) + "<idle:200>^W<idle:200>^W<idle:200>^Z^K^D"),
      -1);
  Engine e = h.CurrentEngine();
  const int top = LineNumber(h.Text(), e.wa.topLine - kTextStart);
  EXPECT_EQ(top, 2);
  for (int row = 1; row <= 21; ++row) {
    EXPECT_EQ(h.ScreenRow(1 + row).substr(1, 3),
              "L" + std::to_string((top + row - 1) / 10) + std::to_string((top + row - 1) % 10))
        << "text row " << row;
  }
}

TEST(MoveToOffset, OffsetBeforeTextStartMeansTextStart) {
  Harness h;
  h.SetText("ab\r\ncd");
  h.cb.cursorOffset = 5;
  Engine e = h.BeginTestRun();
  MoveToOffset(e, kTextStart - 7);
  EXPECT_EQ(e.wa.lineStart, kTextStart);
  EXPECT_EQ(uint16_t{e.wa.lineCursor}, 0);
  h.EndTestRun();
}

TEST(MoveToOffset, CountsTabAsOneByte) {
  Harness h;
  h.SetText("x\r\n\tab");
  Engine e = h.BeginTestRun();
  MoveToOffset(e, kTextStart + 5);  // the b
  EXPECT_EQ(uint16_t{e.wa.lineCursor}, 9);
  h.EndTestRun();
}

TEST(IsDelimiter, FollowsTheSetInForce) {
  Harness h;
  Engine e = h.BeginTestRun();
  EXPECT_TRUE(IsDelimiter(e, '('));
  EXPECT_TRUE(IsDelimiter(e, 0));
  EXPECT_FALSE(IsDelimiter(e, 'A'));
  EXPECT_FALSE(IsDelimiter(e, '_'));
  e.wa.delimiterSet = BlankSetOffset();
  EXPECT_FALSE(IsDelimiter(e, '('));
  EXPECT_TRUE(IsDelimiter(e, ' '));
  e.wa.delimiterSet = DelimiterListOffset();
  h.EndTestRun();
}

}  // namespace
}  // namespace vell::engine
