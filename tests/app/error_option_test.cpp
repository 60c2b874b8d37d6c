// The -e option of the whole program: the file opened at the first error the
// report gives for it, Alt-X and Alt-E through the others with their texts,
// only the first run starting on an error, and the command lines and
// reports that end the program before anything is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/harness.h"

namespace vell::app {
namespace {

using platform::ScriptEnded;
using test::Harness;
using test::Padded;

// The window's status row (screen row 2, columns 2 to 79) and the cursor's
// place in the window's text (row 1 is the first text row, column 1 the first).
std::string StatusRow(Harness& h) { return h.AppRow(1).substr(1, 78); }
std::pair<int, int> Cursor(Harness& h) {
  uint8_t row = 0, column = 0;
  h.AppMachine().video.GetCursor(row, column);
  return {row - 1, column};
}

class ErrorOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.WriteFile("work/x.c", "int main() {\r\n  int a = foo;\r\n  return bar;\r\n}\r\n");
    h.WriteFile("work/x.err",
                "x.c: In function 'int main()':\n"
                "x.c:2:11: error: 'foo' was not declared in this scope\n"
                "    2 |   int a = foo;\n"
                "x.c:3:10: error: 'bar' was not declared in this scope\n");
  }
  Harness h;
};

TEST_F(ErrorOptionTest, OpensAtTheFirstErrorAndStepsThroughTheOthers) {
  struct Step {
    const char* keys;
    const char* status;
    std::pair<int, int> cursor;
  };
  const Step steps[] = {
      {"", "Error 1: error: 'foo' was not declared in this scope", {2, 11}},
      {"<Alt-X>", "Error 2: error: 'bar' was not declared in this scope", {3, 10}},
      {"<Alt-X>", "*** No Errors Found. Press <ESC>", {3, 10}},
      {"<Esc><Alt-E>", "Error 1: error: 'foo' was not declared in this scope", {2, 11}},
  };
  std::string keys;
  for (const Step& step : steps) {
    keys += step.keys;
    SCOPED_TRACE(keys);
    EXPECT_THROW(h.RunApp({"-e", "x.err", "x.c"}, keys), ScriptEnded);
    EXPECT_EQ(StatusRow(h), Padded(step.status, 78));
    if (std::string(step.status).starts_with("***")) continue;  // the cursor waits after the message
    EXPECT_EQ(Cursor(h), step.cursor);
  }
}

TEST_F(ErrorOptionTest, EveryFormOfTheOptionNamesTheReport) {
  for (const std::vector<std::string>& line : {std::vector<std::string>{"--errors", "x.err", "x.c"},
                                               std::vector<std::string>{"--errors=x.err", "x.c"},
                                               std::vector<std::string>{"-e", "x.err", "--", "x.c"},
                                               std::vector<std::string>{"x.c", "-e", "x.err"},
                                               std::vector<std::string>{"x.c", "y.c", "--errors=x.err"}}) {
    SCOPED_TRACE(line[0]);
    EXPECT_THROW(h.RunApp(line, ""), ScriptEnded);
    EXPECT_EQ(StatusRow(h).substr(0, 8), "Error 1:");
  }
}

TEST_F(ErrorOptionTest, OnlyTheFirstRunStartsOnAnError) {
  // After the move/resize mode the next run continues where the cursor was.
  EXPECT_THROW(h.RunApp({"-e", "x.err", "x.c"}, "<Alt-X><Up><F10><Enter>"), ScriptEnded);
  EXPECT_EQ(StatusRow(h).substr(0, 12), "      Line 2");
  EXPECT_EQ(Cursor(h), std::make_pair(2, 10));
}

TEST_F(ErrorOptionTest, AReportWithNoErrorForTheFileSaysSoAtTheStart) {
  h.WriteFile("work/other.err", "y.c:1:1: error: not this file\n");
  EXPECT_THROW(h.RunApp({"-e", "other.err", "x.c"}, ""), ScriptEnded);
  EXPECT_EQ(StatusRow(h), Padded("*** No Errors Found. Press <ESC>", 78));
  EXPECT_EQ(h.RunApp({"-e", "other.err", "x.c"}, "<Esc>^K^D"), 0);
}

