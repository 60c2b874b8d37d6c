// Inserting and deleting in the text: the space check and its messages, the
// LF sentinel and the gap, and the fix-up of every stored position,
// the error list behind auxBlock included.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/text_buffer.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

std::string RunText(Engine& e) {
  return std::string(reinterpret_cast<const char*>(&e.At(kTextStart)), e.TextEnd() - kTextStart);
}

// The twelve positions that follow the text, by name and WorkArea offset
// (read and written as bytes: the fields are packed).
struct Position {
  const char* name;
  size_t offset;

  WorkOffset Get(WorkArea& wa) const {
    WorkOffset value;
    std::memcpy(&value, reinterpret_cast<uint8_t*>(&wa) + offset, 2);
    return value;
  }
  void Set(WorkArea& wa, WorkOffset value) const { std::memcpy(reinterpret_cast<uint8_t*>(&wa) + offset, &value, 2); }
};

constexpr size_t kControl = offsetof(WorkArea, control);
const Position kPositions[] = {
    {"blockBegin", kControl + offsetof(ControlBlock, blockBegin)},
    {"blockEnd", kControl + offsetof(ControlBlock, blockEnd)},
    {"placeMarkers[0]", offsetof(WorkArea, placeMarkers)},
    {"placeMarkers[1]", offsetof(WorkArea, placeMarkers) + 2},
    {"placeMarkers[2]", offsetof(WorkArea, placeMarkers) + 4},
    {"placeMarkers[3]", offsetof(WorkArea, placeMarkers) + 6},
    {"topLine", offsetof(WorkArea, topLine)},
    {"lineStart", offsetof(WorkArea, lineStart)},
    {"savedPos[0]", offsetof(WorkArea, savedPos) + offsetof(SavedPosition, lineStart)},
    {"savedPos[1]", offsetof(WorkArea, savedPos) + sizeof(SavedPosition) + offsetof(SavedPosition, lineStart)},
    {"searchEnd", offsetof(WorkArea, searchEnd)},
    {"searchBegin", offsetof(WorkArea, searchBegin)},
};

// A run on a 40-byte text; `p` is the WorkArea offset of text byte 10.
class TextChange : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetText("0123456789abcdefghijklmnopqrstuvwxyzABCD");
    e.emplace(h.BeginTestRun());
  }
  void SetAll(WorkOffset value) {
    for (const Position& pos : kPositions) pos.Set(e->wa, value);
  }
  // Makes the TextBuffer hold `free` bytes more than the text: the next
  // insertion of n bytes leaves free - n.
  void LeaveFree(uint16_t free) { e->wa.control.textLimit = e->TextEnd() + free; }

  Harness h;
  std::optional<Engine> e;
  const WorkOffset p = kTextStart + 10;
};

