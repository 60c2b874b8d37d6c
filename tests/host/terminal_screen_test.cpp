// The terminal's screen renderer: the CP437 glyphs, the attribute styles, and
// frames (cells in, bytes out) checked by playing them on a small model of a
// terminal, so that every diff is known to leave the terminal showing the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "host/terminal_screen.h"
#include "support/model_terminal.h"
#include "support/printing.h"

namespace vell::platform {
namespace {

using test::ApplySgr;
using test::AttributeName;
using test::kLineDrawing;
using test::ModelPen;
using test::ModelTerminal;
using test::Parameters;
using test::TerminalText;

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

// What a cell shows: its glyph and pen; of a blank only the colour it shows
// and its underline.
bool LooksAlike(char32_t glyph, const ModelPen& pen, char32_t otherGlyph, const ModelPen& other) {
  if (glyph != otherGlyph) return false;
  if (glyph != U' ') return pen == other;
  auto shown = [](const ModelPen& p) { return p.reverse ? 100 + p.foreground : p.background; };
  return shown(pen) == shown(other) && pen.underline == other.underline;
}

// The glyph the terminal shows for `character`: the CP437 glyph where
// `unicode`, else the narrow glyph.
char32_t Expected(uint8_t character, bool unicode) {
  if (unicode) return cp437::Glyph(character);
  const cp437::NarrowGlyph glyph = cp437::Narrow(character);
  return glyph.lineDrawing ? kLineDrawing + glyph.character : glyph.character;
}

// The terminal shows the screen: every shown cell's glyph and pen, nothing
// beyond the screen, and the cursor; its margins are the whole screen.
// `unicode`: the glyphs as UTF-8, else as narrow glyphs.
void ExpectShows(const ModelTerminal& terminal, const Screen& screen, int top = 0, int left = 0,
                 bool colour = true, bool unicode = true) {
  AttributeStyle style{colour, screen.view.monochrome, screen.view.blink};
  int mismatches = 0;
  std::vector<ModelPen> pens(256);
  for (int a = 0; a < 256; ++a) {
    const std::string sgr = AttributeSgr(static_cast<uint8_t>(a), style);
    pens[a] = ApplySgr(ModelPen{}, Parameters(sgr.substr(2, sgr.size() - 3)));
  }
  const int width = screen.view.columns;
  for (int r = 0; r < terminal.rows; ++r) {
    for (int c = 0; c < terminal.columns; ++c) {
      const char32_t glyph = terminal.glyphs[r * terminal.columns + c];
      const ModelPen& pen = terminal.pens[r * terminal.columns + c];
      if (r + top >= 25 || c + left >= width) {
        // Beyond the screen the terminal shows nothing.
        if (!LooksAlike(glyph, pen, U' ', ModelPen{}) && ++mismatches <= 5) {
          ADD_FAILURE() << "something beyond the screen at terminal row " << r << ", column " << c;
        }
        continue;
      }
      const uint8_t character = screen.cells[((r + top) * width + c + left) * 2];
      const uint8_t attribute = screen.cells[((r + top) * width + c + left) * 2 + 1];
      const char32_t want = AttributeHidesText(attribute, style) ? U' ' : Expected(character, unicode);
      // In UTF-8 a box piece may come in the line-drawing set, where it looks the same.
      const char piece = cp437::ExactLineDrawing(character);
      const bool samePiece = unicode && piece != 0 && want != U' ' && glyph == kLineDrawing + static_cast<char32_t>(piece);
      if (!samePiece && !LooksAlike(glyph, pen, want, pens[attribute]) && ++mismatches <= 5) {
        ADD_FAILURE() << "cell at terminal row " << r << ", column " << c << " shows U+" << std::hex
                      << unsigned{glyph} << ", the screen has U+" << unsigned{want} << " in "
                      << AttributeName(attribute);
      }
    }
  }
  EXPECT_EQ(terminal.row, screen.view.cursorRow - top);
  EXPECT_EQ(terminal.column, screen.view.cursorColumn - left);
  EXPECT_EQ(terminal.marginTop, 0);
  EXPECT_EQ(terminal.marginBottom, terminal.rows - 1);
}

TEST(Cp437Test, EveryCodeHasAPrintableGlyph) {
  for (int code = 0; code < 256; ++code) {
    const char32_t g = cp437::Glyph(static_cast<uint8_t>(code));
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
    EXPECT_TRUE(!glyph.lineDrawing || glyph.character >= 0x5F) << "code " << code << ": not in the set";
    EXPECT_TRUE(code < 0x20 || code >= 0x7F || glyph.character == code) << "ASCII stands for itself";
  }
}

TEST(AttributeSgrTest, ColoursIntensityBlinkAndTheMonochromeStyles) {
  struct Case {
    uint8_t attribute;
    AttributeStyle style;
    const char* sgr;
  };
  const AttributeStyle colour{true, false, true}, bright{true, false, false},
      plain{false, false, true}, mono{true, true, true};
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
    EXPECT_EQ(TerminalText(AttributeSgr(c.attribute, c.style)), TerminalText(c.sgr))
        << "attribute " << AttributeName(c.attribute) << (c.style.monochrome ? " mono" : "")
        << (c.style.colour ? "" : " no colour") << (c.style.blink ? "" : " bright");
  }
  EXPECT_TRUE(AttributeHidesText(0x00, mono));
  EXPECT_TRUE(AttributeHidesText(0x88, mono));
  EXPECT_FALSE(AttributeHidesText(0x00, colour)) << "colours draw black on black themselves";
  EXPECT_TRUE(AttributeHidesText(0x77, plain));
}

// A change of pen sends only the parts that change, or a reset and the new
// pen's parts where that is shorter.
TEST(SgrChangeTest, SendsOnlyWhatChangesOrAResetWhereShorter) {
  struct Case {
    Pen from, to;
    const char* sgr;
  };
  const Pen whiteOnBlue{7, 4}, bold{-1, -1, true}, boldReverse{-1, -1, true, false, true};
  const Pen everything{-1, -1, true, true, true, true};
  for (const Case& c : std::vector<Case>{
           {whiteOnBlue, whiteOnBlue, ""},
           {whiteOnBlue, {3, 4}, "\x1b[33m"},
           {whiteOnBlue, {0, 7}, "\x1b[30;47m"},
           {whiteOnBlue, {15, 12}, "\x1b[97;104m"},
           {whiteOnBlue, {}, "\x1b[m"},
           {{}, whiteOnBlue, "\x1b[37;44m"},
           {boldReverse, {-1, -1, false, false, true}, "\x1b[22m"},
           {bold, {}, "\x1b[m"},
           {everything, bold, "\x1b[0;1m"},
           {{}, {-1, -1, false, false, false, true}, "\x1b[5m"},
       }) {
    EXPECT_EQ(TerminalText(SgrChange(c.from, c.to)), TerminalText(c.sgr))
        << TerminalText(AbsoluteSgr(c.from)) << " to " << TerminalText(AbsoluteSgr(c.to));
  }
}

class TerminalScreenTest : public ::testing::Test {
 protected:
  Screen screen;
  TerminalScreen renderer;
  ModelTerminal terminal{25, 80};

