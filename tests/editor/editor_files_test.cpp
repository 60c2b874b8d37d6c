// Loading a file into the TextBuffer and saving it back: the size limit, the
// ^Z rules, the save's bytes and results, the backup names, and a failed
// save that leaves the file on disk whole.
#include "editor/editor_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "editor/editor_paths.h"
#include "support/harness.h"

namespace vell::editor {
namespace {

using test::Harness;

class FilesTest : public ::testing::Test {
 protected:
  uint16_t Load(std::string_view name) { return EditorLoadFile(h.api, h.cb, name); }
  uint16_t Save(bool backup = false) { return EditorSaveFile(h.api, h.cb, backup); }

  Harness h;
};

TEST_F(FilesTest, LoadQualifiesTheNameAndEndsTheTextWithNul) {
  h.WriteFile("work/Notes.txt", "one\r\ntwo\r\n");
  EXPECT_EQ(Load("notes"), kLoadOk);
  EXPECT_EQ(EditorFileName(h.api, h.cb), "C:\\WORK\\NOTES.TXT");
  EXPECT_EQ(h.Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(h.ByteAfterText(), 0);
}

TEST_F(FilesTest, AFileOfExactlyTextLimitBytesLoadsAndOneMoreIsRefused) {
  h.WriteFile("work/full.txt", std::string(h.cb.textLimit, 'f'));
  h.WriteFile("work/over.txt", std::string(h.cb.textLimit + 1u, 'o'));
  ASSERT_EQ(h.cb.textLimit, 64252);
  EXPECT_EQ(Load("full.txt"), kLoadOk);
  EXPECT_EQ(h.cb.textLength, 64252);
  EXPECT_EQ(h.ByteAfterText(), 0);
  EXPECT_EQ(Load("over.txt"), kLoadTooLarge);
  EXPECT_EQ(h.cb.textLength, 64252);
  EXPECT_EQ(h.Text(), std::string(64252, 'f'));
}

// The limit is that of the text as held: a Unix file's LF lines are held
// as CR LF ones, a UTF-8 file's characters one byte each.
TEST_F(FilesTest, TheLimitIsThatOfTheTextAsHeld) {
  const size_t limit = h.cb.textLimit;
  const std::string lines = std::string(limit / 2 - 2, 'u') + "\n" + std::string(limit / 2 - 2, 'u') + "\n";
  h.WriteFile("work/fits.txt", lines);                            // limit - 2 on disk, limit held
  h.WriteFile("work/over.txt", lines + "\n");                     // one line more: limit + 2 held
  EXPECT_EQ(Load("fits.txt"), kLoadOk);
  EXPECT_EQ(h.cb.textLength, limit);
  EXPECT_EQ(Load("over.txt"), kLoadTooLarge);
  // UTF-8: limit + 2 bytes on disk, limit held.
  h.WriteFile("work/utf8.txt", std::string(limit, 'u').replace(0, 2, "\xC3\xA9") + "\xC3\xA9");
  EXPECT_EQ(Load("utf8.txt"), kLoadOk);
  EXPECT_EQ(h.cb.textLength, limit);
  // Box drawing, three bytes a character: three times the limit on disk.
  std::string box;
  for (size_t i = 0; i < limit; ++i) box += "\xE2\x94\x80";
  h.WriteFile("work/box.txt", box);
  EXPECT_EQ(Load("box.txt"), kLoadOk);
  EXPECT_EQ(h.Text(), std::string(limit, '\xC4'));
  h.WriteFile("work/box.txt", box + "\xE2\x94\x80");
  EXPECT_EQ(Load("box.txt"), kLoadTooLarge);
}

// What the save of a full text writes, the text and its ^Z, loads again; so
// does a full text padded with ^Z. A larger file loads only when its ^Z
// leaves no more than textLimit bytes of text; otherwise the old text stays.
TEST_F(FilesTest, ALargerFileLoadsWhenItsCtrlZEndsTheTextWithinTheLimit) {
  const std::string full(h.cb.textLimit, 'f');
  const std::string z(1, '\x1A');
  struct Case {
    std::string content;
    uint16_t result;
    size_t length;
  } cases[] = {
      {full + z, kLoadOk, full.size()},
      {full + std::string(4, '\x1A'), kLoadOk, full.size()},
      {full.substr(0, 100) + z + full.substr(101) + z, kLoadOk, full.size()},  // a ^Z early in the text stays
      {full.substr(10) + z + std::string(511, 'p'), kLoadOk, full.size() - 10},
      {full + "x" + z, kLoadTooLarge, 0},
      {full + std::string(512, 'p') + z, kLoadTooLarge, 0},  // its ^Z lies before the last 512 bytes
  };
  for (const Case& c : cases) {
    h.SetText("old");
    h.WriteFile("work/big.txt", c.content);
    EXPECT_EQ(Load("big.txt"), c.result) << "file of " << c.content.size() << " bytes";
    if (c.result == kLoadOk) {
      EXPECT_EQ(h.Text(), c.content.substr(0, c.length)) << "file of " << c.content.size() << " bytes";
      EXPECT_EQ(h.ByteAfterText(), 0);
    } else {
      EXPECT_EQ(h.Text(), "old") << "file of " << c.content.size() << " bytes";
    }
  }
}

TEST_F(FilesTest, CtrlZWithinTheLast512BytesEndsTheText) {
  const std::string z(1, '\x1A');
  const std::string a600(600, 'a');
  struct Case {
    std::string content;
    size_t length;
  } cases[] = {
      {"", 0},
      {"abc" + z, 3},
      {z + "abc", 0},                                      // a short file is scanned from its start
      {a600.substr(0, 10) + z + a600.substr(11), 600},     // 590 bytes before the end: kept
      {a600.substr(0, 88) + z + a600.substr(89), 88},      // 512 bytes before the end: ends the text
      {a600.substr(0, 200) + z + a600.substr(201, 299) + z + a600.substr(501), 200},
  };
  for (const Case& c : cases) {
    h.WriteFile("work/z.txt", c.content);
    ASSERT_EQ(Load("z.txt"), kLoadOk);
    EXPECT_EQ(h.cb.textLength, c.length) << "file of " << c.content.size() << " bytes";
    EXPECT_EQ(h.ByteAfterText(), 0);
  }
}

TEST_F(FilesTest, AFileThatCannotBeOpenedGivesAnEmptyText) {
  h.SetText("old text");
  EXPECT_EQ(Load("missing"), kLoadCannotOpen);
  EXPECT_EQ(h.cb.textLength, 0);
  EXPECT_EQ(h.ByteAfterText(), 0);
  EXPECT_EQ(EditorFileName(h.api, h.cb), "C:\\WORK\\MISSING.TXT");
}

// A file that may be read but not written loads for viewing, and says so.
TEST_F(FilesTest, AReadOnlyFileLoadsWithANotice) {
  h.WriteFile("work/ro.txt", "read only");
  ::chmod(h.HostPath("work/ro.txt").c_str(), 0444);
  EXPECT_EQ(Load("ro.txt"), kLoadOk);
  EXPECT_EQ(h.Text(), "read only");
  EXPECT_EQ(EditorLoadNotice(h.api, h.cb), "Read-only file");
  h.WriteFile("work/rw.txt", "mine");
  EXPECT_EQ(Load("rw.txt"), kLoadOk);
  EXPECT_EQ(EditorLoadNotice(h.api, h.cb), "");
}

// A pipe opens but has no size: nothing of the old text is taken for the file.
TEST_F(FilesTest, AFileThatCannotBeReadGivesAnEmptyText) {
  h.SetText("old text");
  ASSERT_EQ(::mkfifo(h.HostPath("work/pipe.txt").c_str(), 0644), 0);
  EXPECT_EQ(Load("pipe"), kLoadReadFailed);
  EXPECT_EQ(h.cb.textLength, 0);
  EXPECT_EQ(h.ByteAfterText(), 0);
}

// The file-name buffer holds 71 characters; a longer qualified name is
// refused whole and nothing is written past the buffer (the start queue,
// obtained right after it, stays empty).
TEST_F(FilesTest, AQualifiedNameLongerThanTheBufferIsRefusedWhole) {
  const std::string seventyOne = std::string(71 - 12, 'n');  // C:\WORK\ + name + .TXT
  h.WriteFile("work/" + seventyOne + ".txt", "fits");
  EXPECT_EQ(Load(seventyOne), kLoadOk);
  EXPECT_EQ(EditorFileName(h.api, h.cb).size(), 71u);

  // A name too long even on a drive of its own ("Z:\\" + name + ".TXT").
  const std::string longer = std::string(69 - 4, 'n');
  EXPECT_EQ(Load(longer), kLoadNameTooLong);
  EXPECT_EQ(EditorFileName(h.api, h.cb), "C:\\WORK\\" + UpperString(longer) + ".TXT");
  EXPECT_EQ(h.machine->memory.At(h.cb.startCommands, 1)[0], 0);
  EXPECT_FALSE(h.Exists("work/" + longer + ".txt"));
  EXPECT_EQ(h.machine->dos.CurrentDrive(), 2) << "still C:";
}

// A file too deep for the buffer: its directory becomes a drive of its own,
// the first free one from Z: down, and the current drive, so that relative
// block-file names go beside the file too.
TEST_F(FilesTest, AFileTooDeepForTheBufferGetsADriveOfItsOwn) {
  const std::string directory = "work/" + std::string(70, 'd');
  std::filesystem::create_directory(h.HostPath(directory));
  h.WriteFile(directory + "/notes.txt", "deep\r\n");
  EXPECT_EQ(Load(std::string(70, 'd') + "\\notes"), kLoadOk);
  EXPECT_EQ(EditorFileName(h.api, h.cb), "Z:\\NOTES.TXT");
  EXPECT_EQ(h.Text(), "deep\r\n");
  EXPECT_EQ(h.machine->dos.CurrentDrive(), 25);
  h.SetText("saved\r\n");
  h.cb.statusFlags = engine::SF_MODIFIED;
  EXPECT_EQ(Save(), kSaveOk);
  EXPECT_EQ(h.ReadFile(directory + "/notes.txt"), "saved\r\n\x1A");
}

TEST_F(FilesTest, SaveWritesTheTextAndOneCtrlZAndClearsTheModifiedFlag) {
  h.WriteFile("work/s.txt", "before\x1A");
  ASSERT_EQ(Load("s"), kLoadOk);
  EditorReset(h.api, h.cb);
  h.cb.statusFlags = engine::SF_MODIFIED;
  EXPECT_EQ(Save(), kSaveOk);
  EXPECT_EQ(h.ReadFile("work/s.txt"), "before\x1A");
  EXPECT_EQ(h.cb.statusFlags, 0);

  h.Run("^K^Q");
  EXPECT_EQ(Save(), kSaveOk);
  EXPECT_EQ(h.ReadFile("work/s.txt"), "before\x1A");
}

TEST_F(FilesTest, ASaveThatCannotCreateLeavesTheFileAndTheFlag) {
  h.WriteFile("work/locked.txt", "keep me");
  ASSERT_EQ(Load("missing"), kLoadCannotOpen);
  // Point the instance at a read-only file.
  std::strcpy(reinterpret_cast<char*>(h.machine->memory.At(h.cb.fileName, 72)),
              "C:\\WORK\\LOCKED.TXT");
  ::chmod(h.HostPath("work/locked.txt").c_str(), 0444);
  h.SetText("new text");
  h.cb.statusFlags = engine::SF_MODIFIED;
  EXPECT_EQ(Save(), kSaveReadOnly);
  EXPECT_EQ(h.ReadFile("work/locked.txt"), "keep me");
  EXPECT_EQ(h.cb.statusFlags, engine::SF_MODIFIED);
  // A directory that is not there.
  std::strcpy(reinterpret_cast<char*>(h.machine->memory.At(h.cb.fileName, 72)), "C:\\WORK\\NODIR\\X.TXT");
  EXPECT_EQ(Save(), kSaveCannotCreate);
  EXPECT_EQ(h.cb.statusFlags, engine::SF_MODIFIED);
}

// A write that fails part-way (here: the file-size limit of the process)
// throws the new file away; the old one stays whole.
TEST_F(FilesTest, AFailedWriteLeavesThePreviousFileWhole) {
  const std::string old(3000, 'o');
  h.WriteFile("work/big.txt", old);
  ASSERT_EQ(Load("big"), kLoadOk);
  h.SetText(std::string(20000, 'n'));
  h.cb.statusFlags = engine::SF_MODIFIED;

  uint16_t result;
  {
    test::SmallFileLimit limit;
    result = Save();
  }
  EXPECT_EQ(result, kSaveWriteFailed);
  EXPECT_EQ(h.ReadFile("work/big.txt"), old);
  EXPECT_EQ(h.cb.statusFlags, engine::SF_MODIFIED);
}

TEST(BackupNameTest, ReplacesTheExtensionOrAddsOne) {
  EXPECT_EQ(BackupName("C:\\DIR\\LETTER.TXT"), "C:\\DIR\\LETTER.BAK");
  EXPECT_EQ(BackupName("C:\\DIR\\README"), "C:\\DIR\\README.BAK");
  EXPECT_EQ(BackupName("C:\\DIR.X\\README"), "C:\\DIR.X\\README.BAK");
  EXPECT_EQ(BackupName("C:README"), "C:README.BAK");
  EXPECT_EQ(BackupName("C:\\NOTES."), "C:\\NOTES.BAK");
}

TEST_F(FilesTest, SaveWithBackupKeepsThePreviousFileUnderTheBackupName) {
  h.WriteFile("work/letter.txt", "version 1");
  h.WriteFile("work/letter.bak", "version 0");
  ASSERT_EQ(Load("letter"), kLoadOk);
  h.SetText("version 2");
  EXPECT_EQ(Save(true), kSaveOk);
  EXPECT_EQ(h.ReadFile("work/letter.txt"), "version 2\x1A");
  EXPECT_EQ(h.ReadFile("work/letter.bak"), "version 1");

  ASSERT_EQ(Load("fresh"), kLoadCannotOpen);
  EXPECT_EQ(Save(true), kSaveOk);
  EXPECT_EQ(h.ReadFile("work/fresh.txt"), "\x1A");
  EXPECT_FALSE(h.Exists("work/fresh.bak"));
}

}  // namespace
}  // namespace vell::editor
