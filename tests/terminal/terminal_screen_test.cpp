// The terminal's screen renderer: the CP437 glyphs, the attribute styles, and
// frames (cells in, bytes out) checked by playing them on a small model of a
// terminal, so that every diff is known to leave the terminal showing the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal_cp437.h"
#include "platform/terminal_screen.h"

namespace vell::platform {
namespace {

// A terminal with autowrap off that understands what the renderer sends:
// CUP, CUF, ED 2, SGR (kept per cell as the whole sequence), DEC private
// modes (ignored), the G0 designations of ASCII and of the line-drawing set,
// CR, LF and UTF-8 text. Anything else fails the test. A character shown
// from the line-drawing set is kept as kLineDrawing + its code.
constexpr char32_t kLineDrawing = 0x110000;
// glyphs and pens hold one entry per cell, row after row, so cell (r, c) is at r * columns + c.
// Play walks through the bytes and hands each complete CSI sequence to Csi. Cursor, pen and
// character set carry over from one Play to the next, because a diff frame builds on what the
// frame before left behind.
struct ModelTerminal {
  int rows, columns;
  std::vector<char32_t> glyphs;
  std::vector<std::string> pens;
  int row = 0, column = 0;
  // A pen is kept and compared as text, so two spellings of the same style count as different
  // pens.
  std::string pen = "\x1b[0m";
  bool lineDrawing = false;

  ModelTerminal(int r, int c) : rows(r), columns(c), glyphs(r * c, U' '), pens(r * c, "\x1b[0m") {}

  // An ASSERT that fails inside Csi leaves Csi alone: Play goes on with the next byte, and the
  // test is marked as failed.
  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const uint8_t b = static_cast<uint8_t>(bytes[i]);
      // Has to come before the general ESC branch, which accepts nothing but a bracket after ESC.
      if (b == 0x1B && i + 2 < bytes.size() && bytes[i + 1] == '(') {
        ASSERT_TRUE(bytes[i + 2] == '0' || bytes[i + 2] == 'B') << "G0 designation " << bytes[i + 2];
        lineDrawing = bytes[i + 2] == '0';
        i += 3;
      } else if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
        // A CSI sequence ends at its first byte from 40h to 7Eh. For ESC[11;41H the scan passes
        // digits and semicolon and stops at H.
        size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        Csi(bytes.substr(i, end - i + 1));
        i = end + 1;
      } else if (b == '\r') {
        column = 0;
        ++i;
      } else if (b == '\n') {
        ASSERT_LT(row + 1, rows) << "a line feed on the last row would scroll";
        ++row;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "a raw control byte reached the terminal";
        ASSERT_NE(b, 0x7F) << "a raw DEL reached the terminal";
        char32_t c = b;
        // The lead byte tells how many continuation bytes follow, and each adds six bits. For C3h
        // A9h there is one: c starts as C3h & 1Fh = 3 and becomes 3 << 6 | 29h = E9h, which is é.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra) c = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "a C1 control reached the terminal";
        ASSERT_LT(row, rows);
        // The line-drawing set differs from ASCII from 5Fh to 7Eh, so other characters stay
        // untagged in either set. The tag lies just above the last Unicode code point, 10FFFFh,
        // and cannot collide with a real character.
        glyphs[row * columns + column] = lineDrawing && c >= 0x5F && c <= 0x7E ? kLineDrawing + c : c;
        pens[row * columns + column] = pen;
        // Without autowrap the cursor stays in the last column, and a further character overwrites
        // the one there.
        if (column < columns - 1) ++column;
        i += 1 + extra;
      }
    }
  }

  // Expects the whole sequence from ESC to its final byte; the parameters are what remains without
  // ESC, the bracket and that byte.
  void Csi(const std::string& sequence) {
    const char final = sequence.back();
    const std::string params = sequence.substr(2, sequence.size() - 3);
    if (!params.empty() && params[0] == '?') {
      // The messages leave out the ESC, so that a failure prints the sequence as text instead of
      // sending it to the developer's terminal.
      ASSERT_TRUE(final == 'h' || final == 'l') << sequence.substr(1);
      return;
    }
    int a = 0, b = 0;
    size_t semicolon = params.find(';');
    // stoi stops at the semicolon, so "11;41" gives a = 11 here and b = 41 below.
    if (!params.empty()) a = std::stoi(params);
    if (semicolon != std::string::npos) b = std::stoi(params.substr(semicolon + 1));
    switch (final) {
      case 'H':
        // CUP counts from 1 and the model from 0: ESC[11;41H goes to row 10, column 40, and ESC[H
        // goes to the upper left corner.
        row = params.empty() ? 0 : a - 1;
        column = params.empty() ? 0 : b - 1;
        ASSERT_TRUE(row >= 0 && row < rows && column >= 0 && column < columns) << sequence.substr(1);
        break;
      case 'C':
        column = std::min(columns - 1, column + a);
        break;
      case 'J':
        ASSERT_EQ(a, 2);
        // The clear uses the current pen and leaves the cursor in place, so a frame that relies on
        // default blanks has to reset the pen first.
        std::fill(glyphs.begin(), glyphs.end(), U' ');
        std::fill(pens.begin(), pens.end(), pen);
        break;
      case 'm':
        pen = sequence;
        break;
      default:
        FAIL() << "unexpected sequence " << sequence.substr(1);
    }
  }
};

