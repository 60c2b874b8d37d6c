// A whole editing session through the real program: a file on drive C:
// opened from the command line, edited from the keyboard and saved with
// ^K^D, then compared byte for byte with what the user typed.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace vell::engine {
namespace {

TEST(Session, EditsAndSavesAFile) {
  test::Harness h;
  h.WriteFile("work/notes.txt", "first line\r\nsecond\r\n\tthird\r\n");
  const char* script =
      "<End>!"              // first line!
      "^M  inserted"        // a new line after it
      "<Down><Home>^T2nd"   // second -> 2nd
      "<Down>^H^I"          // the tab goes, the line aligns under 2nd's end
      "<Ctrl-PgDn>end"      // the empty last line
      "<Home>^H"            // joined to the line above
      "^M"                  // and split again, indented like it
      "<Ctrl-PgDn>^M"       // a line end after the last line
      "<Ctrl-PgUp>^Y"       // the first line goes
      "^K^D";
  EXPECT_EQ(h.RunApp({"notes.txt"}, script), 0);
  EXPECT_EQ(h.ReadFile("work/notes.txt"),
            "  inserted\r\n2nd\r\n   third\r\n   end\r\n\x1A");
}

}  // namespace
}  // namespace vell::engine
