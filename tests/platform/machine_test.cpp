// The machine: command line in DOS form, the exit, the static area and far
// procedures.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine.h"
#include "host/scripted_host.h"

namespace vell::platform {
namespace {

// Covers what a program gets from its Machine: arguments, exit and the static area, then
// Procedures and Memory, which are built alone as they need no host. Far addresses are compared as
// FarPtr values, written offset first and segment second, and Linear turns one into the flat index
// that Memory takes.
TEST(MachineTest, ArgumentsReachTheProgramInDosForm) {
  ScriptedHost host;
  Machine machine(host, {"../a/b.txt", "/tmp/x", "plain"});
  ASSERT_EQ(machine.ArgumentCount(), 3u);
  EXPECT_EQ(machine.Argument(0), "..\\a\\b.txt");
  EXPECT_EQ(machine.Argument(1), "\\tmp\\x");
  EXPECT_EQ(machine.Argument(2), "plain");
}

TEST(MachineTest, ExitThrowsTheCode) {
  ScriptedHost host;
  Machine machine(host);
  try {
    machine.Exit(1);
    // Reached only if Exit returns. Only ProgramExit is caught below, so an exception of another
    // type also fails the test.
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
}

TEST(MachineTest, StaticAreaPlacesBytesOneAfterAnother) {
  ScriptedHost host;
  Machine machine(host);
  const uint8_t table[] = {2, 0x0B, 0x11};
  const FarPtr first = machine.statics.Place(table, sizeof table);
  // Nothing is aligned: the table fills offsets 0 to 2, the reserved bytes 3 to 7, and the next
  // item starts at 8.
  const FarPtr gap = machine.statics.Reserve(5);
  const FarPtr second = machine.statics.Place("xy", 2);
  EXPECT_EQ(first, (FarPtr{0, kStaticSegment}));
  EXPECT_EQ(gap, (FarPtr{3, kStaticSegment}));
  EXPECT_EQ(second, (FarPtr{8, kStaticSegment}));
  EXPECT_EQ(std::memcmp(machine.memory.At(first, 3), table, 3), 0);
  EXPECT_EQ(machine.memory.Byte(Linear(gap)), 0);
  EXPECT_EQ(machine.memory.Byte(Linear(second) + 1), 'y');
}

TEST(MachineTest, StaticAreaOverflowAborts) {
  // The statement runs in a child process, so the abort does not end the test run. The two
  // requests add up to 0x10000 bytes, and a full 64 KB must already be too much.
  EXPECT_DEATH(
      {
        ScriptedHost host;
        Machine machine(host);
        machine.statics.Reserve(0xF000);
        machine.statics.Reserve(0x1000);
      },
      "static area full");
}

TEST(ProceduresTest, RegisteredProceduresResolveByTheirFarAddress) {
  Procedures procedures;
  const FarPtr add = procedures.Register([](uint16_t a, uint16_t b) { return uint32_t{a} + b; });
  const FarPtr pair = procedures.Register([](uint16_t a, uint16_t) { return uint32_t{a} << 16; });
  // Offsets number the procedures from 1 in order of registration, so offset 0 is never handed
  // out.
  EXPECT_EQ(add, (FarPtr{1, kProcedureSegment}));
  EXPECT_EQ(pair, (FarPtr{2, kProcedureSegment}));
  EXPECT_EQ(procedures.Call(add, 40, 2), 42u);
  // The result is 32 bits wide: 3 comes back in the high word, which a 16-bit return would lose.
  EXPECT_EQ(procedures.Call(pair, 3), 0x30000u);
  EXPECT_FALSE(procedures.IsProcedure(FarPtr{}));
  EXPECT_FALSE(procedures.IsProcedure(FarPtr{3, kProcedureSegment}));
  // Offset 1 is registered, but only together with the procedure segment.
  EXPECT_FALSE(procedures.IsProcedure(FarPtr{1, kStaticSegment}));
}

TEST(MemoryTest, WordsAreLittleEndianAndAccessIsBoundsChecked) {
  Memory memory;
  memory.SetWord(0x500, 0x1234);
  EXPECT_EQ(memory.Byte(0x500), 0x34);
  EXPECT_EQ(memory.Byte(0x501), 0x12);
  memory.SetWord(Memory::kSize - 2, 0xBEEF);
  EXPECT_EQ(memory.Word(Memory::kSize - 2), 0xBEEF);
  // The first byte of this word is still inside memory and the second is not, so the check has to
  // cover both.
  EXPECT_DEATH(memory.Word(Memory::kSize - 1), "out of range");
}

}  // namespace
}  // namespace vell::platform
