// Whole-program scenarios a user meets: what reaches the disk after
// opening, editing and leaving (every byte value, odd line ends, a ^Z deep
// in the file, a full text buffer, a large file), several edit runs with the
// move/resize mode between them, new files under qualified names, and the
// frame, title and hint line around every kind of run.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/harness.h"

namespace vell::app {
namespace {

using platform::ScriptEnded;
using test::Harness;

const std::string kHint = " ^K^D saves file, ^K^Q abandons, <F10> resizes window";
const std::string kTitle = " Vell File Viewer/Editor ";
constexpr char kCtrlZ = '\x1A';

std::string Repeat(std::string_view keys, int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += keys;
  return script;
}

// `count` lines of `width` characters, each ended by CR LF; line i is made of
// the letter 'a' + i % 26 followed by its number.
std::string Lines(int count, int width) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i);
    line.resize(static_cast<size_t>(width), '.');
    text += line + "\r\n";
  }
  return text;
}

// Every byte value from 01h to FFh but CR, LF and ^Z, in lines of 21 bytes
// ended by CR LF; no line ends in a blank.
std::string EveryByteInLines() {
  std::string bytes;
  for (int b = 1; b <= 0xFF; ++b) {
    if (b != '\r' && b != '\n' && b != kCtrlZ) bytes += static_cast<char>(b);
  }
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 21) text += bytes.substr(at, 21) + "\r\n";
  return text;
}

// A literal that may hold NUL bytes.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

struct Window {
  int left, top, right, bottom;  // 0-based, as the control block holds them
};

// The frame one cell outside the window, the title on its bottom edge and the
// hint text on row 25, as the screen of the last program shows them.
void ExpectFrameTitleAndHint(const Harness& h, Window w, const std::string& where) {
  const size_t left = static_cast<size_t>(w.left - 1), width = static_cast<size_t>(w.right - w.left + 3);
  const std::string line(width - 2, '\xC4');
  EXPECT_EQ(h.AppRow(w.top - 1).substr(left, width), "\xDA" + line + "\xBF") << where;
  for (int row = w.top; row <= w.bottom; ++row) {
    EXPECT_EQ(h.AppRow(row)[left], '\xB3') << where << ", row " << row;
    EXPECT_EQ(h.AppRow(row)[left + width - 1], '\xB3') << where << ", row " << row;
  }
  std::string bottom = "\xC0" + line + "\xD9";
  bottom.replace(static_cast<size_t>((w.left + w.right - 23) / 2 + 1) - left, kTitle.size(), kTitle);
  EXPECT_EQ(h.AppRow(w.bottom + 1).substr(left, width), bottom) << where;
  EXPECT_EQ(h.AppRow(24).substr(0, 64), kHint + std::string(64 - kHint.size(), ' ')) << where;
  EXPECT_EQ(h.AppAttrs(24), std::vector<uint8_t>(80, 0x70)) << where << ": " << test::Attrs(h.AppAttrs(24));
}

void ExpectClearedScreen(const Harness& h, const std::string& where) {
  for (int row = 0; row < 25; ++row) EXPECT_EQ(h.AppRow(row), std::string(80, ' ')) << where << ", row " << row;
}

constexpr Window kStartWindow{1, 1, 78, 22};

// ---------------------------------------------------------------------------
// What reaches the disk.

struct DiskCase {
  const char* name;
  std::string file;
  std::string script;  // ends the program
  std::string saved;   // the file afterwards
};

