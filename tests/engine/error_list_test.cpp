// Stepping through a list of error positions: the next and the previous
// error from the cursor, the no-errors ending, the message on the status row
// held until a key, a list without a procedure, positions that follow the
// edits, and a run that starts on the first error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/blocks/error_list.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using platform::ScriptEnded;
using test::Harness;
using test::Padded;

// Ten lines of 19 letters and CR LF: text offset 21k + c is column c of line k.
std::string Lines() {
  std::string text;
  for (int k = 0; k < 10; ++k) text += std::string(19, static_cast<char>('a' + k)) + "\r\n";
  return text;
}

struct Error {
  uint16_t position;
  uint16_t number;
};

// A harness whose instance has a list of errors and a procedure that gives
// "Bad number" for error 3 and "text N" for any other.
class ErrorListTest : public ::testing::Test {
 protected:
  void SetUp() override { h.SetText(Lines()); }

  void Attach(const std::vector<Error>& errors, bool withProcedure = true) {
    const uint32_t bytes = static_cast<uint32_t>(errors.size() * sizeof(ErrorRecord) + 1);
    const platform::FarPtr block = *h.machine->heap.Obtain(bytes);
    list = h.machine->memory.At(block, bytes);
    for (size_t i = 0; i < errors.size(); ++i) {
      const ErrorRecord record{kErrorRecordTag, errors[i].position, errors[i].number, kErrorContinues};
      std::memcpy(list + i * sizeof record, &record, sizeof record);
    }
    list[bytes - 1] = 0;
    h.cb.auxBlock = block;
    if (!withProcedure) return;
    text = *h.machine->heap.Obtain(32);
    h.cb.errorProc = h.machine->procedures.Register([this](uint16_t number, uint16_t) {
      asked.push_back(number);
      const std::string message = number == 3 ? "Bad number" : "text " + std::to_string(number);
      std::memcpy(h.machine->memory.At(text, 32), message.c_str(), message.size() + 1);
      return ErrorTextResult(text);
    });
  }

  uint16_t PositionOf(size_t record) const {
    uint16_t position;
    std::memcpy(&position, list + record * sizeof(ErrorRecord) + 1, 2);
    return position;
  }

  // The cursor's text offset after running `keys` and ^K^D from `from`.
  uint16_t CursorAfter(uint16_t from, const std::string& keys) {
    h.cb.cursorOffset = from;
    h.Run(keys + "^K^D");
    return h.cb.cursorOffset;
  }

  std::string StatusRow() { return h.ScreenRow(1).substr(1, 78); }

  Harness h;
  uint8_t* list = nullptr;
  platform::FarPtr text;
  std::vector<uint16_t> asked;
};

struct StepCase {
  const char* name;
  std::vector<Error> errors;
  uint16_t from;
  const char* keys;
  uint16_t cursor;
};

TEST_F(ErrorListTest, StepsToTheNearestErrorAfterOrBeforeTheCursor) {
  const StepCase cases[] = {
      {"next from 50", {{10, 1}, {50, 2}, {90, 3}}, 50, "<Alt-X>", 90},
      {"previous from 50", {{10, 1}, {50, 2}, {90, 3}}, 50, "<Alt-E>", 10},
      {"next twice from 0", {{10, 1}, {50, 2}, {90, 3}}, 0, "<Alt-X><Alt-X>", 50},
      {"next, next, previous", {{10, 1}, {50, 2}, {90, 3}}, 0, "<Alt-X><Alt-X><Alt-X><Alt-E>", 50},
      {"the command from 0 shows an error at 0", {{0, 1}, {5, 2}}, 0, "<Alt-X>", 0},
      {"and then steps on from it", {{0, 1}, {5, 2}}, 0, "<Alt-X><Alt-X>", 5},
      {"also from one it came back to", {{0, 1}, {5, 2}}, 9, "<Alt-E><Alt-E><Alt-X>", 5},
      {"but shows it again once the cursor went and came back", {{0, 1}, {5, 2}}, 0,
       "<Alt-X><Right><Left><Alt-X>", 0},
      {"one column on, the next after it", {{0, 1}, {5, 2}}, 0, "<Right><Alt-X>", 5},
      {"and comes back to it", {{0, 1}, {5, 2}}, 9, "<Alt-E><Alt-E>", 0},
      {"the first at 5 from 0", {{5, 1}, {9, 2}}, 0, "<Alt-X>", 5},
      {"previous from after the last", {{10, 1}, {50, 2}}, 100, "<Alt-E>", 50},
      {"next from after the last: none, unmoved", {{10, 1}, {50, 2}}, 100, "<Alt-X><Esc>", 100},
      {"previous from the first: none", {{10, 1}, {50, 2}}, 10, "<Alt-E><Esc>", 10},
      {"a position past the text lands on its end", {{5000, 1}}, 0, "<Alt-X>", 210},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Attach(c.errors);
    EXPECT_EQ(CursorAfter(c.from, c.keys), c.cursor);
  }
}

