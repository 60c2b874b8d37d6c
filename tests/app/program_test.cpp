// The whole program on the scripted host: getting the name, the new-file
// notice, the failure messages and exit codes, the save dialogue, and a
// failed save that keeps the text and the file on disk.
#include "app/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <optional>
#include <string>

#include "app/application.h"
#include "support/harness.h"

namespace vell::app {
namespace {

using platform::ScriptEnded;
using test::Harness;
using test::Padded;

const std::string kBlankRow(80, ' ');

mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The hint line: row 25, 80 characters, all in the message attribute.
void ExpectHintLine(Harness& h, const std::string& text) {
  EXPECT_EQ(h.AppRow(24), Padded(text));
  EXPECT_EQ(h.AppAttrs(24), std::vector<uint8_t>(80, 0x70)) << test::Attrs(h.AppAttrs(24));
}

TEST(ProgramTest, AnEmptyAnswerToTheNamePromptEndsWithExitCodeZero) {
  Harness h;
  EXPECT_EQ(h.RunApp({}, "<Enter>"), 0);
  EXPECT_EQ(h.AppRow(0), Padded("Enter file name to edit: "));
  for (int row = 1; row < 25; ++row) EXPECT_EQ(h.AppRow(row), kBlankRow) << "row " << row;
}

TEST(ProgramTest, AnEmptyFirstArgumentEndsAtOnceWithExitCodeZero) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{""}, {"", "other.txt"}}) {
    Harness h;
    // No key is given: a program that asked for one would throw ScriptEnded.
    EXPECT_EQ(h.RunApp(arguments, ""), 0) << arguments.size() << " argument(s)";
    for (int row = 0; row < 25; ++row) EXPECT_EQ(h.AppRow(row), kBlankRow) << "row " << row;
    EXPECT_TRUE(std::filesystem::is_empty(h.HostPath("work"))) << "no file is made";
  }
}

TEST(ProgramTest, ATypedNameIsEditedAndSaved) {
  Harness h;
  h.WriteFile("work/typed.txt", "typed\r\n");
  EXPECT_EQ(h.RunApp({}, "typed<Enter>^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/typed.txt"), "typed\r\n\x1A");
}

TEST(ProgramTest, ANewFileIsAnnouncedLeavesNothingBehindAndSavingCreatesIt) {
  Harness h;
  // The script ends while the editor waits for the first key.
  EXPECT_THROW(h.RunApp({"new", "other"}, ""), ScriptEnded);
  ASSERT_EQ(h.AppDelays().size(), 1u);
  EXPECT_EQ(h.AppDelays()[0].milliseconds, 2000u);
  EXPECT_EQ(h.AppDelays()[0].cursorRow, Padded("New File"));
  EXPECT_FALSE(h.Exists("work/new.txt"));

  EXPECT_EQ(h.RunApp({"new", "other"}, "^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/new.txt"), "\x1A");
  EXPECT_FALSE(h.Exists("work/other.txt"));
  for (int row = 0; row < 25; ++row) EXPECT_EQ(h.AppRow(row), kBlankRow) << "row " << row;
}

TEST(ProgramTest, SavingAnUnchangedTextStillWritesTheFile) {
  Harness h;
  h.WriteFile("work/same.txt", "abc\r\n");
  EXPECT_EQ(h.RunApp({"same.txt"}, "^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/same.txt"), "abc\r\n\x1A");
}

TEST(ProgramTest, AbandoningAChangedTextAsksAndIgnoresOtherKeys) {
  Harness h;
  h.WriteFile("work/ask.txt", "abc\r\n");
  EXPECT_THROW(h.RunApp({"ask"}, "x^K^Qa1<F10><Esc>"), ScriptEnded);
  ExpectHintLine(h, "File modified. Save it? (Y/N) ");
  // The cursor waits after the question.
  uint8_t row = 0, column = 0;
  h.AppMachine().video.GetCursor(row, column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 30);

  EXPECT_EQ(h.RunApp({"ask"}, "x^K^Qa<F10>n"), 0);
  EXPECT_EQ(h.ReadFile("work/ask.txt"), "abc\r\n");
  EXPECT_EQ(h.RunApp({"ask"}, "x^K^Qy"), 0);
  EXPECT_EQ(h.ReadFile("work/ask.txt"), "xabc\r\n\x1A");
}

// Both keys enter the move/resize mode, which Enter leaves; editing goes on
// with the cursor where it was.
TEST(ProgramTest, F10AndCtrlKCtrlSEnterTheMoveResizeMode) {
  Harness h;
  h.WriteFile("work/move.txt", "abc\r\n");
  EXPECT_EQ(h.RunApp({"move"}, "x<F10><Enter>y^K^S<Enter>z^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/move.txt"), "xyzabc\r\n\x1A");
}