// Opening and saving changes only what the line store drops from the lines
// the cursor visited: trailing blanks and NUL bytes. Every other byte, and
// every line the cursor never entered, reaches the disk as it was read, and
// one ^Z follows the text.
TEST(ScenarioTest, WhatASaveWritesBack) {
  const std::string everyByte = EveryByteInLines();
  const std::string deep = "a" + std::string(1, kCtrlZ) + "b\r\n" + Lines(20, 30);
  const DiskCase cases[] = {
      {"every byte, untouched", everyByte, "^K^D", everyByte + kCtrlZ},
      {"every byte, every line visited", everyByte, Repeat("<Down>", 13) + "^K^D", everyByte + kCtrlZ},
      {"every byte, end of text and back", everyByte, "^Q^C^Q^R^K^D", everyByte + kCtrlZ},
      {"^Z more than 512 bytes before the end", deep, "^Q^C^K^D", deep + kCtrlZ},
      {"^Z within the last 512 bytes ends the text", "keep\r\n\x1A" "dropped\r\n", "^K^D", "keep\r\n\x1A"},
      {"CR-only line ends", "one\rtwo\rthree\r", "^K^D", "one\rtwo\rthree\r\x1A"},
      {"CR-only line ends, end of text", "one\rtwo\rthree\r", "^Q^C^K^D", "one\rtwo\rthree\r\x1A"},
      // A file with some lines in CR LF is a DOS file: a line the cursor
      // visits is stored back ended by CR LF.
      {"mixed line ends", "one\ntwo\r\nthree\n", "^K^D", "one\r\ntwo\r\nthree\n\x1A"},
      {"no line end at all", "last", "^Q^C^K^D", "last\x1A"},
      {"a line too long for the line buffer is broken", std::string(300, 'x') + "\r\n", "<Esc>^K^D",
       std::string(242, 'x') + "\r\n" + std::string(58, 'x') + "\r\n\x1A"},
      {"blanks and NULs dropped from visited lines only", Bytes("ab  \r\nc\0d\r\ne  \r\nf\0g\r\n"),
       "<Down>^K^D", Bytes("ab\r\ncd\r\ne  \r\nf\0g\r\n\x1A")},
  };
  for (const DiskCase& c : cases) {
    Harness h;
    h.WriteFile("work/bytes.txt", c.file);
    EXPECT_EQ(h.RunApp({"bytes.txt"}, c.script), 0) << c.name;
    EXPECT_EQ(h.ReadFile("work/bytes.txt"), c.saved) << c.name;
  }
}

// A file comes back in the form it was found in: LF lines stay LF lines
// (also those typed, split, joined and copied) with no ^Z unless the file
// ended with one; a DOS file keeps CR LF and gets its ^Z; UTF-8 text whose
// characters the PC set shows is held in it and written back as UTF-8, so
// that é typed (82h from the keyboard) is C3 A9 there and 82h in a PC file;
// a UTF-8 file with characters the PC set lacks takes no typed non-ASCII
// character (a beep); a byte-order mark is kept.
TEST(ScenarioTest, AFileComesBackInTheFormItWasFound) {
  const DiskCase cases[] = {
      {"LF lines", "one\ntwo\n", "^Q^C^Q^R^K^D", "one\ntwo\n"},
      {"LF lines, no final LF", "one\ntwo", "^Q^C^K^D", "one\ntwo"},
      {"LF lines, typed, split, joined, deleted", "#!/bin/sh\necho a\n",
       "^Q^Cexit 0<Enter>x<Up><Home><Enter><Backspace>^Q^C^Y^K^D", "#!/bin/sh\necho a\nexit 0\n"},
      {"LF lines, a block copied", "ab\ncd\n", "^K^B<Down><Right>^K^K^Q^C^K^C^K^D", "ab\ncd\nab\nc"},
      {"LF lines, a final ^Z", "one\ntwo\n\x1A", "x^K^D", "xone\ntwo\n\x1A"},
      {"CR LF lines with ^Z", "one\r\ntwo\r\n\x1A", "^Q^C^K^D", "one\r\ntwo\r\n\x1A"},
      {"CR LF lines without ^Z", "one\r\ntwo\r\n", "<Down>x<Enter>^K^D", "one\r\nx\r\ntwo\r\n\x1A"},
      {"CR only", "one\rtwo\r", "^K^D", "one\rtwo\r\x1A"},
      {"no line end", "word", "^K^D", "word\x1A"},
      {"UTF-8 in LF lines", "Caf\xC3\xA9 \xC3\xBC" "ber \xE2\x94\x80\n", "^Q^D<0x82>^K^D",
       "Caf\xC3\xA9 \xC3\xBC" "ber \xE2\x94\x80\xC3\xA9\n"},
      {"UTF-8 in CR LF lines", "\xC3\xA9t\xC3\xA9\r\n", "^Q^D<0x81>^K^D", "\xC3\xA9t\xC3\xA9\xC3\xBC\r\n\x1A"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "ab\n", "x^K^D", "\xEF\xBB\xBF" "xab\n"},
      {"UTF-8 the PC set lacks", "5 \xE2\x82\xAC\n", "^Q^D<0x82>!^K^D", "5 \xE2\x82\xAC!\n"},
      {"PC-set bytes", "caf\x82 \x81\r\n", "^Q^D<0x82>^K^D", "caf\x82 \x81\x82\r\n\x1A"},
      {"ASCII in LF lines is UTF-8", "abc\n", "^Q^D<0x82>^K^D", "abc\xC3\xA9\n"},
      {"ASCII in CR LF lines is PC bytes", "abc\r\n", "^Q^D<0x82>^K^D", "abc\x82\r\n\x1A"},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.WriteFile("work/form.txt", c.file);
    EXPECT_EQ(h.RunApp({"form.txt"}, c.script), 0);
    EXPECT_EQ(h.ReadFile("work/form.txt"), c.saved);
  }
}

