// A compiler's report as the error list: the lines that are messages, the
// names that are the edited file, lines and columns as text offsets, the
// records in order of position with their numbers, and the texts the
// errorProc gives, cut to the status row.
#include "editor/editor_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_files.h"
#include "engine/blocks/error_list.h"
#include "support/harness.h"

namespace vell::editor {
namespace {

using platform::ScriptEnded;
using test::Harness;

TEST(CompilerMessagesTest, TakesTheLinesInTheGnuFormatAndNoOthers) {
  const std::string report =
      "x.c: In function 'main':\n"
      "x.c:12:5: error: expected ';' before '}' token\n"
      "   12 |   return 0\n"
      "      |           ^\n"
      "dir/y.h:7: warning: line only\r\n"
      "In file included from x.c:1:\n"
      "a:b.c:3:1:message without a blank\n"
      "x.c:4:: odd\n"
      "make: *** [all] Error 1\n";
  const std::vector<CompilerMessage> messages = ParseCompilerMessages(report);
  ASSERT_EQ(messages.size(), 5u);
  const CompilerMessage expected[] = {
      {"x.c", 12, 5, "error: expected ';' before '}' token"},
      {"dir/y.h", 7, 0, "warning: line only"},
      {"In file included from x.c", 1, 0, ""},
      {"a:b.c", 3, 1, "message without a blank"},
      {"x.c", 4, 0, ": odd"},
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].file, expected[i].file);
    EXPECT_EQ(messages[i].line, expected[i].line);
    EXPECT_EQ(messages[i].column, expected[i].column);
    EXPECT_EQ(messages[i].text, expected[i].text);
  }
}

TEST(CompilerMessagesTest, LinesAndColumnsBecomeTextOffsets) {
  // Line 2 holds a TAB (columns 1 to 8) and a two-byte UTF-8 character.
  const std::string text = "ab\r\n\tx\xC3\xA9y\r\nlast";
  struct Case {
    uint32_t line, column;
    uint16_t offset;
  };
  const Case cases[] = {
      {1, 1, 0},  {1, 2, 1},  {1, 0, 0},   {1, 3, 2},   {1, 40, 2},  // past the end: the CR
      {2, 1, 4},  {2, 5, 4},  {2, 9, 5},   {2, 10, 6},  {2, 11, 8},  // after the TAB; é is one column
      {3, 4, 14}, {3, 9, 15}, {4, 1, 15},  {99, 3, 15},              // past the text: its end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOffsetOf(text, c.line, c.column), c.offset) << c.line << ":" << c.column;
  }
  // A UTF-8 file held in the PC set: é and ü are one byte each, and each is
  // a column, also where it looks like a UTF-8 continuation byte.
  const std::string held = "\x82\x81x\r\n";
  EXPECT_EQ(TextOffsetOf(held, 1, 3, true), 2);
  EXPECT_EQ(TextOffsetOf(held, 1, 3), 3) << "as UTF-8 bytes";
}

TEST(CompilerMessagesTest, TextsAreMadeShowable) {
  EXPECT_EQ(ShowableText("expected \xE2\x80\x98;\xE2\x80\x99 and \xE2\x80\x9Cx\xE2\x80\x9D"), "expected ';' and \"x\"");
  EXPECT_EQ(ShowableText("caf\xC3\xA9\tend\x7F"), "caf? end ");
  EXPECT_EQ(ShowableText("cut \xE2\x80"), "cut ??");
}

class ReportErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.WriteFile("work/prog.c", kText);
    ASSERT_EQ(EditorLoadFile(h.api, h.cb, "prog.c"), kLoadOk);
    EditorReset(h.api, h.cb);
  }

  std::vector<engine::ErrorRecord> Records() {
    std::vector<engine::ErrorRecord> records;
    for (uint32_t at = platform::Linear(h.cb.auxBlock);; at += sizeof(engine::ErrorRecord)) {
      engine::ErrorRecord record;
      std::memcpy(&record, h.machine->memory.At(at, sizeof record), sizeof record);
      if (record.tag != engine::kErrorRecordTag) break;
      EXPECT_EQ(record.continuation, engine::kErrorContinues);
      records.push_back(record);
    }
    return records;
  }

  std::string TextOf(uint16_t number) {
    const uint32_t result = h.machine->procedures.Call(h.cb.errorProc, number);
    return reinterpret_cast<const char*>(h.machine->memory.At(engine::ErrorTextAddress(result), 1));
  }

  // Lines 1 to 3 start at 0, 8 and 21; the text is 26 bytes.
  static constexpr const char* kText = "int a;\r\n\tint b = c;\r\nend\r\n";
  Harness h;
};

