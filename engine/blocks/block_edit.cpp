// Copying, moving and deleting the marked block inside the text, with no
// buffer of its own: a copy opens a gap at the cursor and copies the block's
// bytes into it; a move is a copy and the removal of the old place. Refused
// commands are silent; the only messages are those of the text's space check.
#include "engine/blocks/block_edit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/ascii.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

bool BlockShown(const Engine& e) { return (e.wa.control.modeFlags & MF_BLOCK) != 0; }

// Boundaries that no command sets but a caller can hand in are taken as
// the nearest ones that keep the text whole: one between a CR and its LF
// counts as after the LF, so that no line end is parted; one beyond the
// run's own final CR (just before the sentinel) as on it, so that the last
// line keeps its end (the end of the run would otherwise overwrite the
// text's last byte).
void FitBlockToText(Engine& e) {
  ControlBlockCopy& c = e.wa.control;
  const WorkOffset finalCr = e.TextEnd() - 1;
  for (WorkOffset* boundary : {&c.blockBegin, &c.blockEnd}) {
    WorkOffset p = *boundary;
    if (p > kTextStart && p < finalCr && e.At(p) == ascii::kLf && e.At(p - 1) == ascii::kCr) ++p;
    *boundary = std::min(p, finalCr);
  }
}

// Opens a gap of `length` bytes at `insertPos` and copies the block into it.
// Returns where the block's own bytes stand afterwards: moved up by the gap
// when the block began at or after the gap, so that they are read from
// where they are whatever the gap holds. Positions follow the text
// (TextInsert); on "ERROR: Out of space" nothing has changed.
WorkOffset CopyIntoGap(Engine& e, uint16_t length) {
  const WorkOffset target = e.wa.insertPos;
  const WorkOffset begin = e.wa.control.blockBegin;
  TextInsert(e, target, length);
  const WorkOffset source = begin >= target ? begin + length : begin;
  std::memmove(e.Span(target, length), e.Span(source, length), length);
  e.wa.control.blockBegin = target;
  e.wa.control.blockEnd = target + length;
  return source;
}

// Free bytes a paste leaves, so that the lines it makes can still be
// broken and stored.
constexpr int32_t kPasteReserve = 500;

}  // namespace

void PasteText(Engine& e, std::string_view text) {
  if (text.empty()) return;
  if (LinePartial(e)) {
    Beep(e);
    return;
  }
  std::string held;
  held.reserve(text.size() + text.size() / 8);
  bool refused = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A line end however it came: CR, LF or CR LF.
    if (c == static_cast<char>(ascii::kLf) && i > 0 && text[i - 1] == static_cast<char>(ascii::kCr)) continue;
    if (c == static_cast<char>(ascii::kCr) || c == static_cast<char>(ascii::kLf)) {
      held += static_cast<char>(ascii::kCr);
      held += static_cast<char>(ascii::kLf);
    } else if (e.machine.textForm.TakesTyped(static_cast<uint8_t>(c))) {
      held += c;
    } else {
      refused = true;
    }
  }
  if (refused) Beep(e);
  if (held.empty()) return;

  e.SetModified();
  StoreToCursor(e);
  const WorkOffset at = e.wa.insertPos;
  size_t fit = static_cast<size_t>(std::clamp<int32_t>(e.Room() - kPasteReserve, 0, 0xFFFF));
  const bool whole = fit >= held.size();
  if (whole) fit = held.size();
  // A line end is not cut in two.
  if (!whole && fit > 0 && held[fit - 1] == static_cast<char>(ascii::kCr)) --fit;
  const auto count = static_cast<uint16_t>(fit);
  if (count > 0) {
    TextInsert(e, at, count);
    std::memcpy(e.Span(at, count), held.data(), count);
  }
  MoveToOffset(e, at + count);
  RequestRedraw(e);
  if (!whole) {
    ShowMessageAndWait(e, {"ERROR: Out of space"});
    throw AbandonCommand{};
  }
}