  std::string Frame() {
    std::string bytes = renderer.Frame(screen.view);
    terminal.Play(bytes);
    return bytes;
  }
  // The next frame as TerminalText, for comparing with what it should be.
  std::string Sent() { return TerminalText(Frame()); }
};

TEST_F(TerminalScreenTest, FirstFrameDrawsEverythingAndTheCursor) {
  screen.Put(0, 0, std::string_view("\xDA\xC4\xBF Vell \x1b[31m\x00\x07\x0a\x0d\xff", 19));
  screen.Put(24, 0, " ^K^D saves file", 0x70);
  screen.Put(10, 5, "blue", 0x17);
  screen.Cursor(3, 7);
  std::string bytes = Frame();
  // It starts from a terminal cleared to the most common blank's colour.
  EXPECT_EQ(bytes.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u) << "starts from a clear terminal";
  ExpectShows(terminal, screen);
  EXPECT_EQ(Frame(), "") << "nothing changed, nothing sent";
}

TEST_F(TerminalScreenTest, DiffSendsOnlyTheChangedCells) {
  screen.Cursor(0, 0);
  Frame();
  screen.Put(10, 40, "x");
  EXPECT_EQ(Sent(), TerminalText("\x1b[11;41Hx\x1b[H"));
  screen.Cursor(10, 41);
  EXPECT_EQ(Sent(), TerminalText("\x1b[11;42H")) << "a cursor move alone";
  screen.Put(10, 41, "yz", 0x70);
  screen.Cursor(10, 43);
  EXPECT_EQ(Sent(), TerminalText("\x1b[30;47myz")) << "the cursor is already where the text ends";
  // Two changes three cells apart on one row: the unchanged cells between
  // cost less to write again than a cursor move.
  screen.Put(5, 10, "a");
  screen.Put(5, 13, "b");
  screen.Cursor(5, 14);
  EXPECT_EQ(Sent(), TerminalText("\x1b[6;11H\x1b[37;40ma  b"));
  ExpectShows(terminal, screen);
}

TEST_F(TerminalScreenTest, SynchronizedOutputWrapsEachFrame) {
  renderer.synchronized = true;
  std::string first = Frame();
  EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
  EXPECT_EQ(Frame(), "");
  screen.Put(1, 1, "q");
  EXPECT_EQ(Sent(), TerminalText("\x1b[?2026h\x1b[C\nq\x1b[H\x1b[?2026l"));
}

TEST_F(TerminalScreenTest, WithoutColourOnlyBoldAndReverseAreSent) {
  renderer.colour = false;
  for (int a = 0; a < 256; ++a) screen.Put(a / 80, a % 80, "#", static_cast<uint8_t>(a));
  std::string bytes = Frame();
  ExpectShows(terminal, screen, 0, 0, false);
  // Every SGR sets or clears bold and reverse only.
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const size_t end = bytes.find_first_of("@ABCDGHJKLMPXdmr", at + 2);
    if (bytes[end] != 'm') continue;
    for (int p : Parameters(bytes.substr(at + 2, end - at - 2))) {
      EXPECT_TRUE(p == 0 || p == 1 || p == 22 || p == 7 || p == 27) << TerminalText(bytes.substr(at, end - at + 1));
    }
  }
}