// A screen buffer of two bytes per cell, character then attribute, with the view that the renderer
// reads it through. view.cells points into this object's own vector, so after assigning one Screen
// to another the pointer must be set again.
class Screen {
 public:
  std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
  ScreenView view;

  Screen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    view.cells = cells.data();
  }
  // Places cells at 80 per row whatever view.columns says. Text that runs past column 79 goes on
  // in the next row, and nothing checks the end of the buffer, so callers keep the text inside the
  // 25 rows.
  void Put(int row, int column, std::string_view text, uint8_t attribute = 0x07) {
    for (char c : text) {
      cells[(row * 80 + column) * 2] = static_cast<uint8_t>(c);
      cells[(row * 80 + column) * 2 + 1] = attribute;
      ++column;
    }
  }
  void Cursor(int row, int column) {
    view.cursorRow = static_cast<uint8_t>(row);
    view.cursorColumn = static_cast<uint8_t>(column);
  }
};

// The terminal shows the screen: every shown cell's glyph and pen, and the cursor.
// `unicode`: the glyphs as UTF-8, else as narrow glyphs.
char32_t Expected(uint8_t character, bool unicode) {
  if (unicode) return cp437::Glyph(character);
  const cp437::NarrowGlyph glyph = cp437::Narrow(character);
  // Tagged in the same way as in ModelTerminal::Play, so a comparison also notices the right
  // letter sent in the wrong character set.
  return glyph.lineDrawing ? kLineDrawing + glyph.character : glyph.character;
}

// Compares the model with the part of the screen whose upper left cell is (top, left). Monochrome
// and blink are taken from the view, but colour and unicode belong to the renderer, so the caller
// must pass the values that the renderer used for the frame.
void ExpectShows(const ModelTerminal& terminal, const Screen& screen, int top = 0, int left = 0,
                 bool colour = true, bool unicode = true) {
  AttributeStyle style{colour, screen.view.monochrome, screen.view.blink};
  int mismatches = 0;
  std::vector<std::string> sgr(256);
  // Made once for all 256 attributes, as the loop below needs one for each shown cell.
  for (int a = 0; a < 256; ++a) sgr[a] = AttributeSgr(static_cast<uint8_t>(a), style);
  const int width = screen.view.columns;
  for (int r = 0; r < terminal.rows; ++r) {
    for (int c = 0; c < terminal.columns; ++c) {
      if (r + top >= 25 || c + left >= width) {
        // Beyond the screen the terminal shows nothing.
        if (terminal.glyphs[r * terminal.columns + c] != U' ' && ++mismatches <= 5) {
          ADD_FAILURE() << "something beyond the screen at terminal row " << r << ", column " << c;
        }
        // The pen is not compared out here, since just the glyph is required to be blank.
        continue;
      }
      // Rows are as wide as the view, not as the buffer: with 40 columns, row 1 starts at cell 40,
      // byte 80.
      const uint8_t character = screen.cells[((r + top) * width + c + left) * 2];
      const uint8_t attribute = screen.cells[((r + top) * width + c + left) * 2 + 1];
      // Hidden text is expected as a blank, but still with the pen of its attribute.
      const char32_t glyph = AttributeHidesText(attribute, style) ? U' ' : Expected(character, unicode);
      if (terminal.glyphs[r * terminal.columns + c] != glyph ||
          terminal.pens[r * terminal.columns + c] != sgr[attribute]) {
        // Reports five cells at most, counted together with those beyond the screen, so that a
        // frame shifted by one column does not flood the log.
        if (++mismatches <= 5) ADD_FAILURE() << "cell at terminal row " << r << ", column " << c;
      }
    }
  }
  // The terminal's cursor is relative to the shown part: screen row 24 with top 1 is terminal row
  // 23.
  EXPECT_EQ(terminal.row, screen.view.cursorRow - top);
  EXPECT_EQ(terminal.column, screen.view.cursorColumn - left);
}