// +LINE and +LINE,COLUMN, before or after FILE, start the first run there
// (columns as compilers count them, a TAB to the next stop of 8); a line
// past the text is its last, a column past a line its end; + and +0 are
// line 1. With -e too the run starts there, and Alt-X steps on from there.
TEST_F(ErrorOptionTest, PlusLineStartsOnThatLineAndColumn) {
  h.WriteFile("work/tab.c", "a\tb\r\n");
  const struct {
    std::vector<std::string> line;
    const char* keys;
    std::pair<int, int> cursor;
    const char* status;  // the start of the status row
  } cases[] = {
      {{"+2", "x.c"}, "", {2, 1}, "      Line 2    Col 1 "},
      {{"x.c", "+3,5"}, "", {3, 5}, "      Line 3    Col 5 "},
      {{"+2,99", "x.c"}, "", {2, 15}, "      Line 2    Col 15 "},
      {{"+99", "x.c"}, "", {5, 1}, "      Line 5    Col 1 "},
      {{"+", "x.c"}, "", {1, 1}, "      Line 1    Col 1 "},
      {{"+0", "x.c"}, "", {1, 1}, "      Line 1    Col 1 "},
      {{"+1,9", "tab.c"}, "", {1, 9}, "      Line 1    Col 9 "},
      {{"-e", "x.err", "+3", "x.c"}, "", {3, 1}, "      Line 3    Col 1 "},
      {{"-e", "x.err", "+3", "x.c"}, "<Alt-X>", {3, 10}, "Error 2: error: 'bar'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line) + c.keys);
    EXPECT_THROW(h.RunApp(c.line, c.keys), ScriptEnded);
    EXPECT_EQ(Cursor(h), c.cursor);
    EXPECT_EQ(StatusRow(h).substr(0, std::string(c.status).size()), c.status);
  }
  // After "--" it is a file name, and no legal one.
  EXPECT_EQ(h.RunApp({"--", "+2"}, ""), 1);
}

// Before the terminal is touched: the help, the version, and an argument
// that looks like an option of vell but is none.
TEST(MainRequestTest, HelpVersionAndUnknownOptions) {
  const struct {
    std::vector<std::string> arguments;
    MainRequest request;
    const char* unknown;
  } cases[] = {
      {{"x.c"}, MainRequest::Edit, ""},
      {{"-e", "-odd.err", "x.c", "+3"}, MainRequest::Edit, ""},
      {{"--errors=x.err", "x.c"}, MainRequest::Edit, ""},
      {{"--", "-name"}, MainRequest::Edit, ""},
      {{"x.c", "--help"}, MainRequest::Help, ""},
      {{"-h"}, MainRequest::Help, ""},
      {{"--version"}, MainRequest::Version, ""},
      {{"--bogus"}, MainRequest::UnknownOption, "--bogus"},
      {{"x.c", "-V"}, MainRequest::UnknownOption, "-V"},
      {{"-"}, MainRequest::UnknownOption, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::string unknown;
    EXPECT_EQ(ReadMainRequest(c.arguments, unknown), c.request);
    EXPECT_EQ(unknown, c.unknown);
  }
  EXPECT_EQ(Visible("a\x1b]0;x\x07" "b"), "a\\e]0;x\\x07b");
}

// A FILE that does not exist yet starts empty ("New File"), and its errors
// land on the end of the empty text, as errors past a text's end do; a
// report with none for it says so, as for an existing file.
TEST_F(ErrorOptionTest, ANewFileStartsOnItsFirstErrorToo) {
  h.WriteFile("work/new.err", "new.c:3:5: error: x\nnew.c:7: error: y\n");
  h.WriteFile("work/other.err", "y.c:1:1: error: not this file\n");
  const struct {
    const char* report;
    std::string status;
  } cases[] = {
      {"new.err", "Error 1: error: x; error: y"},  // both on the text's end
      {"other.err", "*** No Errors Found. Press <ESC>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_THROW(h.RunApp({"-e", c.report, "new.c"}, ""), ScriptEnded);
    EXPECT_EQ(StatusRow(h), Padded(c.status, 78));
    EXPECT_FALSE(h.Exists("work/new.c"));
  }
}

TEST_F(ErrorOptionTest, AnUnusableCommandLineOrReportEndsBeforeAnythingIsDrawn) {
  struct Case {
    std::vector<std::string> line;
    const char* message;
  };
  const Case cases[] = {
      {{"-e", "none.err", "x.c"}, "Unable to read error file none.err"},
      {{"-e", "sub", "x.c"}, "Unable to read error file sub"},  // a directory
      {{"-e"}, "The option -e needs the name of an error file"},
      {{"--errors"}, "The option --errors needs the name of an error file"},
      // After FILE too, where the other arguments are passed over.
      {{"x.c", "-e"}, "The option -e needs the name of an error file"},
      {{"x.c", "y.c", "--errors"}, "The option --errors needs the name of an error file"},
      {{"x.c", "-e", "none.err"}, "Unable to read error file none.err"},
      {{"x.c", "--", "-e"}, nullptr},  // after "--" no option: -e is passed over
      {{"--", "-e", "x.c"}, nullptr},  // a file named -e
  };
  std::filesystem::create_directory(h.HostPath("work/sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    if (c.message == nullptr) {
      EXPECT_EQ(h.RunApp(c.line, "^K^Q"), 0);
      continue;
    }
    EXPECT_EQ(h.RunApp(c.line, ""), 1);
    // Written on the bottom row and ended with a line end, as the other
    // start-up failures are: the screen moves up one row.
    for (int row = 0; row < 25; ++row) {
      EXPECT_EQ(h.AppRow(row), row == 23 ? Padded(c.message, 80) : std::string(80, ' ')) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace vell::app