TEST_F(ReportErrorsTest, TheFilesErrorsBecomeRecordsInOrderOfPositionNumberedInTheReportsOrder) {
  const std::string report =
      "prog.c:2:17: error: 'c' undeclared\n"
      "other.c:1:1: error: another file\n"
      "prog.c:1: warning: line only\n"
      "   2 |   int b = c;\n"
      "./prog.c:3:99: note: past the line's end\n"
      "/work/prog.c:9:1: error: past the text\n"
      "../work/prog.c:2:9: error: first here\n"
      "prog.c:2:9: error: second here\n";
  EXPECT_EQ(EditorSetErrors(h.api, h.cb, ParseCompilerMessages(report)), 6u);
  const std::vector<engine::ErrorRecord> records = Records();
  struct Expected {
    uint16_t position, number;
  };
  const Expected expected[] = {{0, 2}, {9, 5}, {17, 1}, {24, 3}, {26, 4}};
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    // Packed fields are read by value.
    EXPECT_EQ(uint16_t{records[i].position}, expected[i].position) << i;
    EXPECT_EQ(uint16_t{records[i].number}, expected[i].number) << i;
  }
  h.Run("^K^D");  // the texts are cut to the window of a run
  EXPECT_EQ(TextOf(1), "error: 'c' undeclared");
  EXPECT_EQ(TextOf(5), "error: first here; error: second here") << "errors at one place share a record";
}

TEST_F(ReportErrorsTest, WithNoErrorForTheFileTheListStaysEmpty) {
  const engine::ControlBlock before = h.cb;
  EXPECT_EQ(EditorSetErrors(h.api, h.cb, ParseCompilerMessages("other.c:1:1: error: x\nnothing\n")), 0u);
  EXPECT_EQ(h.cb.auxBlock, before.auxBlock);
  EXPECT_TRUE(h.cb.errorProc.IsNull());
}

TEST_F(ReportErrorsTest, AMessageIsCutToWhatTheStatusRowShows) {
  const std::string text(100, 'm');
  EditorSetErrors(h.api, h.cb, ParseCompilerMessages("prog.c:2:2: " + text + "\n"));
  h.cb.modeFlags |= engine::MF_SEEK_ERROR;
  EXPECT_THROW(h.Run(""), ScriptEnded);
  // "Error 1: " and the text fill the window's 78 columns but the last.
  EXPECT_EQ(h.ScreenRow(1).substr(1, 78), "Error 1: " + std::string(68, 'm') + " ");
}

// A compiler reads files whose lines end in LF alone; storing such a line
// adds its CR. An error at or past the end of such a line must stay where
// the cursor can stand, or the next Alt-X would find it again and again.
TEST(LfOnlyReportErrorsTest, ErrorsAtTheEndsOfLfOnlyLinesAreSteppedThroughInTurn) {
  const struct {
    const char* keys;
    const char* status;
  } steps[] = {
      {"<Alt-X>", "Error 1: e1"}, {"<Alt-X>", "Error 2: e2"}, {"<Alt-X>", "Error 3: e3"},
      {"<Alt-X>", "Error 4: e4"}, {"<Alt-E>", "Error 3: e3"}, {"<Alt-E>", "Error 2: e2"},
      {"<Alt-E>", "Error 1: e1"},
  };
  std::string keys;
  for (const auto& step : steps) {
    keys += step.keys;
    SCOPED_TRACE(keys);
    Harness h;
    // Line 2 ends at 14, line 3 (blanks only) at 18, line 4 is empty (19).
    h.WriteFile("work/prog.c", "int a;\n  int b\n   \n\nend\n");
    ASSERT_EQ(EditorLoadFile(h.api, h.cb, "prog.c"), kLoadOk);
    EditorReset(h.api, h.cb);
    ASSERT_EQ(EditorSetErrors(h.api, h.cb,
                              ParseCompilerMessages("prog.c:2:8: e1\nprog.c:3:9: e2\nprog.c:4:5: e3\nprog.c:5:2: e4\n")),
              4u);
    EXPECT_THROW(h.Run(keys), ScriptEnded);
    std::string expected = step.status;
    expected.resize(78, ' ');
    EXPECT_EQ(h.ScreenRow(1).substr(1, 78), expected);
  }
}

}  // namespace
}  // namespace vell::editor
