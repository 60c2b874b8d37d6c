// Key input and command dispatch: sequence matching, GetCommand over the
// application's exit table and the installed tables, the pending-key
// display, the start-command queue, keyboard polling with the event
// procedure, and the edit loop's own steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/dispatch.h"
#include "engine/install_area.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "support/harness.h"

namespace vell::engine {

// How a failed check shows what GetCommand read (found by argument-dependent
// lookup, so it lives in the namespace of KeyCommand).
void PrintTo(KeyCommand::Kind kind, std::ostream* os) {
  switch (kind) {
    case KeyCommand::Kind::Nothing: *os << "nothing"; return;
    case KeyCommand::Kind::Character: *os << "a character"; return;
    case KeyCommand::Kind::Command: *os << "a command"; return;
    case KeyCommand::Kind::Paste: *os << "a paste"; return;
  }
  *os << "?";
}

namespace {

using Kind = KeyCommand::Kind;

// A KeySequenceTable from its sequences.
std::vector<uint8_t> Table(std::initializer_list<std::vector<uint8_t>> sequences) {
  std::vector<uint8_t> table;
  for (const auto& s : sequences) {
    table.push_back(static_cast<uint8_t>(s.size()));
    table.insert(table.end(), s.begin(), s.end());
  }
  table.push_back(0);
  return table;
}

std::vector<uint8_t> Keys(std::vector<uint8_t> typed) {
  typed.insert(typed.begin(), static_cast<uint8_t>(typed.size()));
  return typed;
}

std::string Describe(TableMatch m) {
  switch (m.kind) {
    case TableMatch::Kind::None: return "none";
    case TableMatch::Kind::Prefix: return "prefix";
    case TableMatch::Kind::Full: return "full " + std::to_string(m.index);
  }
  return "?";
}

TEST(MatchTableTest, ConversionsPrefixesAndOrder) {
  const std::vector<uint8_t> table = Table({
      {0x0B, 0x11},        // 0: ^K^Q
      {0x00, 0x44},        // 1: F10
      {0x00, 0x10},        // 2: Alt-Q (scan 10h)
      {0x0B, 0x05, 0x06},  // 3: ^K^E^F
      {0x0B, 0x11},        // 4: ^K^Q again: never reached
      {0x1B},              // 5: ESC
      {'x', 'y'},          // 6
  });
  const struct {
    const char* name;
    std::vector<uint8_t> typed;
    std::string result;
  } cases[] = {
      {"^K Q", {0x0B, 'Q'}, "full 0"},
      {"^K q", {0x0B, 'q'}, "full 0"},
      {"^K ^Q", {0x0B, 0x11}, "full 0"},
      {"^K alone", {0x0B}, "prefix"},
      {"00h alone", {0x00}, "prefix"},
      {"F10", {0x00, 0x44}, "full 1"},
      {"scan code after 00h is not converted", {0x00, 'q'}, "none"},
      {"scan code 10h", {0x00, 0x10}, "full 2"},
      {"three bytes, the later ones converted", {0x0B, 'e', 'F'}, "full 3"},
      {"^K^E is a prefix", {0x0B, 0x05}, "prefix"},
      {"first byte is never converted", {'k', 0x11}, "none"},
      {"single byte", {0x1B}, "full 5"},
      {"letter after a letter becomes its control code", {'x', 'y'}, "none"},
      {"longer than every entry", {0x0B, 0x05, 0x06, 0x07}, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(MatchTable(Keys(c.typed).data(), table.data())), c.result) << c.name;
  }
}

TEST(MatchTableTest, OverlongEntriesKeepTheirIndexButNeverMatch) {
  const std::vector<uint8_t> table = Table({{0x0B, 0x01, 0x02, 0x03}, {0x0B, 0x04}, {0x0B, 0x01}});
  EXPECT_EQ(Describe(MatchTable(Keys({0x0B, 0x01}).data(), table.data())), "full 2");
  EXPECT_EQ(Describe(MatchTable(Keys({0x0B, 0x04}).data(), table.data())), "full 1");
  EXPECT_EQ(Describe(MatchTable(Keys({0x0B, 0x01, 0x02}).data(), table.data())), "none")
      << "the four-byte entry would need a fourth key the buffer cannot hold";
}

TEST(MatchTableTest, StopsAtTheTableLimit) {
  const std::vector<uint8_t> table = {2, 0x0B, 0x02, 2, 0x0B, 0x03};  // no end byte
  EXPECT_EQ(Describe(MatchTable(Keys({0x0B, 0x02}).data(), table.data(), 6)), "full 0");
  EXPECT_EQ(Describe(MatchTable(Keys({0x0B, 0x03}).data(), table.data(), 5)), "none");
}

// An edit run entered without its loop, for the pieces of key input.
class InRun : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetText("one\r\ntwo\r\n");
    e.emplace(h.BeginTestRun());
  }
  void TearDown() override {
    if (e) h.EndTestRun();
  }
  WorkArea& wa() { return e->wa; }
  uint8_t* Queue() { return h.machine->memory.At(wa().control.startCommands, 256); }
  // The status row of the harness's window (screen row 1, from column 1).
  std::string StatusRow(size_t n) { return h.ScreenRow(1).substr(1, n); }

