// Opening and closing gaps in the text, the space check with its two
// messages, and the fix-up of every stored position after a change.
#include "engine/text/text_buffer.h"

#include <cstring>

#include "engine/screen.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {


// The new value of a position `pos` after `d` bytes were inserted (d > 0) or
// removed (d < 0) at `p`. A position at p stays; one after it moves with the
// text; one inside a removed range lands on the removal point, so that it
// never ends up in the text before the change. The WorkArea's positions
// and, with p as a text offset, the error list's move alike.
template <typename Offset>
Offset Moved(Offset pos, Offset p, int32_t d) {
  if (pos <= p) return pos;
  if (d < 0 && pos - p < -d) return p;
  return Offset{static_cast<uint16_t>(pos + d)};
}

// The positions of the error list behind `auxBlock`; a null pointer is the
// empty list of a caller that has none.
void FixAuxList(Engine& e, WorkOffset p, int32_t d) {
  const FarPtr list = e.wa.control.auxBlock;
  if (list.offset == kNoErrorList || list.IsNull()) return;
  // Offsets in the list count from the text start.
  const TextOffset r = ToTextOffset(p);
  for (uint32_t at = platform::Linear(list); at + sizeof(ErrorRecord) <= platform::Memory::kSize;
       at += sizeof(ErrorRecord)) {
    auto& record = *reinterpret_cast<ErrorRecord*>(e.machine.memory.At(at, sizeof(ErrorRecord)));
    if (record.tag != kErrorRecordTag) return;
    record.position = Moved(record.position, r, d);
    if (record.continuation != kErrorContinues) return;
  }
}

}  // namespace

void CheckSpace(Engine& e, uint32_t end) {
  const int32_t left = static_cast<int32_t>(Wide(e.wa.control.textLimit)) - static_cast<int32_t>(end);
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

void FixPositions(Engine& e, WorkOffset p, int32_t d) {
  WorkArea& wa = e.wa;
  Require(p >= kTextStart && p <= e.TextEnd() && d > -0x10000 && d < 0x10000,
          "FixPositions(p, d): kTextStart <= p <= text end, |d| < 64 KiB",
          {p, e.TextEnd(), d});
  auto fix = [p, d](WorkOffset pos) { return Moved(pos, p, d); };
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
  if (p < wa.statusLineStart) wa.statusLineStart = WorkOffset{0};
}

void TextInsert(Engine& e, WorkOffset p, uint16_t n) {
  const WorkOffset end = e.TextEnd();
  Require(p >= kTextStart && p <= end && e.Room() >= -1,
          "TextInsert(p, n): kTextStart <= p <= text end <= textLimit + 1", {p, end, e.wa.control.textLimit});
  CheckSpace(e, Wide(end) + n);
  // The sentinel at `end` moves with the tail; the gap keeps its old bytes.
  const uint32_t tail = (end - p) + 1u;
  std::memmove(e.Span(p + n, tail), e.Span(p, tail), tail);
  e.wa.control.textLength = end + n;
  ++e.machine.probes.textMoves;
  FixPositions(e, p, n);
}

void TextDelete(Engine& e, WorkOffset p, uint16_t n) {
  const WorkOffset end = e.TextEnd();
  Require(p >= kTextStart && p <= end && n <= end - p, "TextDelete(p, n): kTextStart <= p and p + n <= text end",
          {p, n, end});
  const uint32_t tail = (end - p) - n + 1u;
  std::memmove(e.Span(p, tail), e.Span(p + n, tail), tail);
  e.wa.control.textLength = end - n;
  ++e.machine.probes.textMoves;
  FixPositions(e, p, -int32_t{n});
}

}  // namespace vell::engine
