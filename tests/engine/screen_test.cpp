// The screen output layer: mode and attribute choice, character output
// inside the output area, row operations, prompts, numbers, pauses and the
// output switch.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "platform/machine.h"
#include "platform/memory_map.h"
#include "host/scripted_host.h"
#include "support/printing.h"

namespace vell::engine {
namespace {

// Three attribute sets that tell apart which one a mode chose.
constexpr uint8_t kMono[4] = {0x0F, 0x07, 0x07, 0x70};
constexpr uint8_t kBw[4] = {0x0E, 0x06, 0x05, 0x60};
constexpr uint8_t kColour[4] = {0x17, 0x03, 0x1F, 0x4E};

// The block comes from the machine's own heap and nothing here gives it back, so the reference is
// good only while the machine lives. Zeroing it first means that a field a test doesn't set reads
// as 0.
WorkArea& PlaceWorkArea(platform::Machine& machine) {
  const platform::FarPtr block = *machine.heap.Obtain(sizeof(WorkArea) + 16);
  auto* wa = reinterpret_cast<WorkArea*>(machine.memory.At(block, sizeof(WorkArea)));
  std::memset(static_cast<void*>(wa), 0, sizeof(WorkArea));
  return *wa;
}

// The scripted host with key words ahead of the script that its notation has
// no form for.
class KeyHost : public platform::ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  // Gives the front word without removing it, so repeated polls see the same key until TakeKey
  // drops it. The script is reached only once `words` is empty.
  std::optional<uint16_t> PollKey(const platform::ScreenView& screen) override {
    if (!words.empty()) return words.front();
    return ScriptedHost::PollKey(screen);
  }
  void TakeKey() override {
    if (words.empty()) return ScriptedHost::TakeKey();
    words.pop_front();
  }
  std::deque<uint16_t> words;
};

// A WorkArea in machine memory with screen settings for `videoMode`, started
// as the engine's initialisation starts it, on a BIOS in `biosMode`.
class Screen {
 public:
  // The settings must be complete before ScreenStart, which picks the mode, the attribute set and
  // the output area from them. A `videoMode` of FFh keeps the mode the BIOS reports.
  explicit Screen(uint8_t videoMode = 0xFF, uint8_t biosMode = 3, std::string_view keys = "")
      : host(keys), machine(host), wa(PlaceWorkArea(machine)), e{machine, wa} {
    machine.video.SetMode(biosMode);
    // A BIOS may report a mode the platform does not emulate (4 and up).
    machine.memory.SetByte(platform::Linear(platform::bda::kSegment, platform::bda::kVideoMode), biosMode);
    // An all-zero buffer stands for an empty command queue; the ConfirmYesNo test puts a key into
    // it to show that the prompt leaves it alone.
    queue = *machine.heap.Obtain(256);
    std::memset(machine.memory.At(queue, 256), 0, 256);
    wa.control.startCommands = queue;
    // Half of the unscaled factor 10, so Pause(100) lasts 50 ms.
    wa.options.delayFactor = 5;
    ScreenSettings& s = wa.screenSettings;
    s = ScreenSettings{1, 0, 0, 79, 24, videoMode, 0xFF, {}, {}, {}};
    std::memcpy(s.monoAttributes, kMono, 4);
    std::memcpy(s.bwAttributes, kBw, 4);
    std::memcpy(s.colourAttributes, kColour, 4);
    ScreenStart(e);
    ResetState(e);
  }

  std::string Row(int row) const { return machine.video.RowText(row); }
  // Takes the screen row first, as the machine's video calls do, while the engine's SetCursor and
  // CellPos take the column first. Mixing up the two orders still compiles.
  uint8_t Attr(int row, int column) const { return machine.video.RowAttributes(row)[column]; }
  // The hardware cursor in whole-screen coordinates; CursorInArea gives the same place relative to
  // the output area's top left corner.
  CellPos Cursor() const {
    CellPos c{};
    machine.video.GetCursor(c.row, c.column);
    return c;
  }
  // Writes through the machine and not the engine, so it ignores the output area and the engine's
  // current attribute. It leaves the hardware cursor on the last row, so tests place the cursor
  // again before they write.
  void Fill(char c) {
    for (uint8_t r = 0; r < 25; ++r) {
      machine.video.SetCursor(r, 0);
      machine.video.WriteCharAttr(static_cast<uint8_t>(c), 0x07, machine.video.Columns());
    }
  }
  // An output area of 5 columns and 3 rows at screen column 10, row 5.
  void SmallArea() { SetArea(e, CellPos{10, 5}, CellPos{14, 7}); }