// Block files and prints take the edited file's form: from a Unix file in
// UTF-8 a block is written with LF lines in UTF-8 and no ^Z, and printed so;
// a Unix or UTF-8 block file is read as such a file is loaded, here into a
// PC-set DOS file.
TEST(ScenarioTest, BlockFilesAndPrintsTakeTheFilesForm) {
  Harness h;
  h.WriteFile("work/unix.txt", "ab\nc\xC3\xA9\n");
  // (A key waiting would stop the print.)
  EXPECT_EQ(h.RunApp({"unix.txt"}, "^K^B<Down><Down>^K^K^K^Wout<Enter>^K^P<idle:100>^K^Q"), 0);
  EXPECT_EQ(h.ReadFile("work/out.txt"), "ab\nc\xC3\xA9\n");
  EXPECT_EQ(h.AppHost().printed(), "ab\nc\xC3\xA9\n");
  EXPECT_EQ(h.RunApp({"unix.txt"}, "^K^P<idle:100>^K^Q"), 0) << "the whole text: no block shown";
  EXPECT_EQ(h.AppHost().printed(), "ab\nc\xC3\xA9\n");

  h.WriteFile("work/dos.txt", "x\r\n");
  h.WriteFile("work/in.txt", "\xC3\xA9\n\xC3\xBC\n");
  EXPECT_EQ(h.RunApp({"dos.txt"}, "^K^Rin<Enter>^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/dos.txt"), "\x82\r\n\x81\r\nx\r\n\x1A");
}

