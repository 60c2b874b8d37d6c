// The status row: the layout at each window width, rewriting only the fields
// that changed, giving way to a waiting key, and the prompt input with its
// recall of the previous answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/key_input.h"
#include "engine/status_line.h"
#include "engine/screen.h"
#include "engine/text/window.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

// The status row as the screen shows it: window row 0, its lastColumn + 1
// cells (the harness window starts at screen column 1, row 1).
std::string StatusRow(Harness& h) {
  const uint8_t lastColumn = h.CurrentEngine().wa.lastColumn;
  return h.ScreenRow(h.cb.windowTop).substr(h.cb.windowLeft, lastColumn + 1u);
}

uint8_t StatusAttr(Harness& h, int column) {
  return h.ScreenAttrs(h.cb.windowTop)[h.cb.windowLeft + column];
}

void SetFileName(Harness& h, const char* name) {
  std::strcpy(reinterpret_cast<char*>(h.machine->memory.At(h.cb.fileName, 72)), name);
}

// The fixed texts and fields at their columns, padded to the window width.
std::string Layout(uint8_t lastColumn, const std::string& line, const std::string& col,
                   const char* insert, const char* indent, const char* tab, const char* name) {
  std::string row(lastColumn + 1u, ' ');
  auto put = [&row](size_t column, const std::string& text) {
    if (!text.empty()) row.replace(column, text.size(), text);
  };
  put(6, "Line " + line);
  put(16, "Col " + col);
  put(24, insert);
  put(31, indent);
  put(38, tab);
  put(42, name);
  return row;
}

struct WidthCase {
  uint8_t lastColumn;
  const char* indent;
  const char* tab;
  const char* name;
};

TEST(StatusLineTest, OptionalPartsNeedRoomInTheWindow) {
  const WidthCase cases[] = {
      {77, "Indent", "Tab", "C:NOTES.TXT"},
      {55, "Indent", "Tab", "C:NOTES.TXT"},
      {54, "Indent", "Tab", ""},
      {40, "Indent", "Tab", ""},
      {39, "Indent", "", ""},
      {36, "Indent", "", ""},
      {35, "", "", ""},
  };
  for (const WidthCase& c : cases) {
    Harness h;
    SetFileName(h, "c:\\texts\\notes.txt");
    h.SetText("one\r\ntwo\r\nthree\r\n");
    h.cb.modeFlags = MF_INSERT | MF_INDENT | MF_TAB;
    h.cb.windowRight = static_cast<uint8_t>(h.cb.windowLeft + c.lastColumn);
    h.Run("<Down><Down>^K^D");
    EXPECT_EQ(StatusRow(h), Layout(c.lastColumn, "3", "1", "Insert", c.indent, c.tab, c.name))
        << "lastColumn " << int{c.lastColumn};
    const uint8_t low = h.CurrentEngine().wa.video.attributeSet[ATTR_LOW];
    for (int column = 0; column <= c.lastColumn; ++column) {
      ASSERT_ATTRIBUTE_EQ(StatusAttr(h, column), low) << "column " << column;
    }
  }
}

TEST(StatusLineTest, ModesOffAndFileNameForms) {
  struct NameCase {
    const char* stored;
    const char* shown;
  };
  const NameCase cases[] = {
      {"c:\\a\\b\\x.txt", "C:X.TXT"},
      {"", ""},
      {"c:name", "C:NAME"},
      {"q", "Q"},
      {"c:\\work\\a-name-longer-than-any-dos-name-can-be.txt", "C:A-NAME-LONGER-THAN-ANY-DOS-NAME-C"},
  };
  for (const NameCase& c : cases) {
    Harness h;
    SetFileName(h, c.stored);
    h.SetText("");
    h.cb.modeFlags = 0;
    h.Run("^K^D");
    EXPECT_EQ(StatusRow(h), Layout(77, "1", "1", "", "", "", c.shown)) << c.stored;
    EXPECT_EQ(h.ScreenRow(2), std::string(80, ' ')) << "nothing runs onto the text";
  }
}

