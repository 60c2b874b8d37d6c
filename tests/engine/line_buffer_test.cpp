// The cursor line's buffer: fetching with tab fill and block boundaries, the
// over-long line break, storing back (trailing blanks, NULs, a lone CR),
// one-byte edits that keep the block and never push a character out, and
// line navigation.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "editor/editor_instance.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/editing.h"
#include "engine/text/line_buffer.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

std::string RunText(Engine& e) {
  return std::string(reinterpret_cast<const char*>(&e.At(kTextStart)), e.TextEnd() - kTextStart);
}

// LineBuffer columns [from, from + count) with tab fill shown as '~'.
std::string Columns(Engine& e, uint16_t from, uint16_t count) {
  std::string s;
  for (uint16_t i = from; i < from + count; ++i) s += e.wa.lineBuffer[i] == 0 ? '~' : static_cast<char>(e.wa.lineBuffer[i]);
  return s;
}

// A run on `text` with the cursor on its first line; `keys` answer the
// messages that entering the line may show.
class CursorLine {
 public:
  explicit CursorLine(std::string_view text, std::string_view keys = "") {
    h.SetText(text);
    h.host.Append(keys);
    e.emplace(h.BeginTestRun());
  }
  Engine& E() { return *e; }

  Harness h;
  std::optional<Engine> e;
};