// New files are DOS files, or with VELL_NEW_FILES=unix Unix files in UTF-8;
// an empty file has no form of its own and is taken as a new one.
TEST(ScenarioTest, NewFilesTakeTheFormAskedFor) {
  const struct {
    const char* name;
    platform::TextForm form;
    bool exists;
    std::string saved;
  } cases[] = {
      {"DOS", platform::kDosForm, false, "a\r\n\x82\x1A"},
      {"Unix", platform::kUnixForm, false, "a\n\xC3\xA9"},
      {"Unix, an empty file", platform::kUnixForm, true, "a\n\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.newFileForm = c.form;
    if (c.exists) h.WriteFile("work/new.txt", "");
    EXPECT_EQ(h.RunApp({"new.txt"}, "a<Enter><0x82>^K^D"), 0);
    EXPECT_EQ(h.ReadFile("work/new.txt"), c.saved);
  }
}

// A save that would drop bytes no edit touched is told at the start, as a
// new file is.
TEST(ScenarioTest, BytesASaveWouldDropAreToldAtTheStart) {
  const struct {
    std::string file;
    const char* notice;  // none: the plain start
  } cases[] = {
      {"text\r\n\x1A", nullptr},
      {"text\r\n\x1A" "after", "Saving drops the bytes after ^Z"},
      {std::string("a\0b\r\n", 5), "Lines the cursor visits lose their NUL bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Harness h;
    h.WriteFile("work/f.txt", c.file);
    EXPECT_THROW(h.RunApp({"f.txt"}, ""), ScriptEnded);
    if (c.notice == nullptr) {
      EXPECT_TRUE(h.AppDelays().empty());
    } else {
      ASSERT_EQ(h.AppDelays().size(), 1u);
      EXPECT_EQ(h.AppDelays()[0].milliseconds, 2000u);
      EXPECT_EQ(h.AppDelays()[0].cursorRow.substr(0, std::string(c.notice).size()), c.notice);
    }
  }
}

// Find sees the characters of a UTF-8 file: "über" typed as the PC set's
// bytes finds it.
TEST(ScenarioTest, FindSeesUtf8Characters) {
  Harness h;
  h.WriteFile("work/u.txt", "zz \xC3\xBC" "ber\n");
  EXPECT_THROW(h.RunApp({"u.txt"}, "^Q^F<0x81>ber<Enter><Enter>"), ScriptEnded);
  EXPECT_EQ(h.AppRow(1).substr(1, 20), "      Line 1    Col ") << h.AppRow(1);
}

// A file that fills the TextBuffer to its last byte loads; nothing can be
// added to it, and the text is saved whole once the addition is taken back.
TEST(ScenarioTest, AFullTextBufferRefusesAdditionsAndIsSavedWhole) {
  Harness h;
  std::string full = Lines(1003, 62);
  full += std::string(64252 - full.size() - 2, 'z') + "\r\n";
  ASSERT_EQ(full.size(), 64252u);
  h.WriteFile("work/full.txt", full);

  EXPECT_THROW(h.RunApp({"full"}, "^Q^Cx^K^D"), ScriptEnded);
  EXPECT_EQ(h.AppRow(1).substr(1, 32), "ERROR: Out of space. Press <ESC>");
  ExpectFrameTitleAndHint(h, kStartWindow, "after the error");

  EXPECT_EQ(h.RunApp({"full"}, "^Q^Cx^K^D<Esc><Backspace>^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/full.txt"), full + kCtrlZ);

  // Leaving the grown line, or the run, is refused the same way until the
  // line is restored. The saved file, the full text and its ^Z, opens again.
  EXPECT_EQ(h.RunApp({"full"}, "^Q^C<Up>x<Down><Esc>^K^Q<Esc>^Q^L^K^Qn"), 0);
  EXPECT_EQ(h.ReadFile("work/full.txt"), full + kCtrlZ);
  EXPECT_EQ(h.RunApp({"full"}, "^Q^C<Backspace>^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/full.txt"), full.substr(0, full.size() - 2) + kCtrlZ);
}

// A full text whose lines are too long to break: the program starts, tells
// of the break and then that there is no room for it, shows each such line
// in part, lets the user leave, and saves the text whole.
TEST(ScenarioTest, AFullTextWithUnbreakableLongLinesOpensAndIsSavedWhole) {
  Harness h;
  std::string full = std::string(300, 'a') + "\r\n" + Lines(10, 40);
  full += std::string(300, 'b') + "\r\n";
  full += std::string(64252 - full.size() - 2, 'z') + "\r\n";
  ASSERT_EQ(full.size(), 64252u);
  h.WriteFile("work/long.txt", full);
  EXPECT_THROW(h.RunApp({"long"}, ""), ScriptEnded);
  EXPECT_EQ(h.AppRow(1).substr(1, 40), "Line too long - CR inserted. Press <ESC>");
  EXPECT_THROW(h.RunApp({"long"}, "<Esc>"), ScriptEnded);
  EXPECT_EQ(h.AppRow(1).substr(1, 33), "ERROR: Out of space. Press <ESC> ");
  std::string down;
  for (int i = 0; i < 11; ++i) down += "<Down>";
  EXPECT_EQ(h.RunApp({"long"}, "<Esc><Esc>x" + down + "<Esc><Esc>y^K^Q"), 0);
  EXPECT_EQ(h.ReadFile("work/long.txt"), full);
  EXPECT_EQ(h.RunApp({"long"}, "<Esc><Esc>" + down + "<Esc><Esc>^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/long.txt"), full + kCtrlZ);
}

TEST(ScenarioTest, ALargeFileEditedAtItsStartAndEndIsSavedExactly) {
  Harness h;
  const std::string large = Lines(2000, 28);
  ASSERT_EQ(large.size(), 60000u);
  h.WriteFile("work/large.txt", large);
  EXPECT_EQ(h.RunApp({"large"}, "S^Q^CE<Up><End>F^Q^RT^K^D"), 0);
  std::string expected = "TS" + large;
  expected.insert(expected.size() - 2, "F");
  EXPECT_EQ(h.ReadFile("work/large.txt"), expected + "E" + kCtrlZ);
}

// ---------------------------------------------------------------------------
// Several runs in one program.

struct RunsCase {
  const char* name;
  std::string file;
  std::string script;
  std::string saved;
};

// F10 ends a run and Enter starts the next one: the text, the cursor and the
// single ^Z at the end come through every change of run.
TEST(ScenarioTest, EditRunsInARowKeepTextAndCursor) {
  const RunsCase cases[] = {
      {"typing between runs", "one\r\ntwo\r\nthree\r\n",
       "<Down><Right>X<F10><Enter>Y<F10><Left><Enter>Z^Q^CW<F10><Enter>V^K^D",
       "one\r\ntXYZwo\r\nthree\r\nWV\x1A"},
      {"a new line split across runs", "ab\r\n", "<Right><Enter><F10><Enter>c^K^D", "a\r\ncb\r\n\x1A"},
      // A run hands the cursor back at most at the end of its line's content.
      {"cursor beyond the line end", "ab\r\n", "<End><Right><Right><F10><Enter>c^K^D", "abc\r\n\x1A"},
      {"move/resize keys never reach the text", "ab\r\n", "<F10><Left>q<Up><Esc><F2><Enter>c^K^D",
       "cab\r\n\x1A"},
  };
  for (const RunsCase& c : cases) {
    Harness h;
    h.WriteFile("work/runs.txt", c.file);
    EXPECT_EQ(h.RunApp({"runs"}, c.script), 0) << c.name;
    EXPECT_EQ(h.ReadFile("work/runs.txt"), c.saved) << c.name;
  }
}

TEST(ScenarioTest, AChangeMadeBeforeTheMoveResizeModeStillAsksOnLeaving) {
  Harness h;
  h.WriteFile("work/ask.txt", "abc\r\n");
  EXPECT_THROW(h.RunApp({"ask"}, "x<F10><Enter><F10><Enter>^K^Q"), ScriptEnded);
  EXPECT_EQ(h.AppRow(24).substr(0, 30), "File modified. Save it? (Y/N) ");
  EXPECT_EQ(h.RunApp({"ask"}, "x<F10><Enter>^K^Qy"), 0);
  EXPECT_EQ(h.ReadFile("work/ask.txt"), "xabc\r\n\x1A");

  // Dropping trailing blanks on the way out of a run is no change.
  h.WriteFile("work/blanks.txt", "abc  \r\n");
  EXPECT_EQ(h.RunApp({"blanks"}, "<F10><Enter>^K^Q"), 0);
  EXPECT_EQ(h.ReadFile("work/blanks.txt"), "abc  \r\n");
  ExpectClearedScreen(h, "after ^K^Q");
}

// ---------------------------------------------------------------------------
// New files.

struct NewFileCase {
  std::string name;       // as given on the command line
  const char* directory;  // made first, relative to C:'s root, or null
  std::string created;    // the host file, relative to C:'s root
};

TEST(ScenarioTest, ANewFileIsCreatedWhereItsQualifiedNameSays) {
  const NewFileCase cases[] = {
      {"Fresh", nullptr, "work/fresh.txt"},
      {"C:\\WORK\\SUB\\X.TXT", "work/sub", "work/sub/x.txt"},
      {"c:\\work\\mixed\\y", "work/Mixed", "work/Mixed/y.txt"},
      {"c:fresh", nullptr, "work/fresh.txt"},
      {"\\top.doc", nullptr, "top.doc"},
      {"..\\up", nullptr, "up.txt"},
      {std::string(59, 'n'), nullptr, "work/" + std::string(59, 'n') + ".txt"},  // 71 characters qualified
  };
  for (const NewFileCase& c : cases) {
    Harness h;
    if (c.directory != nullptr) std::filesystem::create_directories(h.HostPath(c.directory));
    EXPECT_EQ(h.RunApp({c.name}, "new text^K^D"), 0) << c.name;
    EXPECT_EQ(h.ReadFile(c.created), "new text\x1A") << c.name;
    ExpectClearedScreen(h, c.name);
  }
}

TEST(ScenarioTest, AbandoningANewFileLeavesNothingBehind) {
  Harness h;
  EXPECT_EQ(h.RunApp({"gone"}, "typed^K^Qn"), 0);
  EXPECT_EQ(h.RunApp({"gone"}, "^K^Q"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(h.HostPath("work")));
}

// A file found under another spelling, or through a link, is written back
// there: no second file appears beside it.
TEST(ScenarioTest, AnExistingFileIsWrittenBackWhereItWasFound) {
  Harness h;
  h.WriteFile("work/UPPER.TXT", "upper\r\n");
  h.WriteFile("target.txt", "linked\r\n");
  std::filesystem::create_symlink("../target.txt", h.HostPath("work/link.txt"));
  EXPECT_EQ(h.RunApp({"upper"}, "1^K^D"), 0);
  EXPECT_EQ(h.RunApp({"link"}, "2^K^D"), 0);
  EXPECT_EQ(h.ReadFile("work/UPPER.TXT"), "1upper\r\n\x1A");
  EXPECT_EQ(h.ReadFile("target.txt"), "2linked\r\n\x1A");
  EXPECT_TRUE(std::filesystem::is_symlink(h.HostPath("work/link.txt")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.HostPath("work")),
                          std::filesystem::directory_iterator()),
            2);
}

// ---------------------------------------------------------------------------
// The screen around the runs.

TEST(ScenarioTest, FrameTitleAndHintSurviveEveryKindOfRun) {
  Harness h;
  h.WriteFile("work/screen.txt", std::string(300, 'x') + "\r\n" + Lines(40, 20));
  EXPECT_THROW(h.RunApp({"screen"}, ""), ScriptEnded);
  EXPECT_EQ(h.AppRow(1).substr(1, 40), "Line too long - CR inserted. Press <ESC>");
  ExpectFrameTitleAndHint(h, kStartWindow, "a message on the status row");
  EXPECT_THROW(h.RunApp({"screen"}, "<Esc>"), ScriptEnded);
  ExpectFrameTitleAndHint(h, kStartWindow, "after the message");

  h.WriteFile("work/screen.txt", Lines(40, 20));

  EXPECT_THROW(h.RunApp({"screen"}, "<F10><Left><Up><ScrollLock><Right><Down><ScrollLock><Enter>"), ScriptEnded);
  ExpectFrameTitleAndHint(h, {2, 2, 78, 22}, "after moving and resizing");
  EXPECT_EQ(h.AppRow(0), std::string(80, ' '));
  EXPECT_EQ(h.AppRow(3).substr(2, 20), "a0..................");

  h.WriteFile("work/screen.txt", Lines(400, 20));
  {
    test::SmallFileLimit limit;
    EXPECT_THROW(h.RunApp({"screen"}, "^K^D<Esc>"), ScriptEnded);
  }
  ExpectFrameTitleAndHint(h, kStartWindow, "after a failed save");

  EXPECT_EQ(h.RunApp({"screen"}, "x<F10><Enter>^K^D"), 0);
  ExpectClearedScreen(h, "after ^K^D");
}

}  // namespace
}  // namespace vell::app
