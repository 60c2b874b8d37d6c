// Editing from the keyboard: a text and a key script in; the text, the
// cursor, the modified flag, the beeps and the window's rows out.
#include "engine/text/editing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/edit_scripts.h"
#include "engine/install_area.h"
#include "engine/text/line_buffer.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

struct EditCase {
  const char* name;
  std::string text;
  uint16_t start;  // text offset of the cursor when the run begins
  std::string keys;
  std::string expected;
  int line;    // cursor line after the keys, counted from 0
  int column;  // cursor column after the keys
  unsigned beeps = 0;
  bool modified = true;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Editing : public ::testing::TestWithParam<EditCase> {};

TEST_P(Editing, ChangesTheTextAsExpected) {
  const EditCase& c = GetParam();
  Harness h;
  h.SetText(c.text);
  h.cb.cursorOffset = c.start;
  ASSERT_EQ(h.Run(c.keys + "^K^D"), -1);
  EXPECT_EQ(h.Text(), c.expected);
  Engine e = h.CurrentEngine();
  EXPECT_EQ(LineNumber(h.Text(), e.wa.lineStart - kTextStart), c.line) << "cursor line";
  EXPECT_EQ(uint16_t{e.wa.lineCursor}, c.column) << "cursor column";
  EXPECT_EQ((h.cb.statusFlags & SF_MODIFIED) != 0, c.modified) << "modified flag";
  EXPECT_EQ(h.host.beeps(), c.beeps);
}

const std::string k248(248, 'w');  // content up to column 247

INSTANTIATE_TEST_SUITE_P(
    Cases, Editing,
    ::testing::Values(
        EditCase{"TypeInserts", "ac", 1, "b", "abc", 0, 2},
        EditCase{"TypeBeyondContentKeepsBlanks", "ab", 0, "<End><Right><Right>x", "ab  x", 0, 5},
        EditCase{"TypeAtColumn248Beeps", "abc", 0, Repeat("<Right>", 248) + "z", "abc", 0, 248, 1},
        EditCase{"InsertIntoFullLineBeeps", k248, 0, "z", k248, 0, 0, 1},
        EditCase{"TabThatWouldOverflowBeeps", "x" + std::string(246, 'w'), 0, "<Ins>^O^T^I",
                 "x" + std::string(246, 'w'), 0, 0, 1},
        EditCase{"OverwriteReplaces", "abc", 0, "<Ins>xy", "xyc", 0, 2},
        EditCase{"OverwriteOverTab", "a\tbc", 0, "<Ins><Right>X", "aXbc", 0, 2},
        EditCase{"TabModeTypesTab", "ab", 1, "^O^T^I", "a\tb", 0, 8},
        EditCase{"NewLineAtColumnZero", "abc", 0, "^M", "\r\nabc", 1, 0},
        EditCase{"NewLineBeyondContent", "abc\r\ndef", 0, "<End><Right><Right>^M", "abc\r\n\r\ndef",
                 1, 0},
        EditCase{"NewLineSplits", "abcdef", 3, "^M", "abc\r\ndef", 1, 0},
        EditCase{"NewLineIndentsFourSpaces", "    foo", 0, "<End>^Mx", "    foo\r\n    x", 1, 5},
        EditCase{"NewLineNoIndentAfterTab", "\tfoo", 0, "<End>^Mx", "\tfoo\r\nx", 1, 1},
        EditCase{"NewLineWithoutIndentMode", "    foo", 0, "^Q^I<End>^Mx", "    foo\r\nx", 1, 1},
        EditCase{"NewLineOverwriteOnLastLine", "abc", 0, "<Ins><End>^M", "abc", 0, 0, 0, false},
        EditCase{"InsertLineKeepsCursor", "abcdef", 3, "^N", "abc\r\ndef", 0, 3},
        EditCase{"TabAlignsToWordAbove", "abc     defghij     xyz\r\n   foo", 28, "^I",
                 "abc     defghij     xyz\r\n        foo", 1, 8},
        EditCase{"TabPastLineAboveWithBlanks", "ab  \r\n      x", 11, "^I", "ab\r\n       x", 1, 6},
        EditCase{"TabAlignmentThatWouldOverflowBeeps",
                 "x" + std::string(199, ' ') + "y\r\n   " + std::string(240, 'w'), 206, "^I",
                 "x" + std::string(199, ' ') + "y\r\n   " + std::string(240, 'w'), 1, 3, 1},
        EditCase{"TabOverwriteOnlyMoves", "abc     def\r\n   foo", 16, "<Ins>^I",
                 "abc     def\r\n   foo", 1, 8},
        EditCase{"TabOnFirstLine", "abc", 1, "^I", "abc", 0, 1},
        EditCase{"DeleteCharRemovesTab", "\tab", 0, "<Del>", "ab", 0, 0},
        EditCase{"DeleteCharLeftRemovesTab", "\tab", 1, "^H", "ab", 0, 0},
        EditCase{"DeleteCharLeftAtTextStart", "abc", 0, "^H", "abc", 0, 0},
        EditCase{"DeleteCharLeftJoins", "ab\r\ncd", 4, "^H", "abcd", 0, 2},
        EditCase{"JoinTooLongBreaksAgain", std::string(200, 'a') + "\r\n" + std::string(100, 'b'),
                 202, "^H<Esc>",
                 std::string(200, 'a') + std::string(42, 'b') + "\r\n" + std::string(58, 'b'), 0,
                 200},
        EditCase{"DeleteWordLeavesBlank", "foo bar", 0, "^T", " bar", 0, 0},
        EditCase{"DeleteWordTwice", "foo bar", 0, "^T^T", "bar", 0, 0},
        EditCase{"DeleteWordOneDelimiter", "(a)", 0, "^T", "a)", 0, 0},
        EditCase{"DeleteWordJoinsAtCursor", "abcde\r\nxyz", 0,
                 "<End>" + Repeat("<Right>", 5) + "^T", "abcde     xyz", 0, 10},
        EditCase{"DeleteToLineEnd", "abcdef\r\ngh", 2, "^Q^Y", "ab\r\ngh", 0, 2},
        EditCase{"DeleteLineOnlyLine", "abc", 1, "^Y", "", 0, 0},
        EditCase{"DeleteLineMovesNextUp", "ab\r\ncd\r\nef", 5, "^Y", "ab\r\nef", 1, 0},
        EditCase{"DeleteLastLineLeavesItEmpty", "ab\r\ncd", 5, "^Y", "ab\r\n", 1, 0},
        EditCase{"RestoreLine", "abc", 1, "xy^Q^L", "abc", 0, 3},
        EditCase{"RestoreLineAfterStore", "abc\r\nd", 0, "x<Down><Up>y^Q^L", "xabc\r\nd", 0, 2}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Each text row of the window, from its first column up to the last column
// that shows text.
std::vector<std::string> WindowRows(Harness& h, int rows) {
  std::vector<std::string> shown;
  for (int row = 1; row <= rows; ++row) {
    std::string s = h.ScreenRow(1 + row).substr(1, 77);
    s.erase(s.find_last_not_of(' ') + 1);
    shown.push_back(s);
  }
  return shown;
}

// Splitting and joining lines move the rows below by hardware; every row
// must still show its own line. The idle polls let the window be drawn
// whole before the command, so that only the command's own row work and
// the rows it marks stale reach the screen.
TEST(EditingScreen, RowsFollowSplitsAndJoins) {
  struct Case {
    const char* keys;
    std::vector<std::string> rows;
  } cases[] = {
      {"<Down><End><idle:200>^M", {"one", "two", "", "three", "four", ""}},
      {"<Down><idle:200>^N", {"one", "", "two", "three", "four", ""}},
      {"<Down><idle:200>^Y", {"one", "three", "four", "", "", ""}},
      {"<Down><idle:200>^H", {"onetwo", "three", "four", "", "", ""}},
      {"<Down><End><idle:200>^T", {"one", "twothree", "four", "", "", ""}},
      // an LF typed with ^P makes two lines of one once the line is stored
      {"<Down>ab^P^Jcd<idle:200><Down><idle:200>", {"one", "ab", "cdtwo", "three", "four", ""}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.SetText("one\r\ntwo\r\nthree\r\nfour");
    ASSERT_EQ(h.Run(std::string(c.keys) + "^K^D"), -1);
    EXPECT_EQ(WindowRows(h, 6), c.rows) << c.keys;
  }
}

// A split with the cursor on the row above the bottom scrolls the window;
// the bottom row then shows the line after the cursor line.
TEST(EditingScreen, NewLineOnRowAboveBottomScrolls) {
  Harness h;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line" + std::to_string(i) + "\r\n";
  h.SetText(text);
  ASSERT_EQ(h.Run(Repeat("<Down>", 19) + "<End><idle:200>^M^K^D"), -1);
  Engine e = h.CurrentEngine();
  EXPECT_EQ(e.wa.cursorRow, 20);
  std::vector<std::string> rows = WindowRows(h, 21);
  EXPECT_EQ(rows[0], "line1");
  EXPECT_EQ(rows[18], "line19");
  EXPECT_EQ(rows[19], "");
  EXPECT_EQ(rows[20], "line20");
}

// Alignment fetches the line above; when that line is too long the fetch
// breaks it, and the cursor line, now one line and one row further down,
// is aligned under the second half and keeps taking the typing.
TEST(EditingTab, AlignsUnderTheSecondHalfOfABrokenLineAbove) {
  Harness h;
  const std::string first(242, 'a');
  h.SetText("short\r\n" + first + "  x       y\r\n   foo");
  h.cb.cursorOffset = 7 + 255 + 3;  // the f
  ASSERT_EQ(h.Run("^I<Esc>z^K^D"), -1);
  EXPECT_EQ(h.Text(), "short\r\n" + first + "\r\n  x       y\r\n          zfoo");
  Engine e = h.CurrentEngine();
  EXPECT_EQ(e.wa.cursorRow, 4);
  EXPECT_EQ(WindowRows(h, 5), (std::vector<std::string>{"short", first.substr(0, 77), "  x       y",
                                                         "          zfoo", ""}));
}

// Without room for the break the command is abandoned inside the look at
// the line above: the cursor is back on its own line, with screen output
// and the full delimiter set.
// Without room to break the too-long line above, the alignment looks at the
// part of it that the buffer holds; the cursor stays on its own line.
TEST(EditingTab, AlignsUnderAnUnbreakableLineAboveWithoutLeavingItsLine) {
  Harness h;
  h.SetText(std::string(260, 'a') + "\r\n   foo");
  h.cb.cursorOffset = 262 + 3;
  Engine e = h.BeginTestRun();
  const WorkOffset cursorLine = e.wa.lineStart;
  const uint8_t row = e.wa.cursorRow;
  e.wa.control.textLimit = e.TextEnd() + 1;
  h.host.Append("<Esc><Esc><Esc>");
  Tab(e);
  EXPECT_EQ(h.host.KeysLeft(), 1u) << "the line that cannot be broken tells of it once";
  EXPECT_EQ(e.wa.lineStart, cursorLine);
  EXPECT_EQ(e.wa.cursorRow, row);
  EXPECT_EQ(uint16_t{e.wa.lineCursor}, 3);
  EXPECT_NE(e.wa.screenOutput, 0);
  EXPECT_EQ(uint16_t{e.wa.delimiterSet}, DelimiterListOffset());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.wa.lineBuffer), 6), "   foo");
  h.EndTestRun();
  EXPECT_EQ(h.Text(), std::string(260, 'a') + "\r\n   foo");
}

// A block boundary inside the line follows the edits in it.
TEST(EditingBlock, DeleteToLineEndPullsBoundaryToCursor) {
  Harness h;
  h.SetText("abcdef\r\nxy");
  Engine e = h.BeginTestRun();
  e.wa.lineBlockFlags = LB_END_IN_LINE;
  e.wa.lineBlockEnd = LineBufferPos(5);
  e.wa.lineCursor = 2;
  DeleteToLineEnd(e);
  StoreLineTrimmed(e);
  EXPECT_EQ(e.wa.control.blockEnd, kTextStart + 2);
  h.EndTestRun();
  EXPECT_EQ(h.Text(), "ab\r\nxy");
}

}  // namespace
}  // namespace vell::engine
