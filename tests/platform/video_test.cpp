// BIOS video services: teletype wrapping and scrolling, window scrolls,
// mode addressing and the display status port.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/memory_map.h"
#include "host/scripted_host.h"
#include "support/printing.h"

namespace vell::platform {
namespace {

// Drives the Video of a fresh Machine and checks the outcome twice over: through readers such as
// RowText and RowAttributes, and as raw bytes and words in video memory and the BIOS data area. A
// cell is two bytes, the character first and then its attribute, so a cell read as a word has the
// attribute on top. The fixture is rebuilt for each test, which lets the probe counters be
// compared as totals. Tests that move rows first give each row its own letter, so a row shows
// where it came from.
class VideoTest : public ::testing::Test {
 protected:
  // Declared before machine because members are built in this order and machine is constructed
  // from it.
  ScriptedHost host;
  Machine machine{host};
  Video& video = machine.video;

  // Writes 80 cells a row, so it needs an 80-column mode, and leaves the cursor at row 24, column
  // 0. From 'a' the rows run to 'y'.
  void FillRows(char first) {  // row r holds the letter first + r
    for (uint8_t r = 0; r < 25; ++r) {
      video.SetCursor(r, 0);
      video.WriteCharAttr(static_cast<uint8_t>(first + r), 0x07, 80);
    }
  }
  uint8_t CursorRow() { uint8_t r, c; video.GetCursor(r, c); return r; }
  uint8_t CursorColumn() { uint8_t r, c; video.GetCursor(r, c); return c; }
};

TEST_F(VideoTest, StartsInMode3WithBlankScreen) {
  EXPECT_EQ(video.GetMode(), 3);
  EXPECT_EQ(video.Columns(), 80);
  // 0x0720 is a space (0x20) with attribute 0x07; the next check reads the last cell of the
  // screen, at offset 3998.
  EXPECT_EQ(machine.memory.Word(Linear(kColourVideoSegment, 0)), 0x0720);
  EXPECT_EQ(machine.memory.Word(Linear(kColourVideoSegment, 2 * (80 * 25 - 1))), 0x0720);
  EXPECT_EQ(machine.memory.Word(Linear(bda::kSegment, bda::kCrtcPort)), 0x3D4);
  EXPECT_EQ(machine.memory.Byte(Linear(bda::kSegment, bda::kRowsMinusOne)), 24);
}

TEST_F(VideoTest, TeletypeWrapsAtRightEdgeAndScrollsAtBottom) {
  video.SetCursor(0, 0);
  video.WriteCharAttr('T', 0x07);  // row 0 marker, scrolled away below
  video.SetCursor(1, 0);
  video.WriteCharAttr('S', 0x07);  // becomes row 0
  video.SetCursor(24, 0);
  video.WriteCharAttr(' ', 0x1E, 80);  // the bottom row's attribute is kept
  video.SetCursor(24, 78);
  // A and B fill columns 78 and 79 of the bottom row. Passing the edge scrolls the screen by one,
  // so AB ends up in row 23 and C opens the new row 24.
  for (char c : std::string("ABC")) video.Teletype(static_cast<uint8_t>(c));

  EXPECT_EQ(video.RowText(0)[0], 'S');
  EXPECT_EQ(video.RowText(23).substr(78), "AB");
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(23)[78], 0x1E);
  EXPECT_EQ(video.RowText(24), "C" + std::string(79, ' '));
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(24)[1], 0x1E) << "new row takes the attribute at the cursor";
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
  // Three teletyped cells, two markers and the 80 of the bottom row; the cells moved or blanked by
  // the scroll are not counted.
  EXPECT_EQ(machine.probes.biosCellsWritten, 3u + 2 + 80);
}

