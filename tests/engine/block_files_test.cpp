// The block-file commands and printing on real files of the test drive:
// writing the block (the end-of-file byte, the prompts, refusals, a disk
// that fills up), reading a file in as the new block (the end-of-file byte,
// an empty file, the room left, padding to the cursor), and printing the
// block or the whole text as one print job that a key can stop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/control_block.h"
#include "editor/editor_instance.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using platform::ScriptEnded;
using test::Harness;
using test::Padded;

// Lines of 10, 11 and 10 characters: the second line starts at 12.
const std::string kText = "first line\r\nsecond line\r\nthird line\r\n";

class BlockFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { h.SetText(kText); }

  void Mark(uint16_t begin, uint16_t end, bool shown = true) {
    h.cb.blockBegin = begin;
    h.cb.blockEnd = end;
    if (shown) {
      h.cb.modeFlags |= MF_BLOCK;
    } else {
      h.cb.modeFlags &= static_cast<uint16_t>(~MF_BLOCK);
    }
  }

  std::string StatusRow() { return h.ScreenRow(1).substr(1, 78); }

  // The names in the working directory (leftover temporary files show).
  std::set<std::string> WorkFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(h.HostPath("work"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  Harness h;
};

// ---- Writing --------------------------------------------------------------

TEST_F(BlockFilesTest, AWrittenBlockIsItsBytesAndOneEndOfFileByte) {
  Mark(2, 12);  // "rst line\r\n", 10 bytes
  h.Run("^K^Wout<Enter>^K^D");
  EXPECT_EQ(h.ReadFile("work/out.txt"), "rst line\r\n\x1A") << "the default extension added";
  EXPECT_EQ(h.Text(), kText) << "the byte after the block is put back";
  EXPECT_FALSE(editor::EditorModified(h.cb));
}

TEST_F(BlockFilesTest, AHiddenOrEmptyBlockWritesNothingAndAsksNothing) {
  struct Case {
    const char* name;
    uint16_t begin, end;
    bool shown;
  };
  for (const Case& c : {Case{"hidden", 2, 12, false}, Case{"empty", 5, 5, true}, Case{"reversed", 9, 3, true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Mark(c.begin, c.end, c.shown);
    // A prompt would take ^K^D as part of its answer and never end the run.
    h.Run("^K^W^K^D");
    EXPECT_EQ(WorkFiles(), std::set<std::string>{});
  }
}

TEST_F(BlockFilesTest, OverwritingAsksAndNoReturnsToThePromptWithTheNameOffered) {
  h.WriteFile("work/old.txt", "previous");
  Mark(0, 5);
  EXPECT_THROW(h.Run("^K^Wold<Enter>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Overwrite old C:\\WORK\\OLD.TXT (Y/N)? ", 78));
  SetUp();
  Mark(0, 5);
  EXPECT_THROW(h.Run("^K^Wold<Enter>x<Esc>n"), ScriptEnded) << "only Y and N answer";
  EXPECT_EQ(StatusRow(), Padded("Write block to file: old", 78));

  SetUp();
  Mark(0, 5);
  h.Run("^K^Wold<Enter>n^A<Enter>^K^D");  // N, then an empty answer ends the command
  EXPECT_EQ(h.ReadFile("work/old.txt"), "previous");
  h.Run("^K^Wold<Enter>y^K^D");  // the last name is offered again
  EXPECT_EQ(h.ReadFile("work/old.txt"), "first\x1A");
}

TEST_F(BlockFilesTest, AQuestionThatRunsOntoTheTextRowLeavesTheWindowAsTheTextIs) {
  // "Overwrite old " and this path and " (Y/N)? " are longer than the row.
  Harness deep({}, "averyveryverylongdirname/subdirectory");
  deep.WriteFile("averyveryverylongdirname/subdirectory/abcdefghijklmnop.txt", "old");
  for (const char* keys : {"", "<Down>"}) {  // the cursor on the row, or below it
    SCOPED_TRACE(keys);
    deep.SetText(kText);
    deep.cb.blockBegin = 0;
    deep.cb.blockEnd = 5;
    deep.cb.modeFlags |= MF_BLOCK;
    EXPECT_THROW(deep.Run(std::string(keys) + "^K^Wabcdefghijklmnop<Enter>n^A<Enter>"), ScriptEnded);
    EXPECT_EQ(deep.ScreenRow(2).substr(1, 78), Padded("first line", 78));
  }
}

TEST_F(BlockFilesTest, AnAnswerThatRanOntoTheTextRowLeavesTheWindowAsTheTextIs) {
  // The question and 60 characters are longer than the row. The answer is
  // abandoned with ^U, at once or when it is asked for again after the name
  // was refused as too long; the cursor is on the row or below it.
  const std::string name(60, 'n');
  for (const char* keys : {"", "<Down>"}) {
    for (const std::string& end : {std::string("^U<Esc>"), std::string("<Enter><Esc>^U<Esc>")}) {
      SCOPED_TRACE(std::string(keys) + end);
      SetUp();
      EXPECT_THROW(h.Run(std::string(keys) + "^K^R" + name + end), ScriptEnded);
      EXPECT_EQ(h.ScreenRow(2).substr(1, 78), Padded("first line", 78));
    }
  }
}

TEST_F(BlockFilesTest, NamesThatNameNoFileWholeEndTheCommandSilently) {
  Mark(0, 5);
  // A name with a blank; one with a character that ends a name, also when
  // its qualified form would not fit the 64 bytes of the path.
  for (const std::string& name : {std::string("my file"), std::string("a+b"), std::string(56, 'n') + "+x"}) {
    SCOPED_TRACE(name);
    h.Run("^K^W" + name + "<Enter>^K^D");  // a message would wait for ESC
    EXPECT_EQ(WorkFiles(), std::set<std::string>{});
  }
}

TEST_F(BlockFilesTest, AFileThatCannotBeCreatedIsReportedAndThePromptComesBack) {
  Mark(0, 5);
  EXPECT_THROW(h.Run("^K^Wnodir\\x<Enter>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Unable to create C:\\WORK\\NODIR\\X.TXT. Press <ESC>", 78));
  EXPECT_EQ(h.ScreenAttrs(1)[1], 0x70) << "in the message attribute";
  SetUp();
  Mark(0, 5);
  EXPECT_THROW(h.Run("^K^Wnodir\\x<Enter><Esc>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Write block to file: nodir\\x", 78));
}

// A qualified name longer than the 64 bytes of the path reaches no file,
// whether the typed name or the current directory makes it long: the write
// cannot create it and the read cannot find it, and each says so (a silent
// end would pass for a write done) and asks again.
TEST(BlockFilesDeepTest, ANameTooLongForThePathIsReportedAndThePromptComesBack) {
  const std::string deep = "work/" + std::string(50, 'd');  // C:\WORK\DDD...\X.TXT: 65 bytes
  const struct {
    const char* where;
    std::string directory, typed, path;
  } places[] = {
      {"a long name", "work", std::string(56, 'n'), "C:\\WORK\\" + std::string(56, 'N') + ".TXT"},
      {"a deep directory", deep, "x", "C:\\WORK\\" + std::string(50, 'D') + "\\X.TXT"},
  };
  for (const auto& place : places) {
    const struct {
      const char* keys;
      std::string message, prompt;
    } commands[] = {
        {"^K^W", "Unable to create " + place.path + ". Press <ESC>", "Write block to file: " + place.typed},
        {"^K^R", "File " + place.path + " not found. Press <ESC>", "Read block from file: " + place.typed},
    };
    for (const auto& c : commands) {
      SCOPED_TRACE(std::string(place.where) + " " + c.keys);
      for (const bool acknowledged : {false, true}) {
        Harness h({}, place.directory);
        h.SetText(kText);
        h.cb.blockBegin = 0;
        h.cb.blockEnd = 5;
        h.cb.modeFlags |= MF_BLOCK;
        EXPECT_THROW(h.Run(c.keys + place.typed + (acknowledged ? "<Enter><Esc>" : "<Enter>")), ScriptEnded);
        const std::string status = h.ScreenRow(1).substr(1, 78);
        if (!acknowledged) {
          // The message runs on into the first text row.
          EXPECT_EQ(status + h.ScreenRow(2).substr(1, c.message.size() - 78), c.message);
        } else {
          EXPECT_EQ(status, Padded(c.prompt, 78));
          EXPECT_EQ(h.ScreenRow(2).substr(1, 10), "first line") << "the text row is drawn again";
          EXPECT_TRUE(std::filesystem::is_empty(h.HostPath(place.directory)));
        }
      }
    }
  }
}

// A FIFO (or a device) could hold the editor for ever, waiting for bytes or
// for a reader: the commands refuse it before opening it, as a file they
// cannot read or create, and ask again.
TEST_F(BlockFilesTest, AFifoIsNoBlockFile) {
  ASSERT_EQ(::mkfifo(h.HostPath("work/pipe.txt").c_str(), 0600), 0);
  const struct {
    const char* keys;
    std::string message;
  } cases[] = {
      {"^K^R", "File C:\\WORK\\PIPE.TXT not found. Press <ESC>"},
      {"^K^W", "Unable to create C:\\WORK\\PIPE.TXT. Press <ESC>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    Mark(0, 5);
    EXPECT_THROW(h.Run(std::string(c.keys) + "pipe<Enter>"), ScriptEnded);
    EXPECT_EQ(StatusRow(), Padded(c.message, 78));
    EXPECT_EQ(h.Text(), kText);
  }
}

// A file written in place whose old content cannot be put back either is
// damaged, and the message says so.
TEST_F(BlockFilesTest, ADiskThatFillsUpLeavesNoPartFileAndTheOldFileWhole) {
  struct Case {
    const char* name;
    bool existing;
    bool secondLink;  // a file with two links is written in place
    std::set<std::string> left;
    bool putBackFails = false;
    const char* message = "Disk full. Press <ESC>";
  };
  const Case cases[] = {
      {"a new file", false, false, {}},
      {"an existing file", true, false, {"old.txt"}},
      {"a file written in place", true, true, {"link.txt", "old.txt"}},
      {"one whose old content cannot be put back", true, true, {"link.txt", "old.txt"}, true,
       "Disk full; C:\\WORK\\OLD.TXT is damaged. Press <ESC>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::filesystem::remove_all(h.HostPath("work"));
    std::filesystem::create_directory(h.HostPath("work"));
    if (c.existing) h.WriteFile("work/old.txt", "previous");
    if (c.secondLink) {
      ASSERT_EQ(::link(h.HostPath("work/old.txt").c_str(), h.HostPath("work/link.txt").c_str()), 0);
    }
    Mark(0, 30);
    h.machine->dos.faults.writeRoom = 10;
    h.machine->dos.faults.putBackFails = c.putBackFails;
    EXPECT_THROW(h.Run(c.existing ? "^K^Wold<Enter>y" : "^K^Wold<Enter>"), ScriptEnded);
    EXPECT_EQ(StatusRow(), Padded(c.message, 78));
    h.machine->dos.faults = {};
    EXPECT_EQ(WorkFiles(), c.left);
    if (c.existing && !c.putBackFails) {
      EXPECT_EQ(h.ReadFile("work/old.txt"), "previous");
    }
  }
  SetUp();
  Mark(0, 30);
  h.Run("^K^Wnew<Enter>^K^D");
  EXPECT_EQ(h.Text(), kText) << "the text is as it was";
}

// ---- Reading --------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string file;
  const char* keys;  // before ^K^R
  std::string text;  // afterwards
  uint16_t blockBegin, blockEnd, cursor;
};

TEST_F(BlockFilesTest, AReadFileBecomesTheShownBlockAtTheCursor) {
  const ReadCase cases[] = {
      {"inserted at the cursor", "ABC\r\n", "<Down>", "first line\r\nABC\r\nsecond line\r\nthird line\r\n", 12, 17, 12},
      {"up to the first 1Ah", "ab\x1A" "cd\x1A", "", "abfirst line\r\nsecond line\r\nthird line\r\n", 0, 2, 0},
      {"an empty file: an empty block", "", "<Down><Right>", kText, 13, 13, 13},
      {"beyond the line's end: blanks first", "xy", "<End><Right><Right>",
       "first line  xy\r\nsecond line\r\nthird line\r\n", 12, 14, 12},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    h.WriteFile("work/in.txt", c.file);
    h.Run(std::string(c.keys) + "^K^Rin<Enter>^K^D");
    EXPECT_EQ(h.Text(), c.text);
    EXPECT_EQ(h.cb.blockBegin, c.blockBegin);
    EXPECT_EQ(h.cb.blockEnd, c.blockEnd);
    EXPECT_NE(h.cb.modeFlags & MF_BLOCK, 0);
    EXPECT_EQ(h.cb.cursorOffset, c.cursor);
    EXPECT_TRUE(editor::EditorModified(h.cb));
  }
}

TEST_F(BlockFilesTest, AMissingFileIsReportedAndThePromptComesBack) {
  EXPECT_THROW(h.Run("^K^Rnone<Enter>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("File C:\\WORK\\NONE.TXT not found. Press <ESC>", 78));
  SetUp();
  h.WriteFile("work/some.txt", "S");
  h.Run("^K^Rnone<Enter><Esc>^Asome<Enter>^K^D");
  EXPECT_EQ(h.Text(), "S" + kText);
}

TEST_F(BlockFilesTest, AFileThatDoesNotLeave500BytesFreeIsRefusedAndTheTextStays) {
  // The room a read may fill: what the run's text (with its extra CR) leaves
  // free, less 500 bytes.
  const size_t room = h.cb.textLimit - (kText.size() + 1) - 500;
  struct Case {
    const char* name;
    size_t size;
    bool fits;
  };
  for (const Case& c : {Case{"one byte less than the room", room - 1, true}, Case{"the room", room, false},
                        Case{"more", room + 700, false}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string big;
    while (big.size() < c.size) big += "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n";
    big.resize(c.size);
    h.WriteFile("work/big.txt", big);
    if (c.fits) {
      h.Run("^K^Rbig<Enter>^K^D");
      EXPECT_EQ(h.Text().size(), kText.size() + c.size);
      continue;
    }
    EXPECT_THROW(h.Run("^K^Rbig<Enter>"), ScriptEnded);
    EXPECT_EQ(StatusRow(), Padded("ERROR: Out of space. Press <ESC>", 78));
    SetUp();
    h.Run("^K^Rbig<Enter><Esc>^K^D");
    EXPECT_EQ(h.Text(), kText);
  }
  // A text that leaves 500 bytes or less is refused before anything is read.
  std::string full;
  while (full.size() + 50 < h.cb.textLimit - 500u) full += std::string(48, 't') + "\r\n";
  full.resize(h.cb.textLimit - 500u - 1);  // the run's CR takes the last byte
  h.SetText(full);
  h.WriteFile("work/one.txt", "1");
  h.Run("^K^Rone<Enter><Esc>^K^D");
  EXPECT_TRUE(h.Text() == full) << "the text changed";
}

TEST_F(BlockFilesTest, AFileThatCannotBeReadIsReportedAndNothingIsInserted) {
  // Reading this process's memory from its first address fails.
  std::filesystem::create_symlink("/proc/self/mem", h.HostPath("work/mem.txt"));
  EXPECT_THROW(h.Run("^K^Rmem<Enter>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Error reading file C:\\WORK\\MEM.TXT. Press <ESC>", 78));
  SetUp();
  h.Run("^K^Rmem<Enter><Esc>^K^D");
  EXPECT_EQ(h.Text(), kText);
}

// ---- Printing -------------------------------------------------------------

TEST_F(BlockFilesTest, PrintsTheShownBlockElseTheWholeTextAsOneJob) {
  struct Case {
    const char* name;
    bool shown;
    std::string printed;
  };
  const Case cases[] = {
      {"a shown block", true, "line\r\nsecond"},
      {"a hidden block: the text and the run's CR", false, kText + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness fresh;
    fresh.SetText(kText);
    fresh.cb.blockBegin = 6;
    fresh.cb.blockEnd = 18;
    if (c.shown) fresh.cb.modeFlags |= MF_BLOCK;
    fresh.Run("^K^P<idle:100>^K^D");
    EXPECT_EQ(fresh.host.printJobs(), std::vector<std::string>{c.printed});
    EXPECT_EQ(fresh.Text(), kText);
  }
}

TEST_F(BlockFilesTest, AKeyStopsThePrintAndIsNotACommand) {
  // Four bytes go out with no key waiting; the fifth finds the key.
  for (const char* key : {"^Y", "<Left>"}) {
    SCOPED_TRACE(key);
    Harness fresh;
    fresh.SetText(kText);
    fresh.cb.cursorOffset = 3;
    fresh.Run(std::string("^K^P<idle:4>") + key + "^K^D");
    EXPECT_EQ(fresh.host.printJobs(), std::vector<std::string>{"first"}) << "handed over when stopped";
    EXPECT_EQ(fresh.Text(), kText) << "neither the line deleted nor a scan code typed";
    EXPECT_EQ(fresh.cb.cursorOffset, 3);
  }
}

TEST_F(BlockFilesTest, APrintThatReachesNoPrinterSaysSo) {
  h.host.printerReached = false;
  EXPECT_THROW(h.Run("^K^P<idle:100>"), ScriptEnded);
  EXPECT_EQ(StatusRow(), Padded("Unable to print. Press <ESC>", 78));
}

}  // namespace
}  // namespace vell::engine