TEST_F(ErrorListTest, WithoutAListBothCommandsSayThereAreNone) {
  for (const char* key : {"<Alt-X>", "<Alt-E>"}) {
    SCOPED_TRACE(key);
    h.cb.cursorOffset = 30;
    EXPECT_THROW(h.Run(key), ScriptEnded);
    EXPECT_EQ(StatusRow(), Padded("*** No Errors Found. Press <ESC>", 78));
    h.SetText(Lines());
  }
  // Nor with a list whose first byte ends it.
  Attach({});
  EXPECT_EQ(CursorAfter(30, "<Alt-X><Esc>"), 30);
}

TEST_F(ErrorListTest, TheMessageStaysUntilAKeyWhichThenRunsAsUsual) {
  Attach({{10, 1}, {50, 3}});
  h.cb.cursorOffset = 20;
  EXPECT_THROW(h.Run("<Alt-X>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Error 3: Bad number", 78));
  const std::vector<uint8_t> attrs = h.ScreenAttrs(1);
  EXPECT_EQ(std::vector<uint8_t>(attrs.begin() + 1, attrs.begin() + 20), std::vector<uint8_t>(19, 0x70))
      << test::Attrs(attrs);
  EXPECT_EQ(asked, std::vector<uint16_t>{3});

  h.SetText(Lines());
  Attach({{10, 1}, {50, 3}});
  h.cb.cursorOffset = 20;
  h.Run("<Alt-X>X^K^D");
  EXPECT_EQ(h.Text().substr(48, 4), "ccXc") << "the key after the message typed at the error";
}

TEST_F(ErrorListTest, WithoutAProcedureTheNumberStandsAlone) {
  Attach({{10, 7}}, false);
  EXPECT_THROW(h.Run("<Alt-X>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Error 7", 78));
}

TEST_F(ErrorListTest, PositionsFollowTheEditsSoTheCursorFindsTheSameCharacter) {
  Attach({{0, 1}, {50, 2}});
  h.cb.cursorOffset = 0;
  // Four bytes typed at the text start, then the next error.
  h.Run("WXYZ<Alt-X>^K^D");
  EXPECT_EQ(h.cb.cursorOffset, 54);
  EXPECT_EQ(PositionOf(0), 0);
  EXPECT_EQ(PositionOf(1), 54);
  EXPECT_EQ(h.Text()[54], 'c');
}

TEST_F(ErrorListTest, ARunWithSeekErrorStartsOnTheFirstErrorAfterTheCursor) {
  Attach({{30, 1}, {70, 2}});
  h.cb.modeFlags |= MF_SEEK_ERROR;
  EXPECT_EQ(CursorAfter(0, ""), 30);
  EXPECT_EQ(CursorAfter(0, "<Alt-X>"), 70);
  EXPECT_EQ(CursorAfter(80, "<Esc>"), 80) << "no error after the cursor: the run says so first";
}

TEST_F(ErrorListTest, ARunFromTheTextStartShowsAnErrorAtPositionZero) {
  Attach({{0, 1}, {5, 2}});
  h.cb.modeFlags |= MF_SEEK_ERROR;
  EXPECT_THROW(h.Run(""), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Error 1: text 1", 78));
  EXPECT_EQ(CursorAfter(0, "<Alt-X>"), 5) << "Alt-X steps on from the error the run started on";
}

struct LineEndCase {
  const char* name;
  std::string text;
  uint16_t error;  // on this byte
  const char* keys;
  char expected;   // the byte the cursor stands on afterwards
};

// Storing the cursor line changes only its end when it had no CR or had
// trailing blanks; an error in it stays on its character. Typing before the
// error moves it along, typing after it leaves it.
TEST_F(ErrorListTest, AnErrorStaysOnItsCharacterWhenItsLineIsStored) {
  const LineEndCase cases[] = {
      {"a line ended by LF alone", "int x;\n  return y;\nend\n", 9, "<Alt-X><Esc>", 'r'},
      {"trailing blanks", "int x;\r\n  return y;   \r\nend\r\n", 10, "<Alt-X><Esc>", 'r'},
      {"typed before it", "int x;\r\n  return y;\r\n", 17, "<Home>ab<Alt-X>", 'y'},
      {"typed after it", "int x;\r\n  return y;\r\n", 10, "<End>ab<Alt-E>", 'r'},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    h.SetText(c.text);
    Attach({{c.error, 1}});
    h.cb.modeFlags |= MF_SEEK_ERROR;
    h.cb.cursorOffset = 0;
    h.Run(std::string(c.keys) + "^K^D");
    h.cb.modeFlags &= static_cast<uint16_t>(~MF_SEEK_ERROR);
    EXPECT_EQ(h.Text()[h.cb.cursorOffset], c.expected) << h.Text();
    EXPECT_EQ(PositionOf(0), h.cb.cursorOffset);
  }
}

}  // namespace
}  // namespace vell::engine
