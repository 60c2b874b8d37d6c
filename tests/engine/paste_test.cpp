// A bracketed paste goes into the text as pasted: line ends with no
// indentation, tabs and other control bytes as they are (never a command),
// in Overwrite mode too without typing over; the cursor after it; what does
// not fit dropped after "ERROR: Out of space"; long lines broken as typed
// ones are; a file whose encoding cannot take a character refuses it.
#include <gtest/gtest.h>

#include <string>

#include "engine/control_block.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

struct PasteCase {
  const char* name;
  std::string text;
  std::string before;  // keys before the paste
  std::string paste;   // as the terminal gives it: line ends are CRs
  std::string expected;
  int cursorLine, cursorColumn;  // after the paste, 1-based as shown
};

TEST(PasteTest, GoesInAsPasted) {
  const std::string code = "int f() {\r\tif (x) {\r\t\treturn 1;\r\t}\r}\r";
  const std::string held = "int f() {\r\n\tif (x) {\r\n\t\treturn 1;\r\n\t}\r\n}\r\n";
  const PasteCase cases[] = {
      // Insert and Indent are on: Enter would indent, Tab would align.
      {"tab-indented C", "", "", code, held, 6, 1},
      {"into a line, after its indentation", "\tx;\r\n", "<End>", "a\rb", "\tx;a\r\nb\r\n", 2, 2},
      {"in Overwrite mode, inserted", "abcdef\r\n", "^V", "XY", "XYabcdef\r\n", 1, 3},
      {"keys in it are characters", "\r\n", "", "a\x0b\x04" "b\x19" "c\x11q", "a\x0b\x04" "b\x19" "c\x11q\r\n", 1, 9},
      {"past the line's end, blanks to the cursor", "ab\r\n", "<End><Right><Right>", "z", "ab  z\r\n", 1, 6},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.SetText(c.text);
    h.host.Append(c.before);
    h.host.AppendPaste(c.paste);
    h.Run("^K^D");
    EXPECT_EQ(h.Text(), c.expected);
    EXPECT_TRUE(h.cb.statusFlags & SF_MODIFIED);
    EXPECT_EQ(h.host.beeps(), 0u);
  }
}

TEST(PasteTest, TheCursorEndsAfterIt) {
  Harness h;
  h.SetText("top\r\n");
  h.host.AppendPaste("one\rtwo\rthree");
  EXPECT_THROW(h.Run(""), platform::ScriptEnded);
  EXPECT_EQ(h.ScreenRow(2).substr(1, 8), "one     ");
  EXPECT_EQ(h.ScreenRow(4).substr(1, 8), "threetop");
  EXPECT_EQ(h.ScreenRow(1).substr(1, 22), "      Line 3    Col 6 ");
}

TEST(PasteTest, WhatDoesNotFitIsDroppedAfterTheMessage) {
  Harness h;
  h.SetText("");
  std::string paste;
  for (int i = 0; i < 2000; ++i) paste += std::string(40, 'p') + "\r";  // 84 000 bytes held
  h.host.AppendPaste(paste);
  bool told = false;
  h.api.applicationEventProc = h.machine->procedures.Register([&](uint16_t, uint16_t) -> uint32_t {
    told = told || h.ScreenRow(1).substr(1, 32) == "ERROR: Out of space. Press <ESC>";
    return 0;
  });
  h.Run("<Esc>^K^D");
  EXPECT_TRUE(told);
  const std::string text = h.Text();
  EXPECT_GT(text.size(), 63000u);
  EXPECT_LE(text.size(), h.cb.textLimit - 400u) << "room left for what the lines need";
  EXPECT_EQ(text.substr(0, 42), std::string(40, 'p') + "\r\n");
  EXPECT_EQ(text.find("\r\r"), std::string::npos) << "no line end cut in two";
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "the Esc was no paste";
}

TEST(PasteTest, ALongLineIsBrokenAsATypedOneIs) {
  Harness h;
  h.SetText("");
  h.host.AppendPaste(std::string(300, 'x'));
  h.Run("<Esc>^K^D");
  EXPECT_EQ(h.Text(), std::string(242, 'x') + "\r\n" + std::string(58, 'x'));
}

// Into a UTF-8 file with characters the PC set lacks, a pasted character
// beyond ASCII would mix two encodings: it beeps, the rest goes in.
TEST(PasteTest, AFileInUtf8BytesRefusesTheCharactersItCannotTake) {
  Harness h;
  h.WriteFile("work/euro.txt", "5 \xE2\x82\xAC\n");
  EXPECT_EQ(h.RunApp({"euro.txt"}, "", [&h](platform::Machine&) {
    h.AppHost().AppendPaste("<End>");
    h.AppHost().Append("<End>");
    h.AppHost().AppendPaste("\x82!");
    h.AppHost().Append("^K^D");
  }), 0);
  EXPECT_EQ(h.ReadFile("work/euro.txt"), "<End>5 \xE2\x82\xAC!\n");
  EXPECT_EQ(h.AppHost().beeps(), 1u);
}

}  // namespace
}  // namespace vell::engine