struct MoveCase {
  const char* name;
  bool insert;
  uint16_t at;      // text offset of the change
  uint16_t count;
  uint16_t marker;  // text offset before and after
  uint16_t expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PositionMove : public TextChange, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PositionMove, FollowsTheChange) {
  const MoveCase& c = GetParam();
  e->wa.placeMarkers[2] = kTextStart + c.marker;
  if (c.insert) {
    TextInsert(*e, kTextStart + c.at, c.count);
  } else {
    TextDelete(*e, kTextStart + c.at, c.count);
  }
  EXPECT_EQ(e->wa.placeMarkers[2], kTextStart + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextChange, PositionMove,
    ::testing::Values(MoveCase{"InsertAtTheMarkerLeavesIt", true, 10, 4, 10, 10},
                      MoveCase{"InsertBeforeTheMarkerMovesItUp", true, 9, 4, 10, 14},
                      MoveCase{"InsertAfterTheMarkerLeavesIt", true, 11, 4, 10, 10},
                      MoveCase{"DeleteAtTheMarkerLeavesIt", false, 10, 5, 10, 10},
                      MoveCase{"DeleteAroundTheMarkerPutsItAtTheDeletion", false, 8, 5, 10, 8},
                      MoveCase{"DeleteEndingJustBeforeTheMarkerMovesItDown", false, 5, 5, 10, 5},
                      MoveCase{"DeleteFromTheTextStartKeepsItInTheText", false, 0, 30, 10, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TextChange, EveryPositionFollowsAnInsertionAndADeletion) {
  SetAll(p + 1);
  TextInsert(*e, p, 3);
  for (const Position& pos : kPositions) EXPECT_EQ(pos.Get(e->wa), p + 4) << pos.name;
  TextDelete(*e, p, 3);
  for (const Position& pos : kPositions) EXPECT_EQ(pos.Get(e->wa), p + 1) << pos.name;
  SetAll(p);
  TextInsert(*e, p, 3);
  TextDelete(*e, p, 2);
  for (const Position& pos : kPositions) EXPECT_EQ(pos.Get(e->wa), p) << pos.name;
}

TEST_F(TextChange, TheSentinelMovesWithTheTextAndTheGapKeepsItsBytes) {
  const std::string before = RunText(*e);
  const uint64_t moves = h.machine->probes.textMoves;
  TextInsert(*e, p, 6);
  EXPECT_EQ(e->TextEnd(), kTextStart + before.size() + 6);
  EXPECT_EQ(e->At(e->TextEnd()), '\n');
  // The gap still holds the bytes that were there: a copy from the
  // insertion point itself relies on it.
  EXPECT_EQ(RunText(*e), before.substr(0, 16) + before.substr(10));
  TextDelete(*e, p, 6);
  EXPECT_EQ(RunText(*e), before);
  EXPECT_EQ(e->At(e->TextEnd()), '\n');
  TextDelete(*e, e->TextEnd() - 3, 3);
  EXPECT_EQ(RunText(*e), before.substr(0, before.size() - 3));
  EXPECT_EQ(e->At(e->TextEnd()), '\n');
  EXPECT_EQ(h.machine->probes.textMoves, moves + 3) << "one block move per call";
}

struct SpaceCase {
  const char* name;
  uint16_t freeBefore;
  uint16_t inserted;
  const char* statusRow;  // what the status row starts with; "" for no message
  bool hold;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class SpaceCheck : public TextChange, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceCheck, WarnsBelowFiveHundredBytesLeft) {
  const SpaceCase& c = GetParam();
  const std::string statusBefore = h.ScreenRow(1);
  LeaveFree(c.freeBefore);
  TextInsert(*e, p, c.inserted);
  EXPECT_EQ(e->At(e->TextEnd()), '\n');
  EXPECT_EQ((e->wa.editFlags & EF_HOLD_MESSAGE) != 0, c.hold);
  if (*c.statusRow == '\0') {
    EXPECT_EQ(h.ScreenRow(1), statusBefore);
  } else {
    EXPECT_EQ(h.ScreenRow(1).substr(1, std::strlen(c.statusRow) + 1), std::string(c.statusRow) + " ");
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextChange, SpaceCheck,
    ::testing::Values(SpaceCase{"FiveHundredLeft", 510, 10, "", false},
                      SpaceCase{"FourHundredNinetyNineLeft", 510, 11, "WARNING: 499 byte(s) left", true},
                      SpaceCase{"NothingLeft", 20, 20, "WARNING: 0 byte(s) left", true}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TextChange, AnInsertionWithoutRoomChangesNothing) {
  SetAll(p + 5);
  LeaveFree(20);
  const std::string before = RunText(*e);
  const WorkOffset end = e->TextEnd();
  h.host.Append("x<Esc>");  // only ESC ends the message
  EXPECT_THROW(TextInsert(*e, p, 21), AbandonCommand);
  EXPECT_EQ(h.ScreenRow(1).substr(1, 33), "ERROR: Out of space. Press <ESC> ");
  EXPECT_TRUE(h.host.ScriptDone());
  EXPECT_EQ(e->TextEnd(), end);
  EXPECT_EQ(RunText(*e), before);
  EXPECT_EQ(e->At(end), '\n');
  for (const Position& pos : kPositions) EXPECT_EQ(pos.Get(e->wa), p + 5) << pos.name;
}

TEST_F(TextChange, TheOutOfSpaceMessageShowsWhileScreenOutputIsOff) {
  LeaveFree(0);
  e->wa.screenOutput = 0;
  h.host.Append("<Esc>");
  EXPECT_THROW(TextInsert(*e, p, 1), AbandonCommand);
  EXPECT_EQ(h.ScreenRow(1).substr(1, 19), "ERROR: Out of space");
}

// Error records: tag, position (from the text start), number, continuation.
class ErrorList : public TextChange {
 protected:
  void Place(std::vector<std::array<uint8_t, 6>> records) {
    const platform::FarPtr block = *h.machine->heap.Obtain(static_cast<uint16_t>(6 * records.size() + 6));
    uint8_t* bytes = h.machine->memory.At(block, static_cast<uint32_t>(6 * records.size() + 6));
    std::memset(bytes, 0, 6 * records.size() + 6);
    for (size_t i = 0; i < records.size(); ++i) std::memcpy(bytes + 6 * i, records[i].data(), 6);
    e->wa.control.auxBlock = block;
    list = bytes;
  }
  uint16_t PositionOf(int record) const { return static_cast<uint16_t>(list[6 * record + 1] | list[6 * record + 2] << 8); }

  uint8_t* list = nullptr;
};

TEST_F(ErrorList, PositionsFollowUntilARecordEndsTheWalk) {
  // Positions 5, 300 (0x12C) and 30; the second record's last byte stops the walk.
  Place({{1, 5, 0, 1, 0, 1}, {1, 0x2C, 0x01, 2, 0, 0}, {1, 30, 0, 3, 0, 1}});
  TextInsert(*e, p, 4);
  EXPECT_EQ(PositionOf(0), 5);
  EXPECT_EQ(PositionOf(1), 304);
  EXPECT_EQ(PositionOf(2), 30);
}

TEST_F(ErrorList, ADeletionPutsPositionsInsideItAtTheDeletionPoint) {
  Place({{1, 10, 0, 1, 0, 1}, {1, 12, 0, 2, 0, 1}, {1, 30, 0, 3, 0, 1}, {0, 15, 0, 4, 0, 1}});
  TextDelete(*e, p - 2, 5);  // text offsets 8..12
  EXPECT_EQ(PositionOf(0), 8);
  EXPECT_EQ(PositionOf(1), 8);
  EXPECT_EQ(PositionOf(2), 25);
  EXPECT_EQ(PositionOf(3), 15) << "a tag other than 1 ends the list";
}

TEST_F(ErrorList, NoListIsTouchedWithoutOne) {
  Place({{1, 20, 0, 1, 0, 1}});
  e->wa.control.auxBlock.offset = 0xFFFF;
  TextInsert(*e, p, 4);
  EXPECT_EQ(PositionOf(0), 20);
  // Nor is one behind a null pointer: the interrupt vectors at 0:0 stay.
  uint8_t* vectors = h.machine->memory.At(0, 6);
  std::memcpy(vectors, list, 6);
  e->wa.control.auxBlock = {};
  TextInsert(*e, p, 4);
  EXPECT_EQ(vectors[1], 20);
}

}  // namespace
}  // namespace vell::engine
