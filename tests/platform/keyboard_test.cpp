// BIOS keyboard services over the scripted host.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/memory_map.h"
#include "host/scripted_host.h"

namespace vell::platform {
namespace {

// Plays scripted keys and events into a Machine and reads them back through its Keyboard, with the
// BIOS data area and the poll counter as further evidence. Time passes only as the keyboard polls
// the host, so the order of peeks, reads and shift queries decides what each check sees.
TEST(KeyboardTest, PeekDoesNotRemoveReadDoes) {
  ScriptedHost host("a<F10>");
  Machine machine(host);
  Keyboard& keyboard = machine.keyboard;

  EXPECT_EQ(keyboard.PeekKey(), keys::Typed('a'));
  EXPECT_EQ(keyboard.PeekKey(), keys::Typed('a'));
  EXPECT_EQ(keyboard.ReadKey(), keys::Typed('a'));
  EXPECT_EQ(keyboard.PeekKey(), keys::Function(10));
  EXPECT_EQ(keyboard.ReadKey(), keys::Function(10));
  EXPECT_EQ(keyboard.PeekKey(), std::nullopt);
  // The four peeks make up the whole count; the two reads, each of a key already peeked, add
  // nothing.
  EXPECT_EQ(machine.probes.keyPolls, 4u);
}

TEST(KeyboardTest, ReadWaitsThroughIdlePollsAndDeliversCtrlBreak) {
  ScriptedHost host("<idle:3><Ctrl-Break>");
  Machine machine(host);
  // Ctrl-Break is a real key with the word 0, so zero cannot stand for "no key"; PeekKey uses
  // nullopt for that.
  EXPECT_EQ(machine.keyboard.ReadKey(), 0x0000);
  EXPECT_EQ(host.presents(), 3u);
  EXPECT_TRUE(host.ScriptDone());
}

TEST(KeyboardTest, ShiftStateAppearsAt0040_0017KeepingTheHighByte) {
  ScriptedHost host("<CapsLock><shift:04>x<NumLock>");
  Machine machine(host);
  const uint32_t word = Linear(bda::kSegment, bda::kShiftState);
  // The marker 0xA5 in the high byte shows whether an update of the shift state overwrites more
  // than the low byte.
  machine.memory.SetWord(word, 0xA500);

  EXPECT_EQ(machine.keyboard.ShiftState(), 0x00) << "events apply when the host is polled";
  // This poll passes CapsLock and the shift event on its way to x, but the word in memory changes
  // only with the next ShiftState call.
  EXPECT_EQ(machine.keyboard.PeekKey(), keys::Typed('x'));
  EXPECT_EQ(machine.memory.Word(word), 0xA500) << "refreshed before the poll";
  EXPECT_EQ(machine.keyboard.ShiftState(), shift::kCapsLock | shift::kCtrl);
  EXPECT_EQ(machine.memory.Word(word), 0xA500 | shift::kCapsLock | shift::kCtrl);
  machine.keyboard.ReadKey();
  // NumLock follows x in the script, so it takes one more poll, which finds no key, to apply it.
  EXPECT_EQ(machine.keyboard.PeekKey(), std::nullopt);
  EXPECT_EQ(machine.keyboard.ShiftState(), shift::kCapsLock | shift::kNumLock | shift::kCtrl);
}

TEST(KeyboardTest, ReadAfterTheScriptEndedStopsInsteadOfHanging) {
  ScriptedHost host("q");
  host.pollsAfterEnd = 50;
  Machine machine(host);
  EXPECT_EQ(machine.keyboard.ReadKey(), keys::Typed('q'));
  EXPECT_THROW(machine.keyboard.ReadKey(), ScriptEnded);
}

}  // namespace
}  // namespace vell::platform