TEST_F(VideoTest, TeletypeControlBytes) {
  video.SetCursor(5, 10);
  video.Teletype('\b');
  EXPECT_EQ(CursorColumn(), 9);
  video.Teletype('\r');
  EXPECT_EQ(CursorColumn(), 0);
  video.Teletype('\b');
  EXPECT_EQ(CursorColumn(), 0) << "no backspace past column 0";
  video.Teletype('\n');
  EXPECT_EQ(CursorRow(), 6);
  video.Teletype('\a');
  EXPECT_EQ(host.beeps(), 1u);
  EXPECT_EQ(machine.probes.beeps, 1u);
  EXPECT_EQ(video.RowText(6), std::string(80, ' ')) << "control bytes write nothing";

  FillRows('a');
  video.SetCursor(24, 3);
  // A line feed leaves the column alone. On the last row it scrolls instead of moving down, so the
  // cursor stays at 24, 3.
  video.Teletype('\n');
  EXPECT_EQ(video.RowText(0)[0], 'b');
  EXPECT_EQ(video.RowText(24), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(VideoTest, WriteCharAttrRunsIntoNextRowWithoutMovingCursor) {
  video.SetCursor(3, 78);
  // Rows lie one after another in memory, so four cells from column 78 put two in row 3 and two in
  // row 4.
  video.WriteCharAttr('x', 0x70, 4);
  EXPECT_EQ(video.RowText(3).substr(78), "xx");
  EXPECT_EQ(video.RowText(4).substr(0, 3), "xx ");
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(4)[1], 0x70);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 78);
}

// The window is rows 2..5, columns 10..19; row r starts out as letter 'a' + r.
struct ScrollCase {
  const char* name;
  bool up;
  // 0 clears the whole window, and so does a count above its height of four rows.
  uint8_t lines;
  const char* windowColumn;  // column 10 of rows 2..5 afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScrollCase; without it a failure would print the struct as raw bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

// VideoTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WindowScroll : public VideoTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(WindowScroll, MovesOnlyTheWindowAndFillsWithAttribute) {
  const ScrollCase& c = GetParam();
  FillRows('a');
  if (c.up) {
    // The window is given as top row, left column, bottom row, right column, with both ends
    // included.
    video.ScrollUp(c.lines, 0x4F, 2, 10, 5, 19);
  } else {
    video.ScrollDown(c.lines, 0x4F, 2, 10, 5, 19);
  }
  for (int i = 0; i < 4; ++i) {
    const int row = 2 + i;
    const std::string text = video.RowText(row);
    SCOPED_TRACE("row " + std::to_string(row));
    // Rows 2 to 5 start as c, d, e, f. One line up gives d, e, f and a blank, hence "def "; two
    // lines down give "  cd".
    EXPECT_EQ(text[10], c.windowColumn[i]);
    EXPECT_EQ(text[19], c.windowColumn[i]);
    EXPECT_EQ(text[9], 'a' + row) << "left of the window";
    EXPECT_EQ(text[20], 'a' + row) << "right of the window";
    // A blank marks a row that was filled in, which carries the new attribute; a row that moved
    // keeps its 0x07.
    EXPECT_ATTRIBUTE_EQ(video.RowAttributes(row)[10], c.windowColumn[i] == ' ' ? 0x4F : 0x07);
  }
  // Rows 1 and 6 border the window and must keep their letters.
  EXPECT_EQ(video.RowText(1)[10], 'b');
  EXPECT_EQ(video.RowText(6)[10], 'g');
  // The probe goes up by one per scroll call, whatever the line count: it is 1 for three lines and
  // for a clear alike.
  EXPECT_EQ(machine.probes.rowsScrolled, 1u);
}