TEST(Cp437Test, EveryCodeHasAPrintableGlyph) {
  for (int code = 0; code < 256; ++code) {
    const char32_t g = cp437::Glyph(static_cast<uint8_t>(code));
    // Rules out the C0 controls, DEL and the C1 controls, which a terminal would obey instead of
    // showing; ModelTerminal::Play refuses the same ranges.
    EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << "code " << code;
  }
  struct Known {
    uint8_t code;
    char32_t glyph;
  };
  for (Known k : std::vector<Known>{{0x00, U' '}, {0x01, U'☺'}, {0x1B, U'←'}, {0x7F, U'⌂'},
                                    {0x80, U'Ç'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'},
                                    {0xD9, U'┘'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}}) {
    EXPECT_EQ(cp437::Glyph(k.code), k.glyph) << "code " << int{k.code};
  }
  EXPECT_EQ(cp437::Utf8(0xC4), "\u2500");
  EXPECT_EQ(cp437::FromUnicode(U'é'), 0x82);
  EXPECT_EQ(cp437::FromUnicode(U'A'), 'A');
  EXPECT_EQ(cp437::FromUnicode(U'☺'), std::nullopt) << "typed text never becomes a control code";
}

// Without UTF-8: the frame's lines from the line-drawing set (double lines
// drawn single), other glyphs as ASCII, and nothing but ASCII bytes.
TEST(Cp437Test, NarrowGlyphsForATerminalWithoutUtf8) {
  struct Known {
    uint8_t code;
    char character;
    bool lineDrawing;
  };
  // In the line-drawing set l, k, m and j are corners, q and x the straight lines and n the
  // crossing. DAh and C9h, a single and a double corner, therefore share the letter l.
  for (Known k : std::vector<Known>{{0xDA, 'l', true}, {0xBF, 'k', true}, {0xC0, 'm', true},
                                    {0xD9, 'j', true}, {0xC4, 'q', true}, {0xB3, 'x', true},
                                    {0xC9, 'l', true}, {0xCD, 'q', true}, {0xBA, 'x', true},
                                    {0xC5, 'n', true}, {0xB1, 'a', true}, {0xF8, 'f', true},
                                    {'A', 'A', false}, {'~', '~', false}, {0x82, 'e', false},
                                    {0x9A, 'U', false}, {0xFF, ' ', false}, {0x00, ' ', false},
                                    {0x1A, '>', false}, {0x7F, '^', false}}) {
    const cp437::NarrowGlyph glyph = cp437::Narrow(k.code);
    EXPECT_EQ(glyph.character, k.character) << "code " << std::hex << int{k.code};
    EXPECT_EQ(glyph.lineDrawing, k.lineDrawing) << "code " << std::hex << int{k.code};
  }
  for (int code = 0; code < 256; ++code) {
    const cp437::NarrowGlyph glyph = cp437::Narrow(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << "code " << code;
    // Below 5Fh the set has no drawings of its own, so a glyph flagged there would come out as
    // plain ASCII.
    EXPECT_TRUE(!glyph.lineDrawing || glyph.character >= 0x5F) << "code " << code << ": not in the set";
    EXPECT_TRUE(code < 0x20 || code >= 0x7F || glyph.character == code) << "ASCII stands for itself";
  }
}

// Bits 0 to 2 of an attribute are the foreground, bit 3 its intensity, bits 4 to 6 the background.
// Take 1Eh: foreground 14 is bright 6, and CGA 6 is ANSI 3, hence 93; background 1 is ANSI 4,
// hence 44.
TEST(AttributeSgrTest, ColoursIntensityBlinkAndTheMonochromeStyles) {
  struct Case {
    uint8_t attribute;
    AttributeStyle style;
    const char* sgr;
  };
  // The values are colour, monochrome and blink, in that order. mono has colour set as well, so
  // its cases also show that mode 7 takes precedence over colour.
  const AttributeStyle colour{true, false, true}, bright{true, false, false},
      plain{false, false, true}, mono{true, true, true};
  // Each expected sequence begins with 0 and so sets the complete pen. ModelTerminal depends on
  // this when it keeps just the latest sequence.
  for (const Case& c : std::vector<Case>{
           // CGA blue 1 and red 4 are ANSI 4 and 1.
           {0x17, colour, "\x1b[0;37;44m"},
           {0x41, colour, "\x1b[0;34;41m"},
           {0x1E, colour, "\x1b[0;93;44m"},
           {0x0F, colour, "\x1b[0;97;40m"},
           {0x70, colour, "\x1b[0;30;47m"},
           {0x08, colour, "\x1b[0;90;40m"},
           // bit 7: blink, or a bright background
           {0x9F, colour, "\x1b[0;97;44;5m"},
           {0x9F, bright, "\x1b[0;97;104m"},
           // without colour: intensity as bold, a lighter background as reverse
           {0x17, plain, "\x1b[0m"},
           {0x0F, plain, "\x1b[0;1m"},
           {0x70, plain, "\x1b[0;7m"},
           {0x74, plain, "\x1b[0;7m"},
           {0x1F, plain, "\x1b[0;1m"},
           {0x9F, plain, "\x1b[0;1m"},
           // mode 7: intensity, underline (foreground 1), reverse (70h)
           {0x07, mono, "\x1b[0m"},
           {0x0F, mono, "\x1b[0;1m"},
           {0x01, mono, "\x1b[0;4m"},
           {0x09, mono, "\x1b[0;1;4m"},
           {0x70, mono, "\x1b[0;7m"},
           {0x87, mono, "\x1b[0;5m"},
       }) {
    EXPECT_EQ(AttributeSgr(c.attribute, c.style), c.sgr)
        << "attribute " << std::hex << int{c.attribute} << (c.style.monochrome ? " mono" : "")
        << (c.style.colour ? "" : " no colour") << (c.style.blink ? "" : " bright");
  }
  EXPECT_TRUE(AttributeHidesText(0x00, mono));
  EXPECT_TRUE(AttributeHidesText(0x88, mono));
  EXPECT_FALSE(AttributeHidesText(0x00, colour)) << "colours draw black on black themselves";
  // In 77h foreground and background are equal, which neither bold nor reverse can express, so the
  // text itself has to be blanked.
  EXPECT_TRUE(AttributeHidesText(0x77, plain));
}

// Joins a screen, the renderer under test and a model of the terminal it writes to. The renderer
// sends differences from what it sent before, so every frame must also reach the model; going
// through Frame keeps the two in step.
class TerminalScreenTest : public ::testing::Test {
 protected:
  Screen screen;
  TerminalScreen renderer;
  ModelTerminal terminal{25, 80};

  // Returns the bytes after playing them, so a test can check both the exact output and the
  // picture it leaves.
  std::string Frame() {
    std::string bytes = renderer.Frame(screen.view);
    terminal.Play(bytes);
    return bytes;
  }
};

TEST_F(TerminalScreenTest, FirstFrameDrawsEverythingAndTheCursor) {
  // The length is given because the text contains a NUL, where a plain literal would end. The ESC
  // sequence and the control codes in it are screen characters and must arrive as glyphs, not act
  // on the terminal.
  screen.Put(0, 0, std::string_view("\xDA\xC4\xBF Vell \x1b[31m\x00\x07\x0a\x0d\xff", 19));
  screen.Put(24, 0, " ^K^D saves file", 0x70);
  screen.Put(10, 5, "blue", 0x17);
  screen.Cursor(3, 7);
  std::string bytes = Frame();
  // rfind with position 0 tests for a prefix: it can match at the very start or not at all.
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "starts from a clear terminal";
  ExpectShows(terminal, screen);
  EXPECT_EQ(Frame(), "") << "nothing changed, nothing sent";
}

TEST_F(TerminalScreenTest, DiffSendsOnlyTheChangedCells) {
  screen.Cursor(0, 0);
  Frame();
  screen.Put(10, 40, "x");
  // No SGR is sent, because the first frame left the pen of 07h in force. Afterwards the cursor
  // has to go back to where the screen has it, at the upper left.
  EXPECT_EQ(Frame(), "\x1b[11;41Hx\x1b[H");
  screen.Cursor(10, 41);
  EXPECT_EQ(Frame(), "\x1b[11;42H") << "a cursor move alone";
  // The terminal's cursor already waits at column 41, so no move is needed before the text, and
  // writing two cells takes it to column 43.
  screen.Put(10, 41, "yz", 0x70);
  screen.Cursor(10, 43);
  EXPECT_EQ(Frame(), "\x1b[0;30;47myz") << "the cursor is already where the text ends";
  // Two changes three cells apart on one row: the unchanged cells between
  // cost less to write again than a cursor move.
  screen.Put(5, 10, "a");
  screen.Put(5, 13, "b");
  screen.Cursor(5, 14);
  // Two blanks for columns 11 and 12 take two bytes, where ESC[2C would take four. The SGR is
  // needed because the previous frame ended with the pen of 70h.
  EXPECT_EQ(Frame(), "\x1b[6;11H\x1b[0;37;40ma  b");
  ExpectShows(terminal, screen);
}

TEST_F(TerminalScreenTest, SynchronizedOutputWrapsEachFrame) {
  renderer.synchronized = true;
  std::string first = Frame();
  EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
  // The closing sequence is 8 bytes long.
  EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
  // An unchanged screen sends nothing at all, not even an empty pair of brackets.
  EXPECT_EQ(Frame(), "");
  screen.Put(1, 1, "q");
  EXPECT_EQ(Frame(), "\x1b[?2026h\x1b[2;2Hq\x1b[H\x1b[?2026l");
}

TEST_F(TerminalScreenTest, WithoutColourOnlyBoldAndReverseAreSent) {
  renderer.colour = false;
  // Gives every attribute one cell: 200, for instance, lands in row 2, column 40.
  for (int a = 0; a < 256; ++a) screen.Put(a / 80, a % 80, "#", static_cast<uint8_t>(a));
  std::string bytes = Frame();
  ExpectShows(terminal, screen, 0, 0, false);
  // Picks out the SGR sequences by their leading 0; cursor moves do not match, as their
  // coordinates count from 1.
  for (size_t at = bytes.find("\x1b[0"); at != std::string::npos; at = bytes.find("\x1b[0", at + 1)) {
    std::string sgr = bytes.substr(at, bytes.find('m', at) - at + 1);
    EXPECT_TRUE(sgr == "\x1b[0m" || sgr == "\x1b[0;1m" || sgr == "\x1b[0;7m" || sgr == "\x1b[0;1;7m")
        << sgr.substr(1);
  }
}

TEST_F(TerminalScreenTest, MonochromeCellsOfTheNonDisplayAttributeShowBlank) {
  screen.view.monochrome = true;
  screen.Put(2, 2, "secret", 0x00);
  screen.Put(3, 2, "under", 0x01);
  Frame();
  ExpectShows(terminal, screen);
  // Looked at directly, because ExpectShows takes its own expectation from AttributeHidesText.
  EXPECT_EQ(terminal.glyphs[2 * 80 + 2], U' ');
}

// With 24 of 25 rows visible, the shown part starts at row 0 until the cursor reaches row 24,
// which pushes it to row 1.
TEST_F(TerminalScreenTest, ASmallerTerminalShowsThePartAroundTheCursor) {
  terminal = ModelTerminal(24, 80);
  renderer.SetTerminalSize(24, 80);
  screen.Put(24, 0, "hint line");
  screen.Put(0, 0, "title");
  screen.Cursor(5, 5);
  Frame();
  ExpectShows(terminal, screen, 0);
  screen.Cursor(24, 3);
  Frame();
  ExpectShows(terminal, screen, 1);
  screen.Cursor(10, 3);
  // The part still starts at row 1, so screen row 10 is terminal row 9, sent as 10 counting from
  // 1.
  EXPECT_EQ(Frame(), "\x1b[10;4H") << "the shown part moves only when the cursor leaves it";
  screen.Cursor(0, 0);
  Frame();
  ExpectShows(terminal, screen, 0);

  terminal = ModelTerminal(25, 60);
  renderer.SetTerminalSize(25, 60);
  screen.Cursor(2, 70);
  Frame();
  // Column 70 has to be the last of 60 shown columns, so the part begins at 70 - 60 + 1 = 11.
  ExpectShows(terminal, screen, 0, 11);
}

TEST_F(TerminalScreenTest, ANewTerminalSizeOrAnInvalidatedScreenIsDrawnWhole) {
  Frame();
  renderer.SetTerminalSize(25, 80);
  EXPECT_EQ(Frame(), "") << "the same size is no change";
  // Larger than the screen: ExpectShows also checks that the 5 extra rows and 20 extra columns
  // stay blank.
  renderer.SetTerminalSize(30, 100);
  terminal = ModelTerminal(30, 100);
  std::string bytes = Frame();
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  ExpectShows(terminal, screen);
  renderer.Invalidate();
  EXPECT_NE(Frame().find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalScreenTest, WithoutUtf8TheFrameIsDrawnWithTheLineDrawingSet) {
  renderer.unicode = false;
  screen.Put(0, 0, "\xDA\xC4\xC4\xBF");
  screen.Put(1, 0, "\xB3\x82\xDB\xB3 caf\x82");
  screen.Put(2, 0, "\xC0\xC4\xC4\xD9", 0x70);
  screen.Cursor(1, 1);
  const std::string first = Frame();
  ExpectShows(terminal, screen, 0, 0, true, false);
  // Both searches find the same place when ESC(B directly follows the first clear.
  EXPECT_EQ(first.find("\x1b[2J\x1b(B"), first.find("\x1b[2J")) << "a full frame starts in ASCII";
  EXPECT_FALSE(terminal.lineDrawing) << "and ends in it";
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; }));
  EXPECT_NE(first.find("\x1b(0lqqk"), std::string::npos) << "one switch for a run of lines";

  screen.Put(1, 2, "\xC4");
  screen.Cursor(1, 4);
  // The cursor moves over unchanged cells by writing them again, each in its set.
  EXPECT_EQ(Frame(), "e\x1b(0qx\x1b(B");
  ExpectShows(terminal, screen, 0, 0, true, false);
  renderer.unicode = true;
  EXPECT_NE(Frame().find("\x1b[2J"), std::string::npos) << "a change of the character set draws all";
  ExpectShows(terminal, screen);
}