struct FetchCase {
  const char* name;
  std::string text;
  std::string columns;  // the LineBuffer from column 0 on
  uint8_t length;       // lineLength
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class Fetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(Fetch, ExpandsTabsAndEndsAtTheCr) {
  const FetchCase& c = GetParam();
  CursorLine line(c.text);
  Engine& e = line.E();
  EXPECT_EQ(Columns(e, 0, static_cast<uint16_t>(c.columns.size())), c.columns);
  EXPECT_EQ(LastNonBlank(e), static_cast<int>(c.columns.find_last_not_of(' ')));
  EXPECT_EQ(e.wa.lineLength, c.length);
  EXPECT_EQ(Columns(e, 248, 2), "  ");
}

INSTANTIATE_TEST_SUITE_P(
    LineBuffer, Fetch,
    ::testing::Values(FetchCase{"TabInColumnFive", "abcde\tX\r\nnext", "abcde\t~~X   ", 8},
                      FetchCase{"TabInColumnSeven", "abcdefg\tX", "abcdefg\tX  ", 10},
                      FetchCase{"TabAtTheStart", "\t\tZ", "\t~~~~~~~\t~~~~~~~Z ", 4},
                      FetchCase{"LoneCrHidesTheRest", "ab\rcd\r\nnext", "ab    ", 3},
                      FetchCase{"EmptyLine", "\r\nnext", "   ", 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct LongCase {
  const char* name;
  std::string line;
  bool broken;
  std::string firstLine;  // the cursor line's text afterwards
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class LongLine : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongLine, IsBrokenAfterColumn242WhenItDoesNotFit) {
  const LongCase& c = GetParam();
  CursorLine line(c.line + "\r\nnext", "<Esc>");
  Engine& e = line.E();
  const std::string rest = c.line.substr(c.firstLine.size());
  const std::string expected = c.broken ? c.firstLine + "\r\n" + rest + "\r\nnext\r" : c.line + "\r\nnext\r";
  EXPECT_EQ(RunText(e), expected);
  EXPECT_EQ(line.h.host.ScriptDone(), c.broken) << "the message waits for ESC";
  if (c.broken) {
    EXPECT_EQ(line.h.ScreenRow(1).substr(1, 41), "Line too long - CR inserted. Press <ESC> ");
  }
  EXPECT_EQ(e.wa.lineLength, c.firstLine.size() + 1);
  StoreLineTrimmed(e);
  EXPECT_EQ(RunText(e), expected) << "storing the fetched line changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    LineBuffer, LongLine,
    ::testing::Values(LongCase{"Of248Columns", std::string(248, 'x'), false, std::string(248, 'x')},
                      LongCase{"Of249Columns", std::string(249, 'x'), true, std::string(242, 'x')},
                      LongCase{"OfTabsWiderThan248", std::string(240, 'x') + "\t" + std::string(10, 'y'), true,
                               std::string(240, 'x') + "\t"},
                      LongCase{"Of300Columns", std::string(300, 'z'), true, std::string(242, 'z')}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A too-long line that cannot be broken for lack of room is loaded as the
// columns that fit, once: it is shown, refuses edits, and is never stored
// back cut; the text keeps it whole.
TEST(LineBuffer, ALongLineWithoutRoomForItsBreakIsShownButNeverStored) {
  Harness h;
  const std::string text = "abc\r\n" + std::string(300, 'z') + "\r\nend";
  h.SetText(text);
  Engine e = h.BeginTestRun();
  e.wa.control.textLimit = e.TextEnd() + 1;
  h.host.Append("<Esc><Esc>");
  LineDown(e);
  EXPECT_TRUE(h.host.ScriptDone());
  EXPECT_EQ(h.ScreenRow(1).substr(1, 32), "ERROR: Out of space. Press <ESC>");
  EXPECT_TRUE(LinePartial(e));
  EXPECT_EQ(Columns(e, 0, 250), std::string(250, 'z'));

  const uint64_t beeps = h.machine->probes.beeps;
  e.wa.lineCursor = 10;
  TypeChar(e, 'x');
  DeleteChar(e);
  DeleteWord(e);
  DeleteToLineEnd(e);
  EXPECT_EQ(h.machine->probes.beeps, beeps + 4);
  EXPECT_EQ(Columns(e, 0, 250), std::string(250, 'z'));

  LineDown(e);  // stores the partial line: nothing is written
  EXPECT_FALSE(LinePartial(e));
  EXPECT_EQ(RunText(e), text + "\r");
  h.EndTestRun();
  EXPECT_EQ(h.Text(), text);
}

// ^Y on a too-long line that could not be broken takes the whole line out,
// or, on the last line, leaves it empty.
TEST(LineBuffer, DeletingAnUnbreakableLongLineRemovesItWhole) {
  const struct {
    std::string after;     // the text after the long line
    std::string expected;  // the run's text after ^Y
  } cases[] = {{"\r\nend", "abc\r\nend\r"}, {"", "abc\r\n\r"}};
  for (const auto& c : cases) {
    Harness h;
    h.SetText("abc\r\n" + std::string(300, 'z') + c.after);
    Engine e = h.BeginTestRun();
    e.wa.control.textLimit = e.TextEnd() + 1;
    h.host.Append("<Esc><Esc>");
    LineDown(e);
    ASSERT_TRUE(LinePartial(e));
    DeleteLine(e);
    EXPECT_EQ(RunText(e), c.expected);
    EXPECT_TRUE(h.host.ScriptDone()) << "no message after the delete";
    EXPECT_FALSE(LinePartial(e));
    EXPECT_EQ(e.wa.lineStart, kTextStart + 5);
    h.EndTestRun();
  }
}

// NUL bytes of the text take a column each, as any byte does, and the break
// comes after the first 242 of them: never at the line's start, which would
// add an empty line each time the line was reached and never shorten it.
TEST(LineBuffer, ALongLineOfTextNulsIsBrokenAfterItsFirst242Bytes) {
  const std::string nuls(300, '\0');
  for (const std::string& text : {nuls, "ab" + nuls, "a\tb" + nuls}) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 4)));
    CursorLine line(text + "\r\nnext", "<Esc>");
    Engine& e = line.E();
    // Columns 0..241 hold the first 242 columns' bytes: a tab's fill is no byte.
    const size_t first = text[1] == '\t' ? 242 - 6 : 242;
    EXPECT_EQ(RunText(e), text.substr(0, first) + "\r\n" + text.substr(first) + "\r\nnext\r");
    EXPECT_EQ(e.wa.lineLength, first + 1);
  }
}

TEST(LineBuffer, ALongLineFetchedWithScreenOutputOffStillShowsItsMessage) {
  Harness h;
  h.SetText("abc\r\n" + std::string(300, 'z'));
  Engine e = h.BeginTestRun();
  StoreLineTrimmed(e);
  e.wa.screenOutput = 0;  // as while a command looks at another line
  e.wa.lineStart = kTextStart + 5;
  h.host.Append("<Esc>");
  FetchLine(e);
  EXPECT_EQ(h.ScreenRow(1).substr(1, 27), "Line too long - CR inserted");
  EXPECT_TRUE(h.host.ScriptDone());
  EXPECT_EQ(e.wa.screenOutput, 0);
  EXPECT_EQ(RunText(e), "abc\r\n" + std::string(242, 'z') + "\r\n" + std::string(58, 'z') + "\r");
}

TEST(LineBuffer, StoringDropsTrailingBlanksAndNulsSilently) {
  Harness h;
  h.SetText(std::string("a\0b  \t  \r\nc  \r\nlast", 19));
  EXPECT_EQ(h.Run("<Down><Down>^K^Q"), 0);
  EXPECT_EQ(h.Text(), "ab  \t\r\nc\r\nlast");
  EXPECT_FALSE(editor::EditorModified(h.cb));
}

TEST(LineBuffer, AStoredLineResizesTheTextOnceAndTypingNeverDoes) {
  CursorLine line("abc\r\nnext");
  Engine& e = line.E();
  const uint64_t moves = line.h.machine->probes.textMoves;
  for (uint8_t c : std::string("xyz\tw")) TypeChar(e, c);
  EXPECT_EQ(line.h.machine->probes.textMoves, moves);
  StoreLineTrimmed(e);
  EXPECT_EQ(line.h.machine->probes.textMoves, moves + 1);
  EXPECT_EQ(RunText(e), "xyz\twabc\r\nnext\r");
}

TEST(LineBuffer, AStoreWithoutRoomKeepsTheEditedLineLoaded) {
  CursorLine line("abc\r\nnext");
  Engine& e = line.E();
  TypeChar(e, 'x');
  TypeChar(e, 'y');
  e.wa.control.textLimit = e.TextEnd() + 1;
  line.h.host.Append("<Esc>");
  EXPECT_THROW(StoreLineTrimmed(e), AbandonCommand);
  EXPECT_TRUE(LineLoaded(e));
  EXPECT_EQ(Columns(e, 0, 6), "xyabc ");
  EXPECT_EQ(RunText(e), "abc\r\nnext\r");
  DeleteChar(e);
  StoreLineTrimmed(e);
  EXPECT_EQ(RunText(e), "xybc\r\nnext\r") << "shortened, the line fits";
}

// A line that ends in a lone LF gains its CR when stored. In a full text
// the store that ends a run leaves such a line, unchanged, as it is, so that
// ^K^D and ^K^Q still end the run; other stores, and a changed line, need
// the room like any line that grew.
TEST(LineBuffer, AnUnchangedLineWithALoneLfNeedsNoRoomAtTheRunsEnd) {
  CursorLine line("\nnext");
  Engine& e = line.E();
  e.wa.control.textLimit = e.TextEnd();
  line.h.host.Append("<Esc>");
  EXPECT_THROW(StoreLineTrimmed(e), AbandonCommand);
  EXPECT_TRUE(LineLoaded(e));
  StoreLineAtRunEnd(e);
  EXPECT_FALSE(LineLoaded(e));
  EXPECT_EQ(RunText(e), "\nnext\r");

  EnsureLine(e);
  TypeChar(e, 'x');
  line.h.host.Append("<Esc>");
  EXPECT_THROW(StoreLineAtRunEnd(e), AbandonCommand);
  EXPECT_TRUE(LineLoaded(e));
  e.wa.control.textLimit = e.TextEnd() + 2;
  StoreLineAtRunEnd(e);
  EXPECT_EQ(RunText(e), "x\r\nnext\r") << "with room, the CR comes too";
}

// The whole program on such a text: ^K^Q ends it at once.
TEST(LineBuffer, AFullTextWhoseFirstLineEndsInALoneLfCanBeLeft) {
  Harness h;
  const size_t limit = 64252;
  // A CR LF at the end keeps the file in DOS form, held as it is.
  h.WriteFile("work/unix.txt", "\n" + std::string(limit - 3, 'x') + "\r\n");
  EXPECT_EQ(h.RunApp({"unix.txt"}, "^K^Q"), 0);
  EXPECT_EQ(h.ReadFile("work/unix.txt")->size(), limit);
}

TEST(LineBuffer, AStoreEndingInTabFillKeepsTheTab) {
  CursorLine line("ab\tcd\r\nnext");
  StoreLine(line.E(), 5);
  EXPECT_EQ(RunText(line.E()), "ab\t\r\nnext\r");
}

TEST(LineBuffer, AStoreLeavesTheBytesAfterALoneCr) {
  CursorLine line("ab\rcd\r\nnext");
  Engine& e = line.E();
  TypeChar(e, 'X');
  StoreLineTrimmed(e);
  EXPECT_EQ(RunText(e), "Xab\rcd\r\nnext\r");
}

TEST(LineBuffer, TheBlockFollowsTypingAndDeletingInTheCursorLine) {
  Harness h;
  h.SetText("0123456789\r\nnext");
  h.cb.blockBegin = 3;  // "3456"
  h.cb.blockEnd = 7;
  // x before the block and x on its first character, y inside it, and the
  // byte right after it ("7") deleted.
  EXPECT_EQ(h.Run("<Right>x<Right><Right>x<Right>y<Right><Right><Right><Del>^K^D"), -1);
  EXPECT_EQ(h.Text(), "0x12x3y45689\r\nnext");
  EXPECT_EQ(uint16_t{h.cb.blockBegin}, 5);
  EXPECT_EQ(uint16_t{h.cb.blockEnd}, 10);
}

TEST(LineBuffer, BlockBoundariesBecomeColumnsAfterTabFill) {
  Harness h;
  h.SetText("a\tbc\r\nnext");
  h.cb.blockBegin = 2;  // the b, in column 8
  h.cb.blockEnd = 4;    // the CR, in column 10
  Engine e = h.BeginTestRun();
  EXPECT_EQ(e.wa.lineBlockBegin, LineBufferPos(8));
  EXPECT_EQ(e.wa.lineBlockEnd, LineBufferPos(10));
  EXPECT_EQ(e.wa.lineBlockFlags, LB_BEGIN_IN_LINE | LB_END_IN_LINE);
  // Boundaries of other lines are before or after this one.
  e.wa.control.blockBegin = kTextStart + 7;
  e.wa.control.blockEnd = kTextStart + 8;
  FetchLine(e);
  EXPECT_EQ(e.wa.lineBlockBegin, AFTER);
  EXPECT_EQ(e.wa.lineBlockEnd, AFTER);
  EXPECT_EQ(e.wa.lineBlockFlags, 0);
  e.wa.lineStart = kTextStart + 6;
  FetchLine(e);
  EXPECT_EQ(e.wa.lineBlockBegin, LineBufferPos(1));
  EXPECT_EQ(e.wa.lineBlockEnd, LineBufferPos(2));
  e.wa.lineStart = kTextStart + 6;
  e.wa.control.blockBegin = kTextStart;
  e.wa.control.blockEnd = e.TextEnd();  // a boundary on the sentinel belongs to the last line
  FetchLine(e);
  EXPECT_EQ(e.wa.lineBlockBegin, BEFORE);
  EXPECT_EQ(e.wa.lineBlockEnd, LineBufferPos(5));
}

TEST(LineBuffer, ABoundaryOnTheLfOrBehindALoneCrLiesAfterTheLine) {
  // Text offset 3 is the LF, or the c that the lone CR hides.
  for (const std::string text : {"ab\r\ncd", "ab\rcd\r\nx"}) {
    Harness h;
    h.SetText(text);
    h.cb.blockBegin = 1;
    h.cb.blockEnd = 3;
    Engine e = h.BeginTestRun();
    EXPECT_EQ(e.wa.lineBlockBegin, LineBufferPos(1)) << text;
    EXPECT_EQ(e.wa.lineBlockEnd, AFTER) << text;
    e.wa.control.blockBegin = kTextStart + 3;
    e.wa.control.blockEnd = kTextStart + 5;
    FetchLine(e);
    EXPECT_EQ(e.wa.lineBlockBegin, AFTER) << text;
  }
}

TEST(LineBuffer, ColumnsBecomeTextOffsetsWithoutTheTabFill) {
  CursorLine line("\tab\r\nnext");
  Engine& e = line.E();
  EXPECT_EQ(LineIndexToOffset(e, 0), kTextStart);
  EXPECT_EQ(LineIndexToOffset(e, 8), kTextStart + 1);
  EXPECT_EQ(LineIndexToOffset(e, 9), kTextStart + 2);
  e.wa.lineCursor = 40;
  EXPECT_EQ(CursorTextOffset(e), kTextStart + 3) << "beyond the content: the line's CR";
  e.wa.lineCursor = 9;
  EXPECT_EQ(CursorTextOffset(e), kTextStart + 2);
}

// Lines whose content reaches column 247.
const std::string kFull(248, 'x');
const std::string kFullAfterWideTab = "a\t" + std::string(240, 'y');      // tab fill in 2..7
const std::string kFullAfterNarrowTab = "abcdefg\t" + std::string(240, 'y');  // the tab is one column

struct RoomCase {
  const char* name;
  std::string line;
  uint16_t column;
  uint8_t byte;
  uint16_t count;
  bool overwrite;
  bool room;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class Room : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Room, CountsTheLineAsReTabbed) {
  const RoomCase& c = GetParam();
  CursorLine line(c.line);
  EXPECT_EQ(LineHasRoom(line.E(), c.column, c.byte, c.count, c.overwrite), c.room);
}

INSTANTIATE_TEST_SUITE_P(
    LineBuffer, Room,
    ::testing::Values(RoomCase{"InsertIntoAFullLine", kFull, 10, 'z', 1, false, false},
                      RoomCase{"OverwriteInAFullLine", kFull, 247, 'z', 1, true, true},
                      RoomCase{"InsertTakenUpByTabFill", kFullAfterWideTab, 0, 'z', 6, false, true},
                      RoomCase{"InsertBeyondTheTabFill", kFullAfterWideTab, 0, 'z', 7, false, false},
                      RoomCase{"InsertMovingAOneColumnTab", kFullAfterNarrowTab, 0, 'z', 1, false, false},
                      RoomCase{"TabAtTheLastColumn", std::string(246, 'x'), 246, '\t', 1, false, true},
                      RoomCase{"TabPushingTheLineOut", std::string(247, 'x'), 240, '\t', 1, false, false},
                      RoomCase{"TabOverTheLastCharacter", std::string(247, 'x'), 246, '\t', 1, true, true},
                      RoomCase{"TabOverAnEarlierCharacter", std::string(247, 'x'), 240, '\t', 1, true, false},
                      RoomCase{"InsertBeyondTheContent", "abc", 200, 'z', 1, false, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(LineBuffer, AnInsertionNeverPushesACharacterOut) {
  CursorLine full(kFull);
  EXPECT_FALSE(LineInsertAt(full.E(), 10));
  EXPECT_EQ(Columns(full.E(), 0, 250), kFull + "  ");

  CursorLine narrow(kFullAfterNarrowTab);
  EXPECT_FALSE(LineInsertAt(narrow.E(), 0));
  EXPECT_EQ(Columns(narrow.E(), 0, 250), kFullAfterNarrowTab + "  ");

  // Tab fill after the gap gives the room; re-tabbing puts everything back.
  CursorLine wide(kFullAfterWideTab);
  ASSERT_TRUE(LineInsertAt(wide.E(), 0));
  wide.E().wa.lineBuffer[0] = 'z';
  RetabLine(wide.E());
  EXPECT_EQ(Columns(wide.E(), 0, 250), "za\t~~~~~" + std::string(240, 'y') + "  ");
}

TEST(LineBuffer, TypingIntoAFullLineBeepsAndChangesNothing) {
  Harness h;
  h.SetText(kFull + "\r\nnext");
  h.Run("<Right>q^K^Q");
  EXPECT_EQ(h.host.beeps(), 1u);
  EXPECT_EQ(h.Text(), kFull + "\r\nnext");
}

TEST(LineBuffer, ReTabbingKeepsTheBlockOnItsCharacters) {
  Harness h;
  h.SetText("ab\tcd\r\nnext");
  h.cb.blockBegin = 3;  // the c, in column 8
  h.cb.blockEnd = 4;
  Engine e = h.BeginTestRun();
  for (uint8_t c : std::string("\tQ")) {
    ASSERT_TRUE(LineInsertAt(e, 0));
    e.wa.lineBuffer[0] = c;
    RetabLine(e);
  }
  EXPECT_EQ(Columns(e, 0, 17), "Q\t~~~~~~ab\t~~~~~c");
  EXPECT_EQ(e.wa.lineBlockBegin, LineBufferPos(16));
  LineDeleteAt(e, 1);  // the first TAB
  RetabLine(e);
  EXPECT_EQ(Columns(e, 0, 10), "Qab\t~~~~cd");
  EXPECT_EQ(e.wa.lineBlockBegin, LineBufferPos(8));
  StoreLineTrimmed(e);
  EXPECT_EQ(e.wa.control.blockBegin, kTextStart + 4);
  EXPECT_EQ(e.wa.control.blockEnd, kTextStart + 5);
}

// Re-tabbing looks only from the first place the tab fill can be wrong, or
// given the column an edit changed, only from there: after random edits,
// with block boundaries on tabs, on fill and elsewhere, and the line fetched
// again now and then with a NUL of its text, both leave the buffer and the
// boundaries as re-tabbing the whole line does.
TEST(LineBuffer, ReTabbingFromTheFirstWrongColumnEqualsReTabbingAll) {
  Harness h;
  h.SetText(std::string_view("ab\0\tc\t\td\tef\r\nnext", 17));
  h.cb.modeFlags |= MF_BLOCK;
  Engine e = h.BeginTestRun();
  auto retabAll = [&e] {
    uint8_t* line = e.wa.lineBuffer;
    for (uint16_t i = 0; i < kLineBufferSize; ++i) {
      while (line[i] == 0) LineDeleteAt(e, i);
    }
    for (uint16_t c = 0; c <= kLastCursorColumn; ++c) {
      if (line[c] != '\t') continue;
      uint16_t filled = 0;
      while (filled < 7 - c % 8 && LineInsertAt(e, static_cast<uint16_t>(c + filled + 1))) line[c + ++filled] = 0;
      c = static_cast<uint16_t>(c + filled);
    }
  };
  uint32_t seed = 16;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 300; ++step) {
    if (step % 20 == 10) FetchLine(e);
    const auto at = static_cast<uint16_t>(next(40));
    if (next(3) == 0) {
      LineDeleteAt(e, at);
    } else if (LineInsertAt(e, at)) {
      e.wa.lineBuffer[at] = next(4) == 0 ? '\t' : static_cast<uint8_t>('a' + next(26));
    }
    e.wa.lineBlockFlags = LB_BEGIN_IN_LINE | LB_END_IN_LINE;
    e.wa.lineBlockBegin = LineBufferPos(static_cast<uint16_t>(next(30)));
    e.wa.lineBlockEnd = LineBufferPos(static_cast<uint16_t>(30 + next(30)));
    std::array<uint8_t, kLineBufferSize> before;
    std::copy_n(e.wa.lineBuffer, kLineBufferSize, before.begin());
    const LinePos begin = e.wa.lineBlockBegin, end = e.wa.lineBlockEnd;
    const uint8_t flags = e.wa.editFlags;
    retabAll();
    const std::string whole = Columns(e, 0, kLineBufferSize);
    const LinePos wholeBegin = e.wa.lineBlockBegin, wholeEnd = e.wa.lineBlockEnd;
    for (const bool fromChange : {false, true}) {
      std::copy(before.begin(), before.end(), e.wa.lineBuffer);
      e.wa.lineBlockBegin = begin;
      e.wa.lineBlockEnd = end;
      e.wa.editFlags = flags;
      if (fromChange) {
        RetabLine(e, at);
      } else {
        RetabLine(e);
      }
      const char* entry = fromChange ? " from the changed column" : "";
      ASSERT_EQ(Columns(e, 0, kLineBufferSize), whole) << "step " << step << entry;
      ASSERT_EQ(e.wa.lineBlockBegin, wholeBegin) << "step " << step << entry;
      ASSERT_EQ(e.wa.lineBlockEnd, wholeEnd) << "step " << step << entry;
    }
  }
}

// A re-tab that could not give a TAB all its fill (its caller did not ask
// LineHasRoom) leaves the next re-tab to look at the whole line again, even
// from a column after that TAB: it fills the TAB as far as the room now goes.
TEST(LineBuffer, ATabLeftShortOfFillIsFilledAtTheNextReTabFromAnyColumn) {
  CursorLine line("abcdefg\th\t" + std::string(232, 'y'));  // to column 247
  Engine& e = line.E();
  ASSERT_TRUE(LineInsertAt(e, 0));  // its room taken from the second TAB's fill
  e.wa.lineBuffer[0] = 'z';
  RetabLine(e, 0);
  EXPECT_EQ(Columns(e, 0, 17), "zabcdefg\t~~~~~h\ty") << "the first TAB, now in column 8, short of fill";
  for (uint16_t column : {uint16_t{200}, uint16_t{201}}) LineDeleteAt(e, column);
  RetabLine(e, 200);
  EXPECT_EQ(Columns(e, 0, 19), "zabcdefg\t~~~~~~~h\ty") << "room for the rest of its fill now";
}

TEST(LineBuffer, LineNavigation) {
  CursorLine line(std::string("ab\r\n\nc\r\n\nd", 10));
  Engine& e = line.E();
  const WorkOffset s = kTextStart;
  // Lines start at text offsets 0, 4, 5, 8 and 9 (5 and 9 after bare LFs);
  // the run's CR is at 10.
  EXPECT_EQ(NextLine(e, s), s + 4);
  EXPECT_EQ(NextLine(e, s + 4), s + 5);
  EXPECT_EQ(NextLine(e, s + 9), std::nullopt) << "the sentinel is no line end";
  EXPECT_EQ(PrevLine(e, s), std::nullopt);
  EXPECT_EQ(PrevLine(e, s + 4), s);
  EXPECT_EQ(PrevLine(e, s + 5), s + 4);
  EXPECT_EQ(PrevLine(e, s + 9), s + 8);
  EXPECT_EQ(LineStartOf(e, s + 2), s);
  EXPECT_EQ(LineStartOf(e, s + 5), s + 5);
  EXPECT_EQ(LineStartOf(e, s + 7), s + 5);
  EXPECT_EQ(LineStartOf(e, s + 10), s + 9);

  CursorLine leading("\nab");
  EXPECT_EQ(PrevLine(leading.E(), s + 1), s) << "the empty line of a leading LF";
  EXPECT_EQ(LineStartOf(leading.E(), s + 2), s + 1);
}

}  // namespace
}  // namespace vell::engine