  test::Harness h;
  std::optional<Engine> e;
};

TEST_F(InRun, GetCommandResults) {
  const struct {
    const char* keys;
    Kind kind;
    uint8_t value;
  } cases[] = {
      {"a", Kind::Character, 'a'},
      {"~", Kind::Character, '~'},
      {"<Left>", Kind::Command, kCharLeft},
      {"^S", Kind::Command, kCharLeft},
      {"<Del>", Kind::Command, kDeleteChar},
      {"^G", Kind::Command, kDeleteChar},
      {"^H", Kind::Command, kDeleteCharLeft},
      {"^?", Kind::Command, kDeleteCharLeft},
      {"<Ctrl-Break>", Kind::Command, kPageDown},
      {"^C", Kind::Command, kPageDown},
      {"<0xFF>", Kind::Command, kScrollUp},
      {"<0x80>", Kind::Character, 0x80},
      {"<Alt-E>", Kind::Command, kPreviousError},
      {"<F7>", Kind::Command, kMarkBlockBegin},
      {"^K^B", Kind::Command, kMarkBlockBegin},
      {"^Kb", Kind::Command, kMarkBlockBegin},
      {"^KB", Kind::Command, kMarkBlockBegin},
      {"^Q0", Kind::Command, kJumpToMarker0},
      {"^Ot", Kind::Command, kToggleTabMode},
      {"^P", Kind::Command, kLiteralChar},
      {"<F1>", Kind::Nothing, 0},
      {"^@", Kind::Nothing, 0},
      {"^]", Kind::Nothing, 0},
      {"^Kz", Kind::Nothing, 0},
      {"^Q^Q", Kind::Nothing, 0},
      // An extended key that completes nothing goes whole, its scan code
      // with it: no "K" typed, no ^Y (19h, the scan code of Alt-P) run.
      {"^Q<Left>", Kind::Nothing, 0},
      {"^Q<Up>", Kind::Nothing, 0},
      {"^K<F10>", Kind::Nothing, 0},
      {"^K<Alt-P>", Kind::Nothing, 0},
  };
  for (const auto& c : cases) {
    h.host.Append(c.keys);
    const KeyCommand got = GetCommand(*e);
    EXPECT_EQ(got.kind, c.kind) << c.keys;
    EXPECT_EQ(got.value, c.value) << c.keys;
    EXPECT_TRUE(h.host.ScriptDone()) << c.keys << ": every key of the sequence is taken";
    EXPECT_EQ(wa().video.pendingScan, 0xFF) << c.keys;
  }
}

TEST_F(InRun, PendingKeysShowOnlyWhileTheUserWaits) {
  h.host.Append("<F1>");
  EXPECT_EQ(GetCommand(*e).kind, Kind::Nothing);
  EXPECT_EQ(wa().prefixWidth, 0) << "the scan code of F1 is already waiting";

  h.host.Append("^Kz");
  EXPECT_EQ(GetCommand(*e).kind, Kind::Nothing);
  EXPECT_EQ(wa().prefixWidth, 0) << "typed ahead";

  h.host.Append("^K<idle:2>z");
  EXPECT_EQ(GetCommand(*e).kind, Kind::Nothing);
  EXPECT_EQ(StatusRow(3), "^Kz");
  EXPECT_EQ(wa().prefixWidth, 4);
  EXPECT_ATTRIBUTE_EQ(h.ScreenAttrs(1)[1], wa().video.attributeSet[ATTR_NORMAL]);
}