TEST(ProgramTest, AbandoningAnUnchangedTextLeavesWithoutAsking) {
  Harness h;
  h.WriteFile("work/keep.txt", "abc\r\n");
  EXPECT_EQ(h.RunApp({"keep"}, "^Kq"), 0);
  EXPECT_EQ(h.ReadFile("work/keep.txt"), "abc\r\n");
}

struct LoadFailure {
  const char* name;
  const char* message;
};

TEST(ProgramTest, LoadFailuresAreReportedOnTheHintLineWithExitCodeOne) {
  Harness h;
  h.WriteFile("work/huge.txt", std::string(64253, 'h'));
  // A pipe opens but has no size to read.
  ASSERT_EQ(::mkfifo(h.HostPath("work/pipe.txt").c_str(), 0644), 0);
  const LoadFailure cases[] = {
      {"nodir\\x", "Illegal file name C:\\WORK\\NODIR\\X.TXT"},
      {"huge", "Insufficient text buffer size"},
      {"pipe", "Unknown read error"},
  };
  for (const LoadFailure& c : cases) {
    EXPECT_EQ(h.RunApp({c.name}, ""), 1) << c.name;
    ExpectHintLine(h, c.message);
  }
}

// An existing file that cannot be opened for reading and writing is no new
// file: it is reported and left exactly as it was.
// A read-only file opens for viewing, told as a new file is; ^K^D says it
// cannot save, and the editor goes on: the text can still be written
// elsewhere, or left.
TEST(ProgramTest, AReadOnlyFileOpensForViewingAndIsLeftAlone) {
  Harness h;
  h.WriteFile("work/ro.txt", "precious\r\n");
  ::chmod(h.HostPath("work/ro.txt").c_str(), 0444);
  EXPECT_THROW(h.RunApp({"ro.txt"}, ""), ScriptEnded);
  EXPECT_EQ(h.AppDelays().at(0).milliseconds, 2000u);
  EXPECT_EQ(h.AppDelays().at(0).cursorRow.substr(0, 14), "Read-only file");
  EXPECT_EQ(h.AppRow(2).substr(1, 8), "precious");
  EXPECT_THROW(h.RunApp({"ro.txt"}, "x^K^D"), ScriptEnded);
  ExpectHintLine(h, "Read-only file, not saved: C:\\WORK\\RO.TXT");
  // (Leaving after the failed save ends with exit code 1.)
  EXPECT_EQ(h.RunApp({"ro.txt"}, "x^K^D<Esc><Home>^K^B<Right>^K^K^K^Wcopy<Enter>^K^QN"), 1);
  EXPECT_EQ(h.ReadFile("work/copy.txt"), "x\x1A");
  EXPECT_EQ(h.ReadFile("work/ro.txt"), "precious\r\n");
  EXPECT_EQ(Mode(h.HostPath("work/ro.txt")), 0444u);
}

TEST(ProgramTest, ANameTooLongForTheFileNameBufferIsRefusedWhole) {
  Harness h;
  const std::string name(66, 'a');  // Z:\ + 66 + .TXT = 73 characters, even on a drive of its own
  EXPECT_EQ(h.RunApp({name}, ""), 1);
  // The name loses its middle, so that both its ends show.
  ExpectHintLine(h, "File name too long: C:\\WORK\\" + std::string(20, 'A') + "..." + std::string(25, 'A') + ".TXT");
  EXPECT_TRUE(std::filesystem::is_empty(h.HostPath("work")));
}

// A message about a path longer than the row keeps what it says in sight:
// the path loses its middle, not the message its end.
TEST(ProgramTest, AMessageAboutALongPathKeepsItsEnd) {
  Harness h;
  const std::string directory = "work/" + std::string(40, 'd');
  std::filesystem::create_directories(h.HostPath(directory));
  h.WriteFile(directory + "/notes.txt", "text\r\n");
  ::chmod(h.HostPath(directory + "/notes.txt").c_str(), 0444);
  EXPECT_THROW(h.RunApp({std::string(40, 'd') + "/notes.txt"}, "x^K^D"), ScriptEnded);
  const std::string row = h.AppRow(24);
  EXPECT_EQ(row.substr(0, 30), "Read-only file, not saved: C:\\") << row;
  EXPECT_NE(row.find("DDD...DDD"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.find_last_not_of(' ') - 12, 13), "DDD\\NOTES.TXT") << row;
}