  // The order of these members matters: each is initialised from those above it, the machine from
  // the host, the work area from the machine and the engine from both.
  KeyHost host;
  platform::Machine machine;
  WorkArea& wa;
  Engine e;
  platform::FarPtr queue;
};

// One row of the mode table: the mode asked for in the settings and the one the BIOS is in, then
// what the start must make of the two.
struct ModeCase {
  const char* name;
  uint8_t settingsMode;
  uint8_t biosMode;
  uint8_t modeInUse;
  const uint8_t* attributes;
  uint8_t rightColumn;
  bool colour;
  uint16_t segment;
  uint8_t bytesPerRow;
  uint8_t snowWait;
};

TEST(ScreenStartTest, ModeChoosesAttributesRightColumnAndAddressing) {
  const ModeCase cases[] = {
      {"FFh keeps mono mode 7", 0xFF, 7, 7, kMono, 79, false, platform::kMonoVideoSegment, 160, 0x00},
      {"FFh keeps colour mode 3", 0xFF, 3, 3, kColour, 79, true, platform::kColourVideoSegment, 160, 0xFF},
      {"mode 2 is black and white", 2, 3, 2, kBw, 79, false, platform::kColourVideoSegment, 160, 0xFF},
      {"mode 1 has 40 colour columns", 1, 3, 1, kColour, 39, true, platform::kColourVideoSegment, 80, 0xFF},
      {"mode 0 has 40 b/w columns", 0, 3, 0, kBw, 39, false, platform::kColourVideoSegment, 80, 0xFF},
      {"mode 6 is taken as 3", 6, 7, 3, kColour, 79, true, platform::kColourVideoSegment, 160, 0xFF},
      {"FFh on a BIOS in mode 4", 0xFF, 4, 3, kColour, 79, true, platform::kColourVideoSegment, 160, 0xFF},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s(c.settingsMode, c.biosMode);
    const VideoState& v = s.wa.video;
    EXPECT_EQ(v.videoModeInUse, c.modeInUse);
    EXPECT_EQ(s.machine.video.GetMode(), c.modeInUse);
    EXPECT_EQ(test::Attrs(std::vector<uint8_t>(v.attributeSet, v.attributeSet + 4)),
              test::Attrs(std::vector<uint8_t>(c.attributes, c.attributes + 4)));
    EXPECT_ATTRIBUTE_EQ(v.currentAttribute, c.attributes[0]);
    EXPECT_EQ(v.attributeIndex, 0);
    // The flag is a whole byte, FFh or 0, so a comparison with 1 would fail.
    EXPECT_EQ(v.colourScreen, c.colour ? 0xFF : 0x00);
    EXPECT_EQ(v.areaOrigin.column, 0);
    EXPECT_EQ(v.areaOrigin.row, 0);
    EXPECT_EQ(v.areaExtent.column, c.rightColumn);
    EXPECT_EQ(v.areaExtent.row, 23) << "the row of the settings' area stays";
    EXPECT_EQ(v.videoSegment, c.segment);
    EXPECT_EQ(v.bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(v.snowWait, c.snowWait);
    EXPECT_EQ(v.pendingScan, 0xFF);
    EXPECT_EQ(v.lastLockBits, 0xFF);
  }
}

// Builds the machine by hand because the Screen fixture has already run ScreenStart when a test
// gets it, and the 'K' must be on the screen before that. It counts on a new machine being in mode
// 3, as the settings ask.
TEST(ScreenStartTest, ModeAlreadyInForceIsNotSetAgain) {
  platform::ScriptedHost host;
  platform::Machine machine(host);
  machine.video.SetCursor(3, 0);
  machine.video.WriteCharAttr('K', 0x07);
  WorkArea& wa = PlaceWorkArea(machine);
  wa.screenSettings = ScreenSettings{1, 0, 0, 79, 24, 3, 0, {}, {}, {}};
  Engine e{machine, wa};
  ScreenStart(e);
  EXPECT_EQ(machine.video.RowText(3)[0], 'K') << "setting a mode would have cleared the screen";
}

// The index is already 0 after the fixture's start, so code that skipped the selection for an
// unchanged index would keep 17h from the colour set instead of taking 0Eh from the black and
// white one.
TEST(ScreenStartTest, VideoStartSelectsTheNormalAttributeOfTheNewSetEvenAtIndexZero) {
  Screen s;
  s.wa.screenSettings.videoMode = 0;
  VideoStart(s.e);
  EXPECT_ATTRIBUTE_EQ(s.wa.video.currentAttribute, kBw[0]);
}

TEST(ScreenOutputTest, TextWrapsAtTheAreaEdgeAndScrollsOnlyTheArea) {
  Screen s;
  s.Fill('.');
  s.SmallArea();
  SelectAttribute(s.e, ATTR_LOW);
  SetCursor(s.e, 3, 0);
  WriteText(s.e, "abcdefghijklmnop");

  // "ab" at the end of the first row, a wrap, two full rows, and one scroll
  // at the bottom that moved the first row out of the area.
  EXPECT_EQ(s.Row(4), std::string(80, '.'));
  // The area covers screen columns 10 to 14; seven characters from column 9 also take in one
  // neighbour on each side, which must stay a dot.
  EXPECT_EQ(s.Row(5).substr(9, 7), ".cdefg.");
  EXPECT_EQ(s.Row(6).substr(9, 7), ".hijkl.");
  EXPECT_EQ(s.Row(7).substr(9, 7), ".mnop .");
  EXPECT_EQ(s.Row(8), std::string(80, '.'));
  // Column 14 was never written after the scroll, as "mnop" ends in column 13, so its attribute
  // can only come from the scroll's fill.
  EXPECT_ATTRIBUTE_EQ(s.Attr(7, 14), kColour[ATTR_LOW]) << "the scrolled-in row takes the current attribute";
  EXPECT_EQ(s.Cursor().column, 14);
  EXPECT_EQ(s.Cursor().row, 7);
  // Screen column 14 less the origin's 10 is 4, and row 7 less 5 is 2.
  EXPECT_EQ(CursorInArea(s.e).column, 4);
  EXPECT_EQ(CursorInArea(s.e).row, 2);
}

TEST(ScreenOutputTest, ControlBytesMoveWithinTheArea) {
  Screen s;
  s.Fill('.');
  s.SmallArea();
  SetCursor(s.e, 2, 2);
  WriteText(s.e, "\r\b");
  EXPECT_EQ(s.Cursor().column, 10) << "CR goes to the area's left column; BS stops there";
  // The x goes to column 10, the first BS steps back onto it, the second has nowhere to go, and z
  // overwrites the x. The cursor is then in column 11, which the LF below keeps.
  WriteText(s.e, "x\b\bz\a");
  EXPECT_EQ(s.Row(7).substr(10, 2), "z.");
  EXPECT_EQ(s.host.beeps(), 1u);
  WriteText(s.e, "\n");
  EXPECT_EQ(s.Row(6).substr(10, 2), "z.") << "LF on the bottom row scrolls the area";
  EXPECT_EQ(s.Row(7).substr(9, 7), ".     .");
  EXPECT_EQ(s.Cursor().row, 7);
  EXPECT_EQ(s.Cursor().column, 11);
}

TEST(ScreenOutputTest, FortyColumnModeWrapsAtColumn39) {
  Screen s(1);
  SetCursor(s.e, 38, 0);
  WriteText(s.e, "abc");
  EXPECT_EQ(s.Row(0).substr(38), "ab");
  EXPECT_EQ(s.Row(1)[0], 'c');
}

TEST(ScreenOutputTest, MarkedTextShowsMarkedLettersInTheNormalAttribute) {
  Screen s;
  SetCursor(s.e, 0, 0);
  // A marked letter is its ASCII code with bit 7 set: D9h is 59h, 'Y', and CEh is 4Eh, 'N'. 80h
  // carries no letter, so the 15 visible characters leave the cursor in column 15.
  WriteMarkedText(s.e, "Replace (\xD9/\xCE): \x80");
  EXPECT_EQ(s.Row(0).substr(0, 16), "Replace (Y/N):  ");
  EXPECT_ATTRIBUTE_EQ(s.Attr(0, 8), kColour[ATTR_LOW]);
  EXPECT_ATTRIBUTE_EQ(s.Attr(0, 9), kColour[ATTR_NORMAL]);
  EXPECT_ATTRIBUTE_EQ(s.Attr(0, 10), kColour[ATTR_LOW]);
  EXPECT_ATTRIBUTE_EQ(s.Attr(0, 11), kColour[ATTR_NORMAL]);
  EXPECT_EQ(s.Cursor().column, 15) << "80h only switches the attribute";
  EXPECT_EQ(s.wa.video.attributeIndex, ATTR_NORMAL);

  SetCursor(s.e, 0, 1);
  WriteUpper(s.e, "a:notes.txt");
  EXPECT_EQ(s.Row(1).substr(0, 11), "A:NOTES.TXT");
}

// The width is a minimum: 123 in width 5 gets two leading blanks, but in width 2 all three digits
// still appear.
TEST(ScreenOutputTest, NumbersAreRightJustified) {
  const struct {
    uint32_t value;
    uint8_t width;
    const char* shown;
  } cases[] = {
      {0, 0, "0"},       {123, 5, "  123"},     {123, 2, "123"},           {10, 3, " 10"},
      {1000000, 0, "1000000"}, {9999999, 7, "9999999"}, {0, 7, "      0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in width " + std::to_string(c.width));
    Screen s;
    s.Fill('.');
    SetCursor(s.e, 0, 0);
    WriteNumber(s.e, c.value, c.width);
    const std::string shown = c.shown;
    // The dot after the number shows that nothing was written past its last digit.
    EXPECT_EQ(s.Row(0).substr(0, shown.size() + 1), shown + ".");
    // The work area keeps the same text, leading blanks included, ended by a zero byte.
    EXPECT_STREQ(reinterpret_cast<const char*>(s.wa.numberText), c.shown);
  }
}

TEST(ScreenRowsTest, RowOperationsStayInsideTheArea) {
  Screen s;
  for (uint8_t r = 0; r < 25; ++r) {
    s.machine.video.SetCursor(r, 0);
    s.machine.video.WriteCharAttr(static_cast<uint8_t>('a' + r), 0x07, 80);
  }
  s.SmallArea();  // rows f, g, h
  SetCursor(s.e, 0, 1);
  // Area row 1 is screen row 6: it goes blank, its g moves down to row 7, and the h that was there
  // is lost.
  InsertRowAtCursor(s.e);
  EXPECT_EQ(s.Row(5).substr(9, 7), "fffffff");
  EXPECT_EQ(s.Row(6).substr(9, 7), "g     g");
  EXPECT_EQ(s.Row(7).substr(9, 7), "hgggggh");
  EXPECT_EQ(s.Row(8).substr(9, 7), "iiiiiii");

  SetCursor(s.e, 0, 0);
  // The blank row 6 moves up to row 5 and the g row to row 6, which leaves row 7 blank.
  DeleteRowAtCursor(s.e);
  EXPECT_EQ(s.Row(5).substr(9, 7), "f     f");
  EXPECT_EQ(s.Row(6).substr(9, 7), "ggggggg");
  EXPECT_EQ(s.Row(7).substr(9, 7), "h     h");

  SetCursor(s.e, 0, 2);
  WriteText(s.e, "xy");
  SetCursor(s.e, 0, 2);
  DeleteRowAtCursor(s.e);
  EXPECT_EQ(s.Row(6).substr(9, 7), "ggggggg") << "on the bottom row only that row is blanked";
  EXPECT_EQ(s.Row(7).substr(9, 7), "h     h");

  // Clearing starts in screen column 12 and ends at the area's edge, so the g in column 15 stays.
  SetCursor(s.e, 2, 1);
  ClearToLineEnd(s.e);
  EXPECT_EQ(s.Row(6).substr(9, 7), "ggg   g");
}

TEST(ScreenRowsTest, ClearAreaBlanksTheAreaOrRestoresTheModeChangedBehindItsBack) {
  Screen s;
  s.Fill('.');
  s.SmallArea();
  SelectAttribute(s.e, ATTR_MESSAGE);
  ClearArea(s.e);
  EXPECT_EQ(s.Row(4), std::string(80, '.'));
  EXPECT_EQ(s.Row(6).substr(9, 7), ".     .");
  EXPECT_ATTRIBUTE_EQ(s.Attr(6, 10), kColour[ATTR_MESSAGE]);
  EXPECT_EQ(s.Cursor().column, 10);
  EXPECT_EQ(s.Cursor().row, 5);

  // ClearArea must notice that the mode in force is no longer its own. It then goes back to mode 3
  // with the full-width area and the normal attribute, dropping the small area and the message
  // attribute chosen above.
  s.machine.video.SetMode(1);  // the application switched modes
  s.Fill('.');
  ClearArea(s.e);
  EXPECT_EQ(s.machine.video.GetMode(), 3);
  EXPECT_EQ(s.Row(6), std::string(80, ' '));
  EXPECT_EQ(s.wa.video.areaOrigin.column, 0);
  EXPECT_EQ(s.wa.video.areaOrigin.row, 0);
  EXPECT_EQ(s.wa.video.areaExtent.column, 79);
  EXPECT_ATTRIBUTE_EQ(s.wa.video.currentAttribute, kColour[ATTR_NORMAL]);
}

TEST(ScreenPromptTest, ConfirmYesNoTakesOnlyYOrNFromTheKeyboard) {
  const struct {
    const char* keys;
    bool yes;
    char shown;
  } cases[] = {{"x<F10>q^Yy", true, 'Y'}, {"<Esc>1n", false, 'N'}, {"Y", true, 'Y'}, {"N", false, 'N'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // The added z shows that the prompt stops reading at its answer: exactly one key must be left.
    // The ^Y in the first case is a control code and no answer.
    Screen s(0xFF, 3, std::string(c.keys) + "z");
    std::memcpy(s.machine.memory.At(s.queue, 3), "y\0", 2);  // queued keys are not answers
    SetCursor(s.e, 0, 0);
    WriteText(s.e, "Save");
    EXPECT_EQ(ConfirmYesNo(s.e), c.yes);
    EXPECT_EQ(s.Row(0).substr(0, 14), std::string("Save (Y/N)? ") + c.shown + " ");
    EXPECT_EQ(s.host.KeysLeft(), 1u);
    EXPECT_EQ(s.machine.memory.At(s.queue)[0], 'y');
  }
}

TEST(ScreenPromptTest, WaitEscapeIgnoresEveryOtherKey) {
  Screen s(0xFF, 3, "x<F1><Alt-X>^M<Esc>y");
  SetCursor(s.e, 0, 0);
  WaitEscape(s.e);
  EXPECT_EQ(s.Row(0).substr(0, 13), ". Press <ESC>");
  EXPECT_EQ(s.host.KeysLeft(), 1u) << "the key after ESC stays unread";
  EXPECT_EQ(s.wa.video.pendingScan, 0xFF) << "no scan code of an extended key is left behind";
}

TEST(ScreenPromptTest, AnExtendedKeyIsNoAnswerWhateverItsScanCode) {
  Screen s(0xFF, 3, "n");
  // An extended key has 0 in its low byte and the scan code in the high one. Code that took 59h
  // for a character would see 'Y' and answer yes, where only the scripted n may count.
  s.host.words = {0x5900, 0x7900, 0x6E00};  // Shift-F6, Alt-2, Alt-F7: the codes of Y, y, n
  EXPECT_FALSE(ConfirmYesNo(s.e));

  s.host.words = {0x1B00};  // Alt-]: the code of ESC
  s.host.Append("z<Esc>");
  WaitEscape(s.e);
  // Had Alt-] passed for ESC, the z and the real Esc would still be waiting in the script.
  EXPECT_TRUE(s.host.ScriptDone());
}

TEST(ScreenMiscTest, PauseIsTimedByTheHostAndScaledByDelayFactor) {
  Screen s;
  Pause(s.e, 100);
  EXPECT_EQ(s.host.delayedMilliseconds(), 50u);
  s.wa.options.delayFactor = 10;
  Pause(s.e, 100);
  // The host's count is a running total: the first 50 ms plus 100 ms at factor 10.
  EXPECT_EQ(s.host.delayedMilliseconds(), 150u);
  Pause(s.e, 0);
  EXPECT_EQ(s.host.delayedMilliseconds(), 150u);
}

TEST(ScreenMiscTest, OutputSwitchSilencesTheLayerButNotDirectStores) {
  Screen s;
  s.Fill('.');
  SetCursor(s.e, 5, 5);
  // The cursor is left in row 5 on purpose: if the switch failed to hold back the text, the row
  // insert or the line clear, the damage would show in the row checked below.
  s.wa.screenOutput = 0;
  SetCursor(s.e, 0, 0);
  SelectAttribute(s.e, ATTR_MESSAGE);
  WriteText(s.e, "hidden");
  InsertRowAtCursor(s.e);
  ClearToLineEnd(s.e);
  EXPECT_EQ(s.Row(5), std::string(80, '.'));
  EXPECT_EQ(s.Cursor().column, 5);
  EXPECT_EQ(s.wa.video.attributeIndex, ATTR_NORMAL);

  const uint8_t cells[] = {'o', 0x1E, 'k', 0x1E};
  // The offset counts bytes, two for each cell, so 2 * 80 * 3 is the start of row 3. The last
  // argument counts cells, not bytes.
  StoreCells(s.e, 2 * 80 * 3, cells, 2);
  EXPECT_EQ(s.Row(3).substr(0, 3), "ok.");
  EXPECT_ATTRIBUTE_EQ(s.Attr(3, 1), 0x1E);
}

TEST(ScreenMiscTest, DirectStoresGoToTheMonochromeSegmentWithoutRetraceWait) {
  Screen s(0xFF, 7);
  const uint8_t cells[] = {'m', 0x70};
  StoreCells(s.e, 2 * 5, cells, 1);
  EXPECT_EQ(s.Row(0)[5], 'm');
  EXPECT_EQ(s.machine.probes.videoCellsStored, 1u);
}

}  // namespace
}  // namespace vell::engine