TEST_F(InRun, AnExitTypedWhileOutputIsOffStillDrawsTheEndOfTheRun) {
  wa().screenOutput = 0;  // as while a prompt reads its keys
  h.host.Append("^Kq");
  try {
    GetCommand(*e);
    ADD_FAILURE() << "the exit sequence did not end the run";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  e.reset();
  editor::LeaveEngine(h.api, h.cb);
  EXPECT_NE(h.ScreenRow(1).find("Line 1"), std::string::npos) << h.ScreenRow(1);
  EXPECT_EQ(h.ScreenRow(2).substr(1, 3), "one");
}

TEST(EditLoopTest, ExitTableIsMatchedFirst) {
  const std::pair<const char*, int16_t> cases[] = {
      {"^Kq", 0}, {"^KQ", 0}, {"^K^Q", 0}, {"<F10>", 1}, {"^Ks", 2}, {"^K^D", -1}, {"^Kd", -1},
  };
  for (const auto& [keys, code] : cases) {
    test::Harness h;
    EXPECT_EQ(h.Run(keys), code) << keys;
    EXPECT_TRUE(h.host.ScriptDone()) << keys;
  }
  // A sequence bound in both tables belongs to the exit table: ^K^D, the
  // installed EndEdit key, takes the place of ^K^S in the application's table.
  test::Harness h;
  uint8_t* exitTable = h.machine->memory.At(h.cb.exitCommands, 10);
  ASSERT_EQ(exitTable[8], 0x13);
  exitTable[8] = 0x04;
  EXPECT_EQ(h.Run("^K^D"), 2);
}

TEST(EditLoopTest, DroppedPrefixIsBlankedAtTheNextPass) {
  test::Harness h;
  h.SetText("abc\r\n");
  // The first pause lets the status line be drawn whole before the keys.
  EXPECT_EQ(h.Run("<idle:200>^K<idle:2>z^Kq"), 0);
  EXPECT_EQ(h.ScreenRow(1).substr(1, 4), "    ");
  EXPECT_ATTRIBUTE_EQ(h.ScreenAttrs(1)[1], h.CurrentEngine().wa.video.attributeSet[ATTR_LOW]);
}

TEST(EditLoopTest, QueuedExitEndsTheRunWithoutWaitingForTheKeyboard) {
  test::Harness h;
  h.SetText("first line\r\n");
  h.host.pollsAfterEnd = 50;  // a wait for a key would poll far more often
  EXPECT_EQ(h.Run("", "\x0B\x13"), 2);
  EXPECT_NE(h.ScreenRow(1).find("Line 1"), std::string::npos) << h.ScreenRow(1);
  EXPECT_EQ(h.ScreenRow(2).substr(1, 10), "first line");

  EXPECT_EQ(h.Run("", "\x0B\x13" "x"), 2);
  const uint8_t* queue = h.machine->memory.At(h.cb.startCommands, 256);
  EXPECT_STREQ(reinterpret_cast<const char*>(queue), "x") << "the rest of the queue waits for the next run";
}

TEST(EditLoopTest, CommandsShiftTheSavedPositions) {
  test::Harness h;
  h.SetText("a\r\nb\r\nc\r\nd\r\n");
  EXPECT_EQ(h.Run("^X^Xz^X^Kq"), 0);
  const WorkArea& wa = h.CurrentEngine().wa;
  // Before the last ^X: line 3, column 1; before the one ahead of it: line
  // 2, column 0. The typed z and the exit sequence are no commands.
  EXPECT_EQ(wa.savedPos[0].lineStart, kTextStart + 6);
  EXPECT_EQ(wa.savedPos[0].column, 1);
  EXPECT_EQ(wa.savedPos[1].lineStart, kTextStart + 3);
  EXPECT_EQ(wa.savedPos[1].column, 0);
}

TEST(EditLoopTest, TheCursorLeavesTheTabFillOfTheLineFetchedAtTheLoopTop) {
  test::Harness h;
  h.SetText("abcdef\r\n");
  EXPECT_EQ(h.Run("^D^D^D^Kq"), 0);
  // A run that continues the screen after a reset starts with the line
  // unloaded and the LineBuffer still holding "abcdef": column 3 of the new
  // line is tab fill even though the stale byte there is not.
  h.SetText("\tx\r\n");
  h.cb.modeFlags |= MF_CONTINUE_SCREEN;
  EXPECT_EQ(h.Run("ZY^Kq"), 0);
  EXPECT_EQ(h.Text(), "\tZYx\r\n");
}

TEST(EditLoopTest, LiteralCharTypesControlBytesButNotASpaceOrAnExtendedKey) {
  test::Harness h;
  h.SetText("ab\r\n");
  // An extended key would otherwise type a NUL and then its scan code: "K"
  // for Left, ^C (a page down) for ^@.
  EXPECT_EQ(h.Run("^P^A^P ^P^K^P<Left>^P^@^Kq"), 0);
  EXPECT_EQ(h.Text(), "\x01\x0B" "ab\r\n");
  EXPECT_EQ(h.cb.cursorOffset, 2);
}

TEST(EditLoopTest, AnAbandonedCommandResumesTheLoop) {
  test::Harness h;
  std::string text;
  while (text.size() + 3 + 4 <= h.cb.textLimit) text += "x\r\n";
  h.SetText(text);
  // Five more bytes in the first line do not fit when ^X stores it.
  EXPECT_EQ(h.Run("yyyyy^X<Esc>^H^H^H^H^H^Kq"), 0);
  EXPECT_TRUE(h.host.ScriptDone());
  EXPECT_EQ(h.Text(), text);
  EXPECT_EQ(h.cb.cursorOffset, 0) << "the abandoned ^X left the cursor on its line";
}

TEST_F(InRun, StartQueueComesFirstAndStaysTerminated) {
  std::memcpy(Queue(), "ab", 3);
  h.host.Append("<F10>c");
  EXPECT_TRUE(KeyReady(*e));
  EXPECT_EQ(ReadKeyByte(*e), 'a');
  EXPECT_STREQ(reinterpret_cast<const char*>(Queue()), "b");
  EXPECT_EQ(ReadKeyByte(*e), 'b');
  EXPECT_EQ(Queue()[0], 0);
  EXPECT_EQ(ReadKeyByte(*e), 0x00);
  EXPECT_EQ(ReadKeyByte(*e), 0x44) << "the scan code of the extended key follows";
  EXPECT_EQ(ReadKeyByte(*e), 'c');

  std::memset(Queue(), 'q', 256);  // a queue that lost its NUL
  EXPECT_EQ(ReadKeyByte(*e), 'q');
  EXPECT_EQ(Queue()[255], 0);
  EXPECT_EQ(Queue()[254], 'q');
}

TEST_F(InRun, EventProcedureRunsOnEveryPollAndHearsLockChanges) {
  std::vector<std::pair<uint16_t, uint16_t>> calls;
  const FarPtr applicationProc = wa().control.eventProc;
  wa().control.eventProc = h.machine->procedures.Register([&](uint16_t kind, uint16_t locks) {
    calls.emplace_back(kind, locks);
    return 0u;
  });
  wa().video.lastLockBits = 0xFF;  // as left by the engine's initialisation
  h.host.Append("<idle:2><CapsLock><idle:1><NumLock>a");
  EXPECT_EQ(ReadKeyboard(*e), 'a');
  EXPECT_FALSE(PollKeyboard(*e));
  EXPECT_FALSE(PollKeyboard(*e));
  // Lock changes made by the host show at the poll after the one that met them.
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {EV_LOCKS_CHANGED, 0x00}, {EV_POLL, 0x00}, {EV_POLL, 0x00},
      {EV_LOCKS_CHANGED, LK_CAPS}, {EV_LOCKS_CHANGED, LK_CAPS | LK_NUM}, {EV_POLL, LK_CAPS | LK_NUM},
  };
  EXPECT_EQ(calls, expected);
  wa().control.eventProc = applicationProc;
}

TEST_F(InRun, ReadKeyboardWithoutEventProcedureWaitsInTheBios) {
  wa().control.eventProc = FarPtr{};
  const uint64_t polls = h.machine->probes.keyPolls;
  h.host.Append("<idle:3><Ctrl-Break>");
  EXPECT_EQ(ReadKeyboard(*e), 0x03);
  EXPECT_EQ(wa().video.pendingScan, 0xFF);
  EXPECT_EQ(h.machine->probes.keyPolls, polls) << "no key-waiting polls: the BIOS read waits";
}

}  // namespace
}  // namespace vell::engine
