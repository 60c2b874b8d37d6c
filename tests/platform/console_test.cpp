// The runtime console: output at the BIOS cursor, key bytes with a pending
// scan code, line input with echo and its length limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/machine.h"
#include "host/scripted_host.h"
#include "support/printing.h"

namespace vell::platform {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedHost host;
  // Declared after host because members are built in order of declaration: the machine is handed
  // the host, and the two references below are then bound to parts of the machine.
  Machine machine{host};
  Console& console = machine.console;
  Video& video = machine.video;

  void Cursor(uint8_t& row, uint8_t& column) { video.GetCursor(row, column); }
};

TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  host.Append("<F10>a<Ctrl-Break>");
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadKey(), 0x00);
  EXPECT_TRUE(console.KeyPressed()) << "the scan code is pending";
  // Three keys were queued. Taking F10 for its zero byte already removed it from the host, so two
  // are left while the console itself holds the scan code.
  EXPECT_EQ(host.KeysLeft(), 2u);
  EXPECT_EQ(console.ReadKey(), keys::scan::kF10);
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 0x03) << "Ctrl-Break reads as ^C";
  EXPECT_FALSE(console.KeyPressed());
}

TEST_F(ConsoleTest, ReadLineEchoesAndBackspaceErases) {
  console.GotoXY(1, 3);
  console.Write("> ");
  // Two erasures cut "abc" to "a", then x makes "ax". Left and ^A add nothing to the line or the
  // screen.
  host.Append("abc<Backspace><Backspace>x<Left>^A<Enter>");
  EXPECT_EQ(console.ReadLine(), "ax");
  EXPECT_EQ(video.RowText(2).substr(0, 6), "> ax  ");
  uint8_t row, column;
  Cursor(row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 0);
}

TEST_F(ConsoleTest, ReadLineKeepsAt255Characters) {
  // 254 a's and b make 255 characters, so c and d are dropped. Backspace then removes b, not d,
  // and e takes the last place.
  host.Append(std::string(254, 'a') + "bcd<Backspace>e<Enter>");
  const std::string line = console.ReadLine();
  EXPECT_EQ(line, std::string(254, 'a') + "e");
  // The echo starts at the top left: 255 - 3 * 80 leaves 15 characters for row 3, 14 a's and the
  // e.
  EXPECT_EQ(video.RowText(3).substr(0, 15), std::string(14, 'a') + "e")
      << "characters past the limit are not echoed";
}

TEST_F(ConsoleTest, WriteWrapsAtTheLastColumnAndScrollsAtTheBottom) {
  console.Write("top");
  console.attribute = 0x1F;
  // Zero-based this is row 24, column 78: X and Y fill the row, and Z needs the scroll that moves
  // them to row 23.
  console.GotoXY(79, 25);
  console.Write("XYZ");
  EXPECT_EQ(video.RowText(23).substr(78), "XY");
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(23)[78], 0x1F);
  EXPECT_EQ(video.RowText(24).substr(0, 2), "Z ");
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(24)[5], 0x1F) << "the new row is blank in the attribute";
  EXPECT_NE(video.RowText(0).substr(0, 3), "top");

  console.Write("\rA\r\nB");
  EXPECT_EQ(video.RowText(22).substr(78), "XY");
  EXPECT_EQ(video.RowText(23).substr(0, 2), "A ") << "A replaced Z";
  EXPECT_EQ(video.RowText(24).substr(0, 2), "B ");
}

TEST_F(ConsoleTest, GotoXYIsOneBasedAndClearsWorkFromTheCursor) {
  console.Write(std::string(80, '#'));
  // Column 11 is index 10, so cells 10 to 79 are cleared and cell 9 keeps its old attribute.
  console.GotoXY(11, 1);
  console.attribute = 0x70;
  console.ClearToEndOfLine();
  EXPECT_EQ(video.RowText(0), std::string(10, '#') + std::string(70, ' '));
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(0)[79], 0x70);
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(0)[9], 0x07);
  uint8_t row, column;
  Cursor(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 10) << "clearing does not move the cursor";

  console.GotoXY(5, 20);
  console.ClearScreen();
  EXPECT_EQ(video.RowText(0), std::string(80, ' '));
  EXPECT_ATTRIBUTE_EQ(video.RowAttributes(24)[0], 0x70);
  Cursor(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
}

}  // namespace
}  // namespace vell::platform