TEST(ProgramTest, TooLittleHeapIsReportedAtTheBottomRow) {
  Harness h;
  h.WriteFile("work/h.txt", "x");
  const int code = h.RunApp({"h"}, "", [](platform::Machine& m) { m.heap.SetFreeBytes(1000); });
  EXPECT_EQ(code, 1);
  // The line end after the message scrolls the screen up one row.
  EXPECT_EQ(h.AppRow(23), Padded("Insufficient heap space for text buffer"));
}

TEST(ProgramTest, AFailedSaveShowsWhyKeepsEditingAndEndsWithExitCodeOne) {
  Harness h;
  std::string old;
  for (int line = 0; line < 100; ++line) old += std::string(48, 'o') + "\r\n";
  h.WriteFile("work/big.txt", old);
  {
    test::SmallFileLimit limit;
    EXPECT_THROW(h.RunApp({"big"}, "^K^D"), ScriptEnded);
  }
  ExpectHintLine(h, "Error while writing output to C:\\WORK\\BIG.TXT");
  EXPECT_EQ(h.ReadFile("work/big.txt"), old);

  int code;
  {
    test::SmallFileLimit limit;
    code = h.RunApp({"big"}, "x^K^D<Esc>^K^Qn");
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(h.ReadFile("work/big.txt"), old);

  // A later save that works ends the program as usual.
  std::string deleteLines;
  for (int line = 0; line < 98; ++line) deleteLines += "^Y";
  {
    test::SmallFileLimit limit;
    code = h.RunApp({"big"}, "^K^D<Esc>" + deleteLines + "^K^D");
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(h.ReadFile("work/big.txt"), old.substr(0, 100) + "\x1A");
}

// Each failure's message stands on the hint line while the program waits
// for a key (the script ends there).
TEST(ReportSaveErrorTest, ShowsEachResultsMessageAndWaitsForAKey) {
  const std::pair<uint16_t, const char*> cases[] = {
      {1, "Unable to create output file C:\\F.TXT"},
      {2, "Error while writing output to C:\\F.TXT"},
      {3, "Unable to close output file C:\\F.TXT"},
      {7, "Unknown write error"},
  };
  for (const auto& [code, message] : cases) {
    Harness h;
    EXPECT_THROW(ReportSaveError(*h.app, code, "C:\\F.TXT"), ScriptEnded);
    EXPECT_EQ(h.ScreenRow(24), Padded(message)) << code;
    uint8_t row = 0, column = 0;
    h.machine->video.GetCursor(row, column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(h.app->saveFailed);
  }
  Harness h;
  EXPECT_TRUE(ReportSaveError(*h.app, 0, "C:\\F.TXT"));
}

// A host that hands out Alt-F7 (00h 6Eh) and Shift-F6 (00h 59h) before its
// script: extended keys whose scan codes read as 'n' and 'Y'.
class ExtendedKeysFirst : public platform::ScriptedHost {
 public:
  explicit ExtendedKeysFirst(std::string_view script) : ScriptedHost(script) {}
  std::optional<uint16_t> PollKey(const platform::ScreenView& screen) override {
    if (!words_.empty()) return words_.front();
    return ScriptedHost::PollKey(screen);
  }
  void TakeKey() override {
    if (words_.empty()) return ScriptedHost::TakeKey();
    words_.pop_front();
  }

 private:
  std::deque<uint16_t> words_{0x6E00, 0x5900};
};

// A function key never answers the question, so it cannot drop the changes.
TEST(AskYesNoTest, IgnoresExtendedKeysWhole) {
  Harness h;
  ExtendedKeysFirst host("y");
  platform::Machine machine(host, {}, h.DriveConfig());
  Application app(machine);
  ASSERT_EQ(InitInstance(app), editor::kInitReady);
  EXPECT_TRUE(AskYesNo(app, "File modified. Save it? (Y/N) "));
  EXPECT_TRUE(host.ScriptDone());
}

TEST(WriteHintLineTest, WritesExactly80CharactersInTheMessageAttribute) {
  Harness h;
  const std::string eighty(80, '8');
  WriteHintLine(*h.app, eighty);
  EXPECT_EQ(h.ScreenRow(24), eighty);
  WriteHintLine(*h.app, std::string(80, 'a') + std::string(20, 'b'));
  EXPECT_EQ(h.ScreenRow(24), std::string(80, 'a'));
  WriteHintLine(*h.app, "short");
  EXPECT_EQ(h.ScreenRow(24), Padded("short"));
  EXPECT_EQ(h.ScreenAttrs(24), std::vector<uint8_t>(80, 0x70));
}

}  // namespace
}  // namespace vell::app