TEST_F(TerminalScreenTest, MonochromeCellsOfTheNonDisplayAttributeShowBlank) {
  screen.view.monochrome = true;
  screen.Put(2, 2, "secret", 0x00);
  screen.Put(3, 2, "under", 0x01);
  Frame();
  ExpectShows(terminal, screen);
  EXPECT_EQ(terminal.glyphs[2 * 80 + 2], U' ');
}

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
  EXPECT_EQ(Sent(), TerminalText("\x1b[10d")) << "the shown part moves only when the cursor leaves it";
  screen.Cursor(0, 0);
  Frame();
  ExpectShows(terminal, screen, 0);

  terminal = ModelTerminal(25, 60);
  renderer.SetTerminalSize(25, 60);
  screen.Cursor(2, 70);
  Frame();
  ExpectShows(terminal, screen, 0, 11);
}

TEST_F(TerminalScreenTest, ANewTerminalSizeOrAnInvalidatedScreenIsDrawnWhole) {
  Frame();
  renderer.SetTerminalSize(25, 80);
  EXPECT_EQ(Frame(), "") << "the same size is no change";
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
  screen.Put(2, 0, "\xC0\xC4\xC4\xD9");
  screen.Put(3, 0, "\xC4\xC4", 0x70);
  screen.Put(3, 2, "x");  // the frame ends in the pen of row 1
  screen.Cursor(1, 1);
  const std::string first = Frame();
  ExpectShows(terminal, screen, 0, 0, true, false);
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

// In UTF-8, on a terminal whose line-drawing set serves under UTF-8 too, a
// run of four box pieces or more goes out in that set, fewer go out in
// UTF-8, and so do the pieces the set draws only nearly (double lines).
TEST_F(TerminalScreenTest, InUtf8ARunOfBoxPiecesGoesOutInTheLineDrawingSet) {
  renderer.lineDrawingRuns = true;
  screen.Put(0, 0, "\xDA\xC4\xC4\xC4\xC4\xBF");
  screen.Put(1, 0, "\xB3 ab \xB3");
  screen.Put(2, 0, "\xC0\xC4\xD9 \xCD\xCD\xCD\xCD\xCD");
  screen.Cursor(1, 2);
  const std::string first = Frame();
  ExpectShows(terminal, screen);
  EXPECT_NE(first.find("\x1b(0lqqqqk"), std::string::npos) << "one switch for the run";
  EXPECT_NE(first.find("\u2502 ab \u2502"), std::string::npos) << "single pieces in UTF-8";
  EXPECT_NE(first.find("\u2550\u2550\u2550\u2550\u2550"), std::string::npos) << "double lines in UTF-8";
  EXPECT_FALSE(terminal.lineDrawing) << "the frame ends in ASCII";

  screen.Put(4, 0, "\xC0\xC4\xD9");
  EXPECT_NE(Frame().find("\x1b[5H\u2514\u2500\u2518"), std::string::npos) << "a run of three alone in UTF-8";
  ExpectShows(terminal, screen);

  // A window's right edge, drawn down the last column after its rows.
  for (int row = 5; row < 12; ++row) {
    screen.Put(row, 0, "\xB3 text");
    screen.Put(row, 79, "\xB3");
  }
  EXPECT_NE(Frame().find("\x1b(0x\nx\nx\nx\nx\nx\nx"), std::string::npos) << "one switch down the column";
  ExpectShows(terminal, screen);

  renderer.lineDrawingRuns = false;
  renderer.Invalidate();
  EXPECT_EQ(Frame().find("\x1b(0"), std::string::npos);
  ExpectShows(terminal, screen);
}

// A character typed mid-line in a framed window: the tail shifts by insert
// character, the frame's cell that it pushes off the right edge is written
// again, the status line's column digit changes, and the cursor comes back
// by a restore of the place saved where the character left it, with the
// text's pen, so that the next character costs the same.
TEST_F(TerminalScreenTest, ACharacterTypedMidLineComesBackByARestoreOfItsPlace) {
  for (int row = 0; row < 25; ++row) {
    screen.Put(row, 0, std::string(80, ' '), 0x17);
    screen.Put(row, 0, "\xB3", 0x17);
    screen.Put(row, 79, "\xB3", 0x17);
  }
  screen.Put(1, 1, " Line 5    Col 31 ", 0x07);
  screen.Put(6, 1, "that they so like the are them you may it no her", 0x17);
  screen.Cursor(6, 31);
  Frame();
  for (const char digit : {'2', '3'}) {
    uint8_t* line = screen.cells.data() + 6 * 80 * 2;
    std::memmove(line + screen.view.cursorColumn * 2 + 2, line + screen.view.cursorColumn * 2,
                 (78 - screen.view.cursorColumn) * 2);
    screen.Put(6, screen.view.cursorColumn, "x", 0x17);
    screen.Put(1, 16, std::string(1, digit), 0x07);
    screen.Cursor(6, screen.view.cursorColumn + 1);
    EXPECT_EQ(Sent(), TerminalText("\x1b[@x\x1b" "7\x1b[80G\u2502\x1b[2;17H\x1b[40m" + std::string(1, digit) + "\x1b" "8"))
        << "column 3" << digit;
    ExpectShows(terminal, screen);
  }
}

// Random edits, frame after frame, on terminals as large as the screen,
// smaller (the shown part follows the cursor) and larger, in colour, without
// colour and in mode 7, on terminals that erase in the pen's colour and on
// those that do not, with the style, the screen width and the terminal's
// size changing on the way. The edits are those a window makes: cells
// written, rows of text drawn, rows that scroll inside a band of rows (at
// the screen's edges too), a row whose tail shifts, runs of blanks.
TEST_F(TerminalScreenTest, RandomEditsAlwaysLeaveTheTerminalShowingTheScreen) {
  struct Case {
    int rows, columns;
    bool colour, monochrome;
    bool restyle;  // switch colour, blink and mode 7 now and then
    bool resize;   // change the terminal's size now and then
    bool bce = true;
    bool unicode = true;
    bool lineDrawingRuns = false;  // box pieces drawn and written in runs
  };
  std::set<char> used;
  for (const Case& c : std::vector<Case>{
           {25, 80, true, false, false, false},
           {24, 80, true, false, false, false},
           {20, 60, true, false, false, false},
           {25, 80, false, false, false, false},
           {24, 80, true, true, false, false},
           {20, 60, false, false, true, false},
           {25, 80, true, false, true, true},
           {25, 80, true, false, false, false, false},
           {25, 80, true, true, false, false, false},
           {30, 100, true, false, false, false},
           {25, 90, true, false, false, false},
           {25, 80, false, false, true, true, false},
           {25, 80, true, false, false, false, true, false},
           {20, 60, false, false, true, true, false, false},
           {25, 80, true, false, false, false, true, true, true},
           {20, 60, true, false, true, true, true, true, true},
       }) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << (c.colour ? "" : " no colour")
                                    << (c.monochrome ? " mode 7" : "") << (c.restyle ? " restyled" : "")
                                    << (c.resize ? " resized" : "") << (c.bce ? "" : " no bce")
                                    << (c.unicode ? "" : " no UTF-8")
                                    << (c.lineDrawingRuns ? " line-drawing runs" : ""));
    Screen fresh;
    screen = fresh;
    screen.view.cells = screen.cells.data();
    screen.view.monochrome = c.monochrome;
    renderer = TerminalScreen();
    renderer.colour = c.colour;
    renderer.bce = c.bce;
    renderer.unicode = c.unicode;
    renderer.lineDrawingRuns = c.lineDrawingRuns;
    renderer.SetTerminalSize(c.rows, c.columns);
    terminal = ModelTerminal(c.rows, c.columns);
    terminal.bce = c.bce;
    std::mt19937 random(c.rows * 100 + c.columns + c.restyle * 7 + c.resize * 13 + c.bce * 17 + c.unicode * 19);
    auto attribute = [&random] {
      static constexpr uint8_t kCommon[] = {0x17, 0x17, 0x17, 0x1E, 0x70, 0x07, 0x0F, 0x01, 0x00};
      return random() % 8 == 0 ? static_cast<uint8_t>(random()) : kCommon[random() % std::size(kCommon)];
    };
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto cell = [&](int row, int column) { return screen.cells.data() + (row * screen.view.columns + column) * 2; };
    int top = 0, left = 0;
    for (int step = 0; step < 400; ++step) {
      if (c.restyle && random() % 10 == 0) {
        switch (random() % 4) {
          case 0: renderer.colour = !renderer.colour; break;
          case 1: screen.view.monochrome = !screen.view.monochrome; break;
          case 2: screen.view.blink = !screen.view.blink; break;
          default: screen.view.columns = screen.view.columns == 80 ? 40 : 80; break;
        }
      }
      if (c.resize && random() % 15 == 0) {
        // The terminal keeps what it showed, cut or padded: the new frame
        // must draw everything again.
        const int rows = 10 + below(20), columns = 30 + below(70);
        renderer.SetTerminalSize(rows, columns);
        terminal = ModelTerminal(rows, columns);
        terminal.bce = c.bce;
        std::fill(terminal.glyphs.begin(), terminal.glyphs.end(), U'?');
      }
      const int width = screen.view.columns;
      switch (random() % 6) {
        case 0: {  // cells anywhere
          for (int e = below(40); e > 0; --e) {
            uint8_t* at = cell(below(25), below(width));
            at[0] = static_cast<uint8_t>(random());
            at[1] = attribute();
          }
          break;
        }
        case 1: {  // a row of text, the rest of it blank
          const int row = below(25), length = below(width);
          const uint8_t a = attribute();
          if (c.lineDrawingRuns && random() % 2 == 0) {  // a frame's edge with a title in it
            static constexpr uint8_t kPieces[] = {0xC4, 0xC4, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC5, 0xCD};
            const uint8_t piece = kPieces[below(static_cast<int>(std::size(kPieces)))];
            for (int col = 0; col < width; ++col) {
              cell(row, col)[0] = col > length && col < length + 6 ? static_cast<uint8_t>('a' + col % 26) : piece;
              cell(row, col)[1] = a;
            }
            break;
          }
          for (int col = 0; col < width; ++col) {
            cell(row, col)[0] = col < length ? static_cast<uint8_t>('a' + random() % 26) : ' ';
            cell(row, col)[1] = a;
          }
          break;
        }
        case 2:
        case 3: {  // a band of rows scrolls, at the edges one time in three
          int first = random() % 3 == 0 ? 0 : below(25);
          int last = random() % 3 == 0 ? 24 : first + below(25 - first);
          if (first == last) break;
          const int lines = 1 + below(std::min(3, last - first));
          const bool up = random() % 2;
          const uint8_t fill = attribute();
          const size_t bytes = size_t{static_cast<size_t>(width)} * 2;
          if (up) {
            for (int r = first; r <= last; ++r) {
              if (r + lines <= last) std::memcpy(cell(r, 0), cell(r + lines, 0), bytes);
              else for (int col = 0; col < width; ++col) cell(r, col)[0] = ' ', cell(r, col)[1] = fill;
            }
          } else {
            for (int r = last; r >= first; --r) {
              if (r - lines >= first) std::memcpy(cell(r, 0), cell(r - lines, 0), bytes);
              else for (int col = 0; col < width; ++col) cell(r, col)[0] = ' ', cell(r, col)[1] = fill;
            }
          }
          // and the rows it opened get text
          const int opened = up ? last : first;
          for (int col = 0; col < width / 2; ++col) cell(opened, col)[0] = static_cast<uint8_t>('A' + random() % 26);
          break;
        }
        case 4: {  // a character typed or deleted: the tail shifts, the last cell stays
          const int row = below(25), at = below(width - 1), n = 1 + below(3);
          uint8_t* line = cell(row, 0);
          if (random() % 2) {
            std::memmove(line + (at + n) * 2, line + at * 2, std::max(0, width - 1 - at - n) * 2);
            for (int k = 0; k < n && at + k < width - 1; ++k) line[(at + k) * 2] = static_cast<uint8_t>('0' + k);
          } else {
            std::memmove(line + at * 2, line + (at + n) * 2, std::max(0, width - 1 - at - n) * 2);
            for (int col = std::max(at, width - 1 - n); col < width - 1; ++col) line[col * 2] = ' ';
          }
          break;
        }
        default: {  // a run of blanks
          const int row = below(25), at = below(width), n = 1 + below(width - at);
          const uint8_t a = attribute();
          for (int col = at; col < at + n; ++col) cell(row, col)[0] = random() % 2 ? ' ' : 0, cell(row, col)[1] = a;
          break;
        }
      }
      if (random() % 3 == 0) {
        screen.Cursor(below(25), below(width));
      } else {  // a step, as typing and cursor keys move it
        screen.Cursor(std::clamp<int>(screen.view.cursorRow + static_cast<int>(random() % 3) - 1, 0, 24),
                      std::clamp<int>(screen.view.cursorColumn + static_cast<int>(random() % 5) - 2, 0, width - 1));
      }
      Frame();
      const int shownRows = std::min(terminal.rows, 25), shownColumns = std::min(terminal.columns, width);
      if (screen.view.cursorRow < top) top = screen.view.cursorRow;
      if (screen.view.cursorRow >= top + shownRows) top = screen.view.cursorRow - shownRows + 1;
      if (screen.view.cursorColumn < left) left = screen.view.cursorColumn;
      if (screen.view.cursorColumn >= left + shownColumns) left = screen.view.cursorColumn - shownColumns + 1;
      top = std::clamp(top, 0, 25 - shownRows);
      left = std::clamp(left, 0, width - shownColumns);
      ExpectShows(terminal, screen, top, left, renderer.colour, c.unicode);
      if (HasFailure()) return;
    }
    used.insert(terminal.used.begin(), terminal.used.end());
  }
  // Every kind of sequence was sent, so every kind was checked.
  for (char final : std::string("HABCDGdJKXLMPr@m78")) EXPECT_TRUE(used.count(final)) << "never sent: " << final;
}

}  // namespace
}  // namespace vell::platform