// An engine inside a run on which UpdateStatusLine is called directly.
class StatusInRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "line\r\n";
    h.SetText(text);
  }
  // The loaded cursor line goes back where it came from when the run ends.
  Engine Begin() {
    Engine e = h.BeginTestRun();
    lineStart = e.wa.lineStart;
    return e;
  }
  void TearDown() override {
    h.CurrentEngine().wa.lineStart = lineStart;
    h.EndTestRun();
  }

  // The WorkArea offset of the start of line `number` (1-based).
  static WorkOffset LineOffset(uint16_t number) { return kTextStart + 6 * (number - 1); }

  Harness h;
  WorkOffset lineStart{0};
};

TEST_F(StatusInRun, ShorterNumbersClearTheOldDigits) {
  Engine e = Begin();
  e.wa.leftColumn = 171;
  e.wa.cursorColumn = 77;  // LineBuffer column 248, the last the cursor takes
  e.wa.lineStart = LineOffset(600);
  UpdateStatusLine(e);
  EXPECT_EQ(StatusRow(h).substr(0, 24), "      Line 600  Col 249 ");

  e.wa.leftColumn = 0;
  e.wa.cursorColumn = 5;
  e.wa.lineStart = LineOffset(7);
  UpdateStatusLine(e);
  EXPECT_EQ(StatusRow(h).substr(0, 24), "      Line 7    Col 6   ");
}

TEST_F(StatusInRun, OnlyChangedFieldsAreRewritten) {
  Engine e = Begin();
  UpdateStatusLine(e);
  const uint64_t before = h.machine->probes.biosCellsWritten;
  UpdateStatusLine(e);
  EXPECT_EQ(h.machine->probes.biosCellsWritten, before) << "nothing changed, nothing written";

  e.wa.cursorColumn = 3;
  UpdateStatusLine(e);
  EXPECT_EQ(h.machine->probes.biosCellsWritten, before + 3) << "the column field alone";

  // A row written over by someone else is redrawn whole once invalidated.
  SetCursor(e, 0, 0);
  WriteText(e, "XXXXXXXXXXXXXXXX");
  InvalidateStatusLine(e);
  UpdateStatusLine(e);
  EXPECT_EQ(StatusRow(h).substr(0, 31), "      Line 1    Col 4   Insert ");
}

TEST_F(StatusInRun, AWaitingKeyComesFirst) {
  Engine e = Begin();
  h.host.Append("x");
  UpdateStatusLine(e);
  EXPECT_EQ(StatusRow(h), std::string(78, ' '));
  EXPECT_NE(e.wa.statusDrawn, 0xFF);
}

// The count of 599 line ends looks at the keyboard after 256 and 512 of
// them; the update itself polls twice before counting.
TEST_F(StatusInRun, TheLineCountGivesWayEvery256Lines) {
  struct Case {
    const char* script;
    const char* line;
    uint16_t lineShown;  // statusLineStart afterwards
  };
  const Case cases[] = {
      {"<idle:3>x", "      Line      Col 1   ", 0},  // a key at the second check
      {"<idle:4>x", "      Line 600  Col 1   ", uint16_t{LineOffset(600)}},  // no key until the count is done
  };
  Engine e = Begin();
  for (const Case& c : cases) {
    e.wa.statusDrawn = 0;
    e.wa.lineStart = LineOffset(600);
    h.host.Append(c.script);
    UpdateStatusLine(e);
    EXPECT_EQ(StatusRow(h).substr(0, 24), c.line) << c.script;
    EXPECT_EQ(uint16_t{e.wa.statusLineStart}, c.lineShown) << c.script;
    ReadKeyByte(e);
  }
}