void StoreToCursor(Engine& e) {
  StoreLine(e, std::max(ContentEnd(e), e.wa.lineCursor));
  e.wa.insertPos = LineIndexToOffset(e, e.wa.lineCursor);
}

// The block's length when it can go to the cursor, else nothing. A line
// loaded only in part takes no text: the refusal beeps, as its other edits
// do, and leaves the line loaded.
std::optional<uint16_t> CheckBlockTarget(Engine& e) {
  if (!BlockShown(e)) return std::nullopt;
  if (LinePartial(e)) {
    Beep(e);
    return std::nullopt;
  }
  StoreToCursor(e);
  FitBlockToText(e);
  const ControlBlockCopy& c = e.wa.control;
  if (c.blockBegin < e.wa.insertPos && e.wa.insertPos < c.blockEnd) return std::nullopt;
  if (c.blockBegin >= c.blockEnd) return std::nullopt;
  return c.blockEnd - c.blockBegin;
}

void CopyBlock(Engine& e) {
  const std::optional<uint16_t> length = CheckBlockTarget(e);
  if (!length) return;
  e.SetModified();
  CopyIntoGap(e, *length);
  // The cursor keeps its line and column: it stands on the copy's first byte.
  AdjustWindow(e);
  EnsureLine(e);
  ShowCursorLine(e);
  RequestRedraw(e);
}

void MoveBlock(Engine& e) {
  const std::optional<uint16_t> length = CheckBlockTarget(e);
  if (!length) return;
  WorkArea& wa = e.wa;
  // A window that starts inside the block is to start, after the move, on
  // the text that followed the block. Decided here, applied once the gap is
  // open, so that a move refused for lack of room leaves the window alone.
  const bool topInBlock = wa.control.blockBegin <= wa.topLine && wa.topLine < wa.control.blockEnd;
  e.SetModified();
  // For a moment the text holds the block twice.
  const WorkOffset oldPlace = CopyIntoGap(e, *length);
  if (topInBlock) wa.topLine = oldPlace + *length;
  TextDelete(e, oldPlace, *length);
  // The text that followed the block (where a window that started inside
  // it or right after it now starts) continues the line in which the block
  // began: the window starts at that line's start.
  wa.topLine = LineStartOf(e, wa.topLine);
  MoveToOffset(e, wa.control.blockBegin);
  ShowCursorLine(e);
  RequestRedraw(e);
  // The move leaves the text as long as it was. A warning that the second
  // copy brought about tells the room of that moment; the room left is
  // what counts.
  if (wa.editFlags & EF_HOLD_MESSAGE) {
    wa.editFlags &= static_cast<uint8_t>(~EF_HOLD_MESSAGE);
    InvalidateStatusLine(e);
    CheckSpace(e, Wide(e.TextEnd()));
  }
}

void DeleteBlock(Engine& e) {
  WorkArea& wa = e.wa;
  // A line loaded only in part is never stored; when nothing is to be
  // removed it is left loaded rather than fetched (and refused) again.
  if (LinePartial(e) && !BlockShown(e)) return;
  StoreLineTrimmed(e);
  if (!BlockShown(e)) return;
  FitBlockToText(e);
  ControlBlockCopy& c = wa.control;
  if (c.blockEnd < c.blockBegin) return;
  e.SetModified();
  // The cursor goes to the line where the block begins, keeping its column.
  wa.lineStart = LineStartOf(e, c.blockBegin);
  // The position before this command must not lead into text that is gone.
  if (c.blockBegin < wa.savedPos[0].lineStart && wa.savedPos[0].lineStart < c.blockEnd) {
    wa.savedPos[0].lineStart = wa.lineStart;
  }
  AdjustWindow(e);
  if (c.blockEnd > c.blockBegin) TextDelete(e, c.blockBegin, c.blockEnd - c.blockBegin);
  c.blockBegin = c.blockEnd = wa.lineStart;
  EnsureLine(e);
  ShowCursorLine(e);
  RequestRedraw(e);
}

}  // namespace vell::engine
