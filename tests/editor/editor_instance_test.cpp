// The control block and the blocks EditorInit obtains, EngineCall's
// conversions, the start-command queue and the event relay.
#include "editor/editor_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/install_area.h"
#include "support/harness.h"

namespace vell::editor {
namespace {

using test::Harness;

std::vector<uint8_t> Bytes(Harness& h, FarPtr p, uint32_t n) {
  const uint8_t* at = h.machine->memory.At(p, n);
  return std::vector<uint8_t>(at, at + n);
}

uint16_t InitOther(Harness& h, EditorControlBlock& cb, uint16_t workSize, bool snow, FarPtr eventProc) {
  return EditorInit(h.api, cb, workSize, 2, 2, 79, 23, snow, 3, ".DOC", h.app->exitCommands, eventProc);
}

TEST(EditorInitTest, FillsTheControlBlockAndEveryBlockItObtains) {
  Harness h;
  EditorControlBlock cb{};
  ASSERT_EQ(InitOther(h, cb, 65504, false, h.app->eventProc), kInitReady);

  EXPECT_EQ(cb.windowLeft, 1);
  EXPECT_EQ(cb.windowTop, 1);
  EXPECT_EQ(cb.windowRight, 78);
  EXPECT_EQ(cb.windowBottom, 22);
  EXPECT_EQ(cb.workSize, 65504);
  EXPECT_EQ(cb.modeFlags, 3);
  EXPECT_EQ(cb.workSegment * 16u, platform::Linear(cb.workBlock));
  EXPECT_EQ(cb.textBuffer, (FarPtr{uint16_t{engine::kTextStart}, cb.workSegment}));
  EXPECT_EQ(cb.textLimit, 64252);
  EXPECT_EQ(cb.eventProc, h.api.eventRelay);
  EXPECT_TRUE(cb.errorProc.IsNull());
  EXPECT_EQ(cb.exitCommands, h.app->exitCommands);

  EXPECT_EQ(Bytes(h, cb.startCommands, 256), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(Bytes(h, cb.auxBlock, 8), std::vector<uint8_t>(8, 0));

  engine::EditorOptions options;
  std::memcpy(&options, h.machine->memory.At(cb.optionsBlock, 16), 16);
  EXPECT_EQ(Bytes(h, cb.optionsBlock, 4), (std::vector<uint8_t>{4, 0, 'A', 5}));
  EXPECT_EQ(Bytes(h, options.defaultExtension, 5), (std::vector<uint8_t>{'.', 'D', 'O', 'C', 0}));
  const std::vector<uint8_t> settings = {1,    0,    0,    79,   24,   0xFF, 0x00,
                                         0x0F, 0x07, 0x07, 0x70, 0x0F, 0x07, 0x07,
                                         0x70, 0x17, 0x07, 0x0F, 0x70};
  EXPECT_EQ(Bytes(h, options.screenSettings, 19), settings);
  // The engine's initialisation names its InstallationArea in the caller's record.
  ASSERT_FALSE(options.installationArea.IsNull());
  EXPECT_EQ(0, std::memcmp(h.machine->memory.At(options.installationArea, 32),
                           "TARVELONDRIKE INSTALLATION AREA,", 32));

  // The WorkArea's copies are those records.
  engine::Engine e = h.api.CurrentEngine();
  EXPECT_EQ(0, std::memcmp(&e.wa.options, &options, 16));
  EXPECT_EQ(0, std::memcmp(&e.wa.screenSettings, settings.data(), 19));
}

TEST(EditorInitTest, SnowCheckTrueSetsTheSnowByte) {
  Harness h;
  engine::EditorOptions options;
  std::memcpy(&options, h.machine->memory.At(h.cb.optionsBlock, 16), 16);
  EXPECT_EQ(h.machine->memory.At(options.screenSettings, 19)[6], 0xFF);
}

// The memory check covers the WorkArea's block of workSize + 15 bytes alone;
// when that block takes the whole heap the small blocks come from elsewhere.
TEST(EditorInitTest, RefusesWhenTheHeapCannotHoldTheWorkAreaAndObtainsNothing) {
  constexpr uint16_t kWork = 2000;
  for (uint32_t spare : {14u, 15u}) {
    Harness h;
    h.machine->heap.SetFreeBytes(kWork + spare);
    EditorControlBlock cb{};
    const uint16_t result = InitOther(h, cb, kWork, true, FarPtr{});
    if (spare == 14) {
      EXPECT_EQ(result, kInitNoMemory);
      EXPECT_EQ(cb.workSize, kWork);
      EXPECT_TRUE(cb.fileName.IsNull());
      EXPECT_EQ(h.machine->heap.LargestFreeBlock(), kWork + spare);
    } else {
      // The WorkArea took the whole heap; the small blocks still exist.
      EXPECT_EQ(result, kInitReady);
      EXPECT_EQ(cb.textLimit, kWork - 1 - uint16_t{engine::kTextStart});
      EXPECT_EQ(h.machine->heap.LargestFreeBlock(), 0u);
      const uint8_t* queue = h.machine->memory.At(cb.startCommands, 256);
      EXPECT_TRUE(std::all_of(queue, queue + 256, [](uint8_t b) { return b == 0; }));
    }
  }
}

// The engine's state fills the WorkArea's first bytes; a size that leaves
// no room for an empty text's line end would have the engine write past
// the block.
TEST(EditorInitTest, RefusesAWorkSizeTooSmallForTheEngine) {
  Harness h;
  EditorControlBlock tooSmall{};
  EXPECT_EQ(InitOther(h, tooSmall, uint16_t{engine::kTextStart}, false, FarPtr{}), kInitNoMemory);
  EXPECT_TRUE(tooSmall.fileName.IsNull());

  EditorControlBlock least{};
  ASSERT_EQ(InitOther(h, least, uint16_t{engine::kTextStart + 1}, false, FarPtr{}), kInitReady);
  EXPECT_EQ(least.textLimit, 0);
  least.textLength = 0;
  EditorReset(h.api, least);
  EXPECT_EQ(EditorRun(h.api, least, "\x0B\x11"), 0);  // ^K^Q
  EXPECT_EQ(least.textLength, 0);
  EXPECT_EQ(h.machine->memory.At(least.textBuffer, 1)[0], 0x1A);
}

TEST(EditorInitTest, WithoutAnEventProcedureKeepsTheEarlierOne) {
  Harness h;
  EditorControlBlock cb{};
  ASSERT_EQ(InitOther(h, cb, 4000, true, FarPtr{}), kInitReady);
  EXPECT_TRUE(cb.eventProc.IsNull());
  EXPECT_EQ(h.api.applicationEventProc, h.app->eventProc);
}

TEST(EventRelayTest, ForwardsKindAndLockBitsToTheApplicationProcedure) {
  Harness h;
  std::vector<std::pair<uint16_t, uint16_t>> calls;
  const FarPtr proc = h.machine->procedures.Register([&](uint16_t kind, uint16_t locks) -> uint32_t {
    calls.emplace_back(kind, locks);
    return 0;
  });
  EditorControlBlock cb{};
  ASSERT_EQ(InitOther(h, cb, 4000, true, proc), kInitReady);
  h.machine->procedures.Call(cb.eventProc, 1, 0x50);
  EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0x50}}));
}