// Deleting "ab" and splitting the first line at its start leave the last
// line at the same offset, one line further down: its number is counted again.
TEST(StatusLineTest, ALineEndAddedAboveTheShownLineIsCounted) {
  Harness h;
  h.SetText("ab\r\ncd\r\nxy");
  h.Run("<Ctrl-PgDn><idle:50><Ctrl-PgUp><Del><Del><Enter><Ctrl-PgDn><idle:50>^K^Q");
  ASSERT_EQ(h.Text(), "\r\n\r\ncd\r\nxy");
  EXPECT_EQ(StatusRow(h).substr(0, 24), "      Line 4    Col 3   ");
}

TEST(WriteStatusNumberTest, LeftAlignedAndPadded) {
  struct Case {
    uint16_t value;
    uint8_t width;
    const char* shown;
  };
  const Case cases[] = {{0, 3, "0  "}, {7, 5, "7    "}, {65535, 5, "65535"}, {10203, 0, "10203"}, {100, 3, "100"}};
  for (const Case& c : cases) {
    Harness h;
    Engine e = h.BeginTestRun();
    SetCursor(e, 0, 0);
    WriteStatusNumber(e, c.value, c.width);
    EXPECT_EQ(StatusRow(h).substr(0, 6), (std::string(c.shown) + "      ").substr(0, 6)) << c.value;
    h.EndTestRun();
  }
}

// ---- Prompt input -------------------------------------------------------

// A prompt "Find" on the status row answered with a key script, with the
// previous answer offered.
class Prompt : public ::testing::Test {
 protected:
  Engine Ask(const std::string& previous, std::string_view keys) {
    Engine e = h.BeginTestRun();
    PromptBuffer<30>& b = e.wa.findString;
    std::memcpy(b.chars, previous.data(), previous.size());
    b.length = static_cast<uint8_t>(previous.size());
    OpenPromptRow(e);
    h.host.Append(keys);
    return e;
  }
  static void OpenPromptRow(Engine& e) {
    OpenMessageRow(e);
    PromptText(e, "Find");
  }
  static std::string AnswerOf(Engine& e) {
    const PromptBuffer<30>& b = e.wa.findString;
    return std::string(reinterpret_cast<const char*>(b.chars), b.length);
  }
  Harness h;
};

TEST_F(Prompt, EditingAndRecall) {
  struct Case {
    const char* previous;
    const char* keys;
    const char* answer;
    const char* shown;
  };
  const Case cases[] = {
      {"hello", "<Enter>", "hello", "Find: hello"},
      {"hello", "x<Enter>", "x", "Find: x"},
      {"hello", "<Right><Enter>", "h", "Find: h"},
      {"hello", "^D^D<Enter>", "he", "Find: he"},
      {"hello", "<Backspace><Enter>", "hell", "Find: hell"},
      {"hello", "<Backspace><Right><Enter>", "hello", "Find: hello"},
      {"hello", "<Left><Left>^?<F7>^K^B<Ctrl-Right><Enter>", "hello", "Find: hello"},
      {"hello", "x<Right><Right><Enter>", "xel", "Find: xel"},
      {"hello", "xyzuvw<Right><Enter>", "xyzuvw", "Find: xyzuvw"},
      {"hello", "<Ctrl-Left>ab<Ctrl-Right><Enter>", "abllo", "Find: abllo"},
      {"hello", "xy^R<Enter>", "xyllo", "Find: xyllo"},
      {"hello", "^Ab^F<Enter>", "bello", "Find: bello"},
      {"", "<Right>^F<Enter>", "", "Find: "},
      {"", "^P^M<Enter>", "\r", "Find: ^M"},
      {"", "a^P^Ab<Backspace><Backspace><Enter>", "a", "Find: a"},
      {"hello", "^P^A<Enter>", "\x01", "Find: ^A"},
      {"", "a^P<Left>b<Enter>", "ab", "Find: ab"},
      {"", "a^Kzb^Y<Enter>", "ab", "Find: ab"},
      // Alt-Y's scan code 15h is ^U: it must not abandon the prompt.
      {"", "a^Q<Left>^K<Alt-Y>b<Enter>", "ab", "Find: ab"},
      // Any other first key, even one that does nothing, keeps the offered answer.
      {"hello", "^Kzx<Enter>", "hellox", "Find: hellox"},
      {"hello", "<Up>x<Enter>", "hellox", "Find: hellox"},
  };
  for (const Case& c : cases) {
    Engine e = Ask(c.previous, c.keys);
    ReadAnswer(e, &e.wa.findString.capacity);
    EXPECT_EQ(AnswerOf(e), c.answer) << c.keys;
    EXPECT_EQ(e.wa.findString.chars[e.wa.findString.length], 0) << c.keys;
    std::string expected = c.shown;
    expected.resize(78, ' ');
    EXPECT_EQ(StatusRow(h), expected) << c.keys;
    EXPECT_EQ(e.wa.screenOutput, 0xFF) << c.keys;
    h.EndTestRun();
  }
}