// Random edits, cursor moves and attribute changes, frame after frame, on
// terminals as large as the screen and smaller (the shown part follows the
// cursor), in colour, without colour and in mode 7, with the style, the
// screen width and the terminal's size changing on the way.
TEST_F(TerminalScreenTest, RandomEditsAlwaysLeaveTheTerminalShowingTheScreen) {
  struct Case {
    int rows, columns;
    bool colour, monochrome;
    bool restyle;  // switch colour, blink and mode 7 now and then
    bool resize;   // change the terminal's size now and then
    // Rows of the table with six values leave this at its default and run with UTF-8.
    bool unicode = true;
  };
  for (const Case& c : std::vector<Case>{
           {25, 80, true, false, false, false},
           {24, 80, true, false, false, false},
           {20, 60, true, false, false, false},
           {25, 80, false, false, false, false},
           {24, 80, true, true, false, false},
           {20, 60, false, false, true, false},
           {25, 80, true, false, true, true},
           {25, 80, true, false, false, false, false},
           {20, 60, false, false, true, true, false},
       }) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << (c.colour ? "" : " no colour")
                                    << (c.monochrome ? " mode 7" : "") << (c.restyle ? " restyled" : "")
                                    << (c.resize ? " resized" : "") << (c.unicode ? "" : " no UTF-8"));
    Screen fresh;
    screen = fresh;
    // The assignment also copied the pointer into fresh's cells. Without this line the renderer
    // would go on reading those, and no later edit would reach it.
    screen.view.cells = screen.cells.data();
    screen.view.monochrome = c.monochrome;
    renderer = TerminalScreen();
    renderer.colour = c.colour;
    renderer.unicode = c.unicode;
    renderer.SetTerminalSize(c.rows, c.columns);
    terminal = ModelTerminal(c.rows, c.columns);
    // A fixed seed for each case makes a failure repeatable. Cases that differ just in colour,
    // monochrome or unicode start from the same seed, such as 2580 for 25x80 without restyling and
    // resizing.
    std::mt19937 random(c.rows * 100 + c.columns + c.restyle * 7 + c.resize * 13);
    // The test's own record of where the shown part begins. It carries over from step to step, as
    // the part depends on earlier cursor positions, and starts at 0 together with the new
    // renderer.
    int top = 0, left = 0;
    for (int step = 0; step < 400; ++step) {
      if (c.restyle && random() % 10 == 0) {
        switch (random() % 4) {
          case 0: renderer.colour = !renderer.colour; break;
          case 1: screen.view.monochrome = !screen.view.monochrome; break;
          case 2: screen.view.blink = !screen.view.blink; break;
          // The same buffer is then read with a different row length, so nearly every cell moves.
          default: screen.view.columns = screen.view.columns == 80 ? 40 : 80; break;
        }
      }
      if (c.resize && random() % 15 == 0) {
        // The terminal keeps what it showed, cut or padded: the new frame
        // must draw everything again.
        const int rows = 10 + random() % 20, columns = 30 + random() % 70;
        renderer.SetTerminalSize(rows, columns);
        terminal = ModelTerminal(rows, columns);
        // On a blank model a skipped blank cell would go unnoticed; among question marks it shows.
        std::fill(terminal.glyphs.begin(), terminal.glyphs.end(), U'?');
      }
      const int width = screen.view.columns;
      const int edits = random() % 40;
      for (int e = 0; e < edits; ++e) {
        const int at = random() % (width * 25);
        screen.cells[at * 2] = static_cast<uint8_t>(random());
        // About one edit in four gets a random attribute and the others 17h, which mixes long runs
        // of one pen with sudden changes.
        screen.cells[at * 2 + 1] = static_cast<uint8_t>(random() % 4 == 0 ? random() : 0x17);
      }
      // Both branches leave the cursor inside the current width, which may just have dropped from
      // 80 to 40.
      if (random() % 3 == 0) {
        screen.Cursor(random() % 25, random() % width);
      } else {  // a step, as typing and cursor keys move it
        screen.Cursor(std::clamp<int>(screen.view.cursorRow + static_cast<int>(random() % 3) - 1, 0, 24),
                      std::clamp<int>(screen.view.cursorColumn + static_cast<int>(random() % 5) - 2, 0, width - 1));
      }
      Frame();
      const int shownRows = std::min(terminal.rows, 25), shownColumns = std::min(terminal.columns, width);
      // Moves the part no further than the cursor demands: with 20 rows shown from row 0, a cursor
      // in row 22 makes top 22 - 20 + 1 = 3. The clamp afterwards matters when the terminal has
      // grown, as a top of 12 with 20 rows would reach beyond the screen and becomes 5.
      if (screen.view.cursorRow < top) top = screen.view.cursorRow;
      if (screen.view.cursorRow >= top + shownRows) top = screen.view.cursorRow - shownRows + 1;
      if (screen.view.cursorColumn < left) left = screen.view.cursorColumn;
      if (screen.view.cursorColumn >= left + shownColumns) left = screen.view.cursorColumn - shownColumns + 1;
      top = std::clamp(top, 0, 25 - shownRows);
      left = std::clamp(left, 0, width - shownColumns);
      // Uses the renderer's present colour setting, since restyling may have switched it, while
      // unicode stays as the case set it.
      ExpectShows(terminal, screen, top, left, renderer.colour, c.unicode);
      // Ends at the first bad frame, because the following diffs would build on a wrong picture.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vell::platform