// The lambda turns each name into the test's suffix, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScroll,
    ::testing::Values(ScrollCase{"UpOne", true, 1, "def "}, ScrollCase{"UpThree", true, 3, "f   "},
                      ScrollCase{"UpZeroClears", true, 0, "    "},
                      ScrollCase{"UpMoreThanHeightClears", true, 9, "    "},
                      ScrollCase{"DownOne", false, 1, " cde"},
                      ScrollCase{"DownTwo", false, 2, "  cd"},
                      ScrollCase{"DownZeroClears", false, 0, "    "}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(VideoTest, FortyColumnModesUseEightyBytesPerRow) {
  for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    video.SetMode(mode);
    EXPECT_EQ(video.Columns(), 40);
    EXPECT_EQ(video.Segment(), kColourVideoSegment);
    // Column 39 is the last one here, so B must wrap after 40 cells, not 80.
    video.SetCursor(0, 39);
    video.Teletype('A');
    video.Teletype('B');
    EXPECT_EQ(machine.memory.Byte(Linear(kColourVideoSegment, 78)), 'A');
    EXPECT_EQ(machine.memory.Byte(Linear(kColourVideoSegment, 80)), 'B') << "row 1 at offset 80";
    EXPECT_EQ(video.RowText(1).size(), 40u);
    EXPECT_EQ(video.RowText(1)[0], 'B');
    EXPECT_EQ(video.View().columns, 40);
  }
}

TEST_F(VideoTest, Mode7LivesAtB000AndIsMonochrome) {
  video.SetMode(7);
  EXPECT_EQ(video.Segment(), kMonoVideoSegment);
  EXPECT_EQ(video.Columns(), 80);
  EXPECT_TRUE(video.View().monochrome);
  EXPECT_EQ(machine.memory.Word(Linear(bda::kSegment, bda::kCrtcPort)), 0x3B4);
  video.SetCursor(1, 2);
  video.WriteCharAttr('M', 0x0F);
  // Row 1, column 2 is cell 82, at offset 164; 0x0F4D is attribute 0x0F over 'M' (0x4D).
  EXPECT_EQ(machine.memory.Word(Linear(kMonoVideoSegment, 2 * (80 + 2))), 0x0F4D);
  EXPECT_EQ(video.RowText(1)[2], 'M');
  // The view points into the machine's memory itself, not at a copy.
  EXPECT_EQ(video.View().cells, machine.memory.At(Linear(kMonoVideoSegment, 0)));
}

TEST_F(VideoTest, SetModeClearsHomesAndTakesUnknownModesAsMode3) {
  FillRows('a');
  // Letters and a cursor away from the corner make the clearing and homing visible.
  video.SetCursor(7, 7);
  video.SetMode(0x13);
  EXPECT_EQ(video.GetMode(), 3);
  EXPECT_EQ(video.Columns(), 80);
  EXPECT_EQ(video.RowText(7), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 0);
  EXPECT_EQ(CursorColumn(), 0);
}

TEST_F(VideoTest, StatusPortBit0AlternatesSoRetraceWaitsEnd) {
  uint8_t previous = video.ReadStatusPort() & 1;
  for (int i = 0; i < 10; ++i) {
    const uint8_t bit = video.ReadStatusPort() & 1;
    EXPECT_NE(bit, previous) << "read " << i;
    previous = bit;
  }
  // Each loop turns at most once if the bit alternates: when the first read gives 1, the next
  // gives 0 and ends the first loop, and the one after gives 1 and ends the second. A bit stuck at
  // either value would keep one loop running for ever.
  int reads = 0;
  while ((video.ReadStatusPort() & 1) != 0) ++reads;
  while ((video.ReadStatusPort() & 1) == 0) ++reads;
  EXPECT_LE(reads, 2);
}

TEST_F(VideoTest, StoreCellIsCountedAndVisible) {
  // The offset is that of row 2, column 5. A direct store has its own counter and leaves the BIOS
  // one at 0.
  video.StoreCell(kColourVideoSegment, 2 * (80 * 2 + 5), 'Z', 0x1F);
  EXPECT_EQ(video.RowText(2)[5], 'Z');
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(2)[5], 0x1F);
  EXPECT_EQ(machine.probes.videoCellsStored, 1u);
  EXPECT_EQ(machine.probes.biosCellsWritten, 0u);
}

}  // namespace
}  // namespace vell::platform