TEST(EngineCallTest, ConvertsTextPositionsInAndOut) {
  Harness h;
  h.SetText("0123456789\r\n");
  h.cb.blockBegin = 3;
  h.cb.blockEnd = 7;
  h.cb.cursorOffset = 5;
  engine::Engine e = h.BeginTestRun();
  EXPECT_EQ(e.wa.control.blockBegin, engine::kTextStart + 3);
  EXPECT_EQ(e.wa.control.blockEnd, engine::kTextStart + 7);
  EXPECT_EQ(e.wa.control.textLimit, engine::WorkOffset{65503});
  // The run's own line end is counted while it runs.
  EXPECT_EQ(e.wa.control.textLength, engine::kTextStart + 13);
  h.EndTestRun();
  EXPECT_EQ(h.cb.blockBegin, 3);
  EXPECT_EQ(h.cb.blockEnd, 7);
  EXPECT_EQ(h.cb.textLimit, 64252);
  EXPECT_EQ(h.cb.textLength, 12);
  EXPECT_EQ(h.cb.cursorOffset, 5);
}

// ^K^S from the queue ends a run at once and leaves the rest of the queue for
// the next run. Start keys overwrite the front of the queue: the older keys
// beyond them stay queued behind them.
TEST(EditorRunTest, StartKeysOverwriteTheFrontOfTheQueue) {
  Harness h;
  h.SetText("");
  const auto queue = [&] { return Bytes(h, h.cb.startCommands, 256); };
  const auto queued = [](std::string keys) {
    std::vector<uint8_t> bytes(keys.begin(), keys.end());
    bytes.resize(256, 0);
    return bytes;
  };
  EXPECT_EQ(h.Run("", "\x0B\x13" "abcd"), 2);
  EXPECT_EQ(queue(), queued("abcd"));
  EXPECT_EQ(h.Run("", "\x0B\x13"), 2);
  EXPECT_EQ(queue(), queued("cd"));
  // Empty start keys leave the queue as it is: its keys are typed first.
  EXPECT_EQ(h.Run("^K^Q"), 0);
  EXPECT_EQ(h.Text(), "cd");
  EXPECT_EQ(queue(), queued(""));
}

TEST(EditorModifiedTest, FollowsTheStatusBitAndTheReset) {
  Harness h;
  h.SetText("x");
  EXPECT_FALSE(EditorModified(h.cb));
  h.cb.statusFlags = engine::SF_MODIFIED;
  EXPECT_TRUE(EditorModified(h.cb));
  EditorReset(h.api, h.cb);
  EXPECT_FALSE(EditorModified(h.cb));
}

}  // namespace
}  // namespace vell::editor