TEST_F(Prompt, QuestionLowAnswerNormal) {
  Engine e = Ask("ab", "<Enter>");
  ReadAnswer(e, &e.wa.findString.capacity);
  const uint8_t* set = e.wa.video.attributeSet;
  for (int column = 0; column < 6; ++column) EXPECT_ATTRIBUTE_EQ(StatusAttr(h, column), set[ATTR_LOW]) << column;
  EXPECT_ATTRIBUTE_EQ(StatusAttr(h, 6), set[ATTR_NORMAL]);
  EXPECT_ATTRIBUTE_EQ(StatusAttr(h, 7), set[ATTR_NORMAL]);
  h.EndTestRun();
}

TEST_F(Prompt, AFullBufferIgnoresCharacters) {
  Engine e = h.BeginTestRun();
  OpenPromptRow(e);
  h.host.Append("abcdefghijkl<Backspace>z<Enter>");
  ReadAnswer(e, &e.wa.optionString.capacity);
  const PromptBuffer<10>& b = e.wa.optionString;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.chars), b.length), "abcdefghiz");
  h.EndTestRun();
}

TEST_F(Prompt, PendingPrefixKeysAreNotShown) {
  // The pause after ^K would show it at the start of the row, over "Find".
  Engine e = Ask("", "^K<idle:50>^Xab<Enter>");
  ReadAnswer(e, &e.wa.findString.capacity);
  EXPECT_EQ(StatusRow(h).substr(0, 8), "Find: ab");
  h.EndTestRun();
}

TEST_F(Prompt, CtrlUAbandonsTheCommand) {
  Engine e = Ask("hello", "ab^Ux<Esc>");
  EXPECT_THROW(ReadAnswer(e, &e.wa.findString.capacity), AbandonCommand);
  std::string expected = "*** INTERRUPTED. Press <ESC>";
  expected.resize(78, ' ');
  EXPECT_EQ(StatusRow(h), expected);
  EXPECT_ATTRIBUTE_EQ(StatusAttr(h, 0), e.wa.video.attributeSet[ATTR_MESSAGE]);
  EXPECT_TRUE(h.host.ScriptDone());
  EXPECT_NE(e.wa.statusDrawn, 0xFF) << "the status line is redrawn afterwards";
  h.EndTestRun();
}

TEST_F(Prompt, AnExitSequenceEndsTheRun) {
  Engine e = Ask("hello", "ab^K^Q");
  try {
    ReadAnswer(e, &e.wa.findString.capacity);
    ADD_FAILURE() << "the prompt returned";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  EXPECT_EQ(e.wa.screenOutput, 0xFF);
  editor::LeaveEngine(h.api, h.cb);
  EXPECT_EQ(StatusRow(h).substr(0, 24), "      Line 1    Col 1   ");
}

}  // namespace
}  // namespace vell::engine
