// Name qualification over the current drive and directory, and the direct
// screen writes with inline attribute codes.
#include "editor/editor_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace vell::editor {
namespace {

using test::Harness;

struct QualifyCase {
  const char* source;
  const char* qualified;
  Qualified flag;
};

// C: is the current drive, \WORK its current directory; drive A: exists
// nowhere, so its directory is unknown and the name lands in its root.
TEST(QualifyFileNameTest, AddsDriveDirectoryAndTheDefaultExtension) {
  Harness h;
  const QualifyCase cases[] = {
      {"letter", "C:\\work\\letter.TXT", Qualified::Complete},
      {"a:notes.doc", "A:\\notes.doc", Qualified::Complete},
      {"\\tmp\\x", "C:\\tmp\\x.TXT", Qualified::Complete},
      {"..\\x", "C:\\work\\..\\x.TXT", Qualified::Complete},
      {"c:x", "C:\\work\\x.TXT", Qualified::Complete},
      {"read me", "C:\\work\\read", Qualified::Cut},
      {"a+b", "C:\\work\\a", Qualified::Cut},
      {"dir.x\\file", "C:\\work\\dir.x\\file.TXT", Qualified::Complete},
      {"name.", "C:\\work\\name.", Qualified::Complete},
      {"", "C:\\work\\.TXT", Qualified::Complete},
  };
  for (const QualifyCase& c : cases) {
    char destination[128];
    EXPECT_EQ(QualifyFileName(h.api, c.source, destination, sizeof destination), c.flag) << c.source;
    EXPECT_STREQ(destination, c.qualified) << c.source;
  }
  EXPECT_EQ(FullFileName(h.api, "letter"), "C:\\WORK\\LETTER.TXT");
  EXPECT_EQ(FullFileName(h.api, "read me"), "C:\\WORK\\READ");
}

TEST(QualifyFileNameTest, InTheRootDirectoryWritesOneBackslash) {
  Harness h({}, "");
  EXPECT_EQ(FullFileName(h.api, "letter"), "C:\\LETTER.TXT");
}

TEST(QualifyFileNameTest, ARefusedResultIsNeverCut) {
  Harness h;
  char destination[16];
  std::fill(std::begin(destination), std::end(destination), 'z');
  EXPECT_EQ(QualifyFileName(h.api, "sixteen", destination, sizeof destination),
            Qualified::TooLong);  // C:\work\sixteen.TXT
  EXPECT_STREQ(destination, "");
  EXPECT_EQ(QualifyFileName(h.api, "six", destination, sizeof destination), Qualified::Complete);
  EXPECT_STREQ(destination, "C:\\work\\six.TXT");
}

TEST(StringConversionTest, CountedAndNulTerminatedStrings) {
  char buffer[8];
  StringToAsciiz(std::string_view("ab\0cd", 5), buffer);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(AsciizToString(std::string(300, 'x').c_str()).size(), 255u);
  EXPECT_EQ(UpperString("a-z\xE1{"), "A-Z\xE1{");
}

class WriteAtTest : public ::testing::Test {
 protected:
  Harness h;
};

TEST_F(WriteAtTest, AttributeCodesSelectTheRolesOfTheActiveSet) {
  EditorWriteAt(h.api, 1, 25, "\xFF\x04" "hint");
  EXPECT_EQ(h.ScreenRow(24).substr(0, 4), "hint");
  EXPECT_EQ(h.ScreenAttrs(24)[0], 0x70);
  EXPECT_EQ(h.ScreenAttrs(24)[3], 0x70);

  EditorWriteAt(h.api, 11, 3, "n\xFF\x02l\xFF\x03" "b\xFF\x04m\xFF\x01n");
  EXPECT_EQ(h.ScreenRow(2).substr(10, 5), "nlbmn");
  const std::vector<uint8_t> expected = {0x17, 0x07, 0x0F, 0x70, 0x17};
  const std::vector<uint8_t> attrs = h.ScreenAttrs(2);
  EXPECT_EQ(std::vector<uint8_t>(attrs.begin() + 10, attrs.begin() + 15), expected)
      << test::Attrs(attrs);
}

TEST_F(WriteAtTest, ATextPastColumn80ContinuesOnTheNextRowAndTheCursorStays) {
  uint8_t row = 0, column = 0;
  h.machine->video.SetCursor(5, 7);
  const uint64_t storedBefore = h.machine->probes.videoCellsStored;
  std::string text;
  for (int i = 0; i < 90; ++i) text += static_cast<char>('0' + i % 10);
  EditorWriteAt(h.api, 1, 24, text);
  EXPECT_EQ(h.ScreenRow(23), text.substr(0, 80));
  EXPECT_EQ(h.ScreenRow(24).substr(0, 10), text.substr(80));
  // Snow avoidance is on in this program: every cell is still written.
  EXPECT_EQ(h.machine->probes.videoCellsStored - storedBefore, 90u);
  h.machine->video.GetCursor(row, column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 7);
}

// With snow avoidance each cell waits for a retrace, and each wait ends on a
// status-port read that finds bit 0 set; the port's bit 0 alternates, so its
// next read finds it clear. Without snow avoidance the port is not read.
TEST_F(WriteAtTest, WaitsForTheRetraceOnlyWithSnowAvoidance) {
  platform::Video& video = h.machine->video;
  for (const uint8_t snowWait : {uint8_t{0xFF}, uint8_t{0x00}}) {
    h.api.CurrentEngine().wa.video.snowWait = snowWait;
    while ((video.ReadStatusPort() & 1) != 0) {
    }
    EditorWriteAt(h.api, 1, 1, "ab");
    EXPECT_EQ(video.ReadStatusPort() & 1, snowWait != 0 ? 0 : 1) << "snow wait " << int{snowWait};
  }
}

TEST_F(WriteAtTest, StopsAtTheEndOfTheScreen) {
  const uint64_t storedBefore = h.machine->probes.videoCellsStored;
  EditorWriteAt(h.api, 75, 25, "0123456789");
  EXPECT_EQ(h.ScreenRow(24).substr(74), "012345");
  EXPECT_EQ(h.machine->probes.videoCellsStored - storedBefore, 6u);
}

}  // namespace
}  // namespace vell::editor
