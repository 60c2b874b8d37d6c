// Opening and closing gaps in the text, the space check with its two
// messages, and the fix-up of every stored position after a change.
#include "engine/text/text_buffer.h"

#include <cstring>

#include "engine/screen.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

// Free bytes below which every insertion warns.
constexpr int32_t kLowSpace = 500;

constexpr uint16_t kNoAuxList = 0xFFFF;
constexpr uint32_t kErrorRecordSize = 6;

// The new value of a position `pos` after `d` bytes were inserted (d > 0) or
// removed (d < 0) at `p`. A position at p stays; one after it moves with the
// text; one inside a removed range lands on the removal point, so that it
// never ends up in the text before the change.
uint16_t Moved(uint16_t pos, uint16_t p, int32_t d) {
  if (pos <= p) return pos;
  if (d < 0 && pos - p < -d) return p;
  return static_cast<uint16_t>(pos + d);
}

void FixAuxList(Engine& e, uint16_t p, int32_t d) {
  const FarPtr list = e.wa.control.auxBlock;
  if (list.offset == kNoAuxList || list.IsNull()) return;
  // Offsets in the list count from the text start.
  const uint16_t r = static_cast<uint16_t>(p - kTextStart);
  platform::Memory& memory = e.machine.memory;
  for (uint32_t at = platform::Linear(list); at + kErrorRecordSize <= platform::Memory::kSize;
       at += kErrorRecordSize) {
    uint8_t* record = memory.At(at, kErrorRecordSize);
    if (record[0] != 1) return;
    const uint16_t pos = static_cast<uint16_t>(record[1] | record[2] << 8);
    const uint16_t moved = Moved(pos, r, d);
    record[1] = static_cast<uint8_t>(moved);
    record[2] = static_cast<uint8_t>(moved >> 8);
    if (record[5] != 1) return;
  }
}

}  // namespace

void CheckSpace(Engine& e, uint32_t end) {
  const int32_t left = int32_t{e.wa.control.textLimit} - static_cast<int32_t>(end);
  if (left < 0) {
    ShowMessageAndWait(e, {"ERROR: Out of space"});
    throw AbandonCommand{};
  }
  if (left < kLowSpace) {
    OpenMessageRow(e);
    SelectAttribute(e, ATTR_MESSAGE);
    WriteText(e, "WARNING: ");
    WriteNumber(e, static_cast<uint32_t>(left), 0);
    WriteText(e, " byte(s) left");
    e.wa.editFlags |= EF_HOLD_MESSAGE;
  }
}

void FixPositions(Engine& e, uint16_t p, int32_t d) {
  WorkArea& wa = e.wa;
  auto fix = [p, d](uint16_t pos) { return Moved(pos, p, d); };
  wa.control.blockBegin = fix(wa.control.blockBegin);
  wa.control.blockEnd = fix(wa.control.blockEnd);
  for (int i = 0; i < 4; ++i) wa.placeMarkers[i] = fix(wa.placeMarkers[i]);
  wa.topLine = fix(wa.topLine);
  wa.lineStart = fix(wa.lineStart);
  wa.savedPos[0].lineStart = fix(wa.savedPos[0].lineStart);
  wa.savedPos[1].lineStart = fix(wa.savedPos[1].lineStart);
  wa.searchEnd = fix(wa.searchEnd);
  wa.searchBegin = fix(wa.searchBegin);
  FixAuxList(e, p, d);
  // The status line's number counts the line ends before statusLineStart;
  // a change before it may add or remove some, so the number is counted again.
  if (p < wa.statusLineStart) wa.statusLineStart = 0;
}

void TextInsert(Engine& e, uint16_t p, uint16_t n) {
  const uint16_t end = e.TextEnd();
  CheckSpace(e, uint32_t{end} + n);
  // The sentinel at `end` moves with the tail; the gap keeps its old bytes.
  std::memmove(&e.At(p) + n, &e.At(p), size_t{end} - p + 1u);
  e.wa.control.textLength = static_cast<uint16_t>(end + n);
  ++e.machine.probes.textMoves;
  FixPositions(e, p, n);
}

void TextDelete(Engine& e, uint16_t p, uint16_t n) {
  const uint16_t end = e.TextEnd();
  std::memmove(&e.At(p), &e.At(p) + n, size_t{end} - p - n + 1u);
  e.wa.control.textLength = static_cast<uint16_t>(end - n);
  ++e.machine.probes.textMoves;
  FixPositions(e, p, -int32_t{n});
}

}  // namespace vell::engine
