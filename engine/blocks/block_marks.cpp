// Marking the block and the four place markers. A boundary marked in the
// cursor line is held as its LineBuffer column (exact to the column, also
// beyond the line's content) and becomes a text offset when the line is
// stored; `blockBegin`/`blockEnd` meanwhile hold the line's start, which
// draws every other row correctly. None of these commands changes the text,
// the modified flag or the status row.
#include "engine/blocks/block_marks.h"

#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

bool BlockShown(const Engine& e) { return (e.wa.control.modeFlags & MF_BLOCK) != 0; }

// Sets the block's begin or end to the cursor column. Moving a boundary
// that already lay in the cursor line of a shown block changes only the
// cursor row; bringing one in from another line, or showing a hidden block,
// can change any row.
void MarkBoundary(Engine& e, bool begin) {
  WorkArea& wa = e.wa;
  const uint8_t inLineBit = begin ? LB_BEGIN_IN_LINE : LB_END_IN_LINE;
  if (begin) {
    wa.lineBlockBegin = LineBufferPos(wa.lineCursor);
    wa.control.blockBegin = wa.lineStart;
  } else {
    wa.lineBlockEnd = LineBufferPos(wa.lineCursor);
    wa.control.blockEnd = wa.lineStart;
  }
  const bool wasInLine = (wa.lineBlockFlags & inLineBit) != 0;
  wa.lineBlockFlags |= inLineBit;
  const bool wasShown = BlockShown(e);
  wa.control.modeFlags |= MF_BLOCK;
  ShowCursorLine(e);
  if (!wasShown || !wasInLine) RequestRedraw(e);
}

// Stores the cursor line, so that the target is an exact text offset (a
// boundary in the line among them), then puts the cursor on it. The
// target is read after the store, which can move it.
template <typename Target>
void JumpTo(Engine& e, Target target) {
  StoreLineTrimmed(e);
  MoveToOffset(e, target(e.wa));
}

// The cursor's text offset, limited to the end of the line's content,
// counted over the LineBuffer. A line that differs from the text is stored
// first (trimmed), so that the offset is that of the cursor's byte in the
// text: counted over an edited LineBuffer that is not stored yet, it would
// be moved by the store's resizing of the line. A line that matches the
// text stays loaded, its block boundaries column-exact. A line loaded only
// in part is never edited, so its LineBuffer is the text already.
void SetMarker(Engine& e, int n) {
  if (!LinePartial(e) && !LineMatchesText(e)) StoreLineTrimmed(e);
  e.wa.placeMarkers[n] = CursorTextOffset(e);
}

void JumpToMarker(Engine& e, int n) {
  JumpTo(e, [n](const WorkArea& wa) { return wa.placeMarkers[n]; });
}

}  // namespace

void MarkBlockBegin(Engine& e) { MarkBoundary(e, true); }
void MarkBlockEnd(Engine& e) { MarkBoundary(e, false); }

// The block becomes the word that holds the cursor (or, between words, the
// word to their left); the cursor ends on its first character.
void MarkWord(Engine& e) {
  WordRight(e);
  WordLeft(e);
  uint16_t column = e.wa.lineCursor;
  while (column < kLastCursorColumn && !IsDelimiter(e, e.wa.lineBuffer[column])) ++column;
  e.wa.lineCursor = column;
  MarkBlockEnd(e);
  WordLeft(e);
  MarkBlockBegin(e);
}

void ToggleBlock(Engine& e) {
  e.wa.control.modeFlags ^= MF_BLOCK;
  ShowCursorLine(e);
  RequestRedraw(e);
}

// The jumps work on a hidden block too.
void JumpToBlockBegin(Engine& e) {
  JumpTo(e, [](const WorkArea& wa) { return wa.control.blockBegin; });
}
void JumpToBlockEnd(Engine& e) {
  JumpTo(e, [](const WorkArea& wa) { return wa.control.blockEnd; });
}

void SetMarker0(Engine& e) { SetMarker(e, 0); }
void SetMarker1(Engine& e) { SetMarker(e, 1); }
void SetMarker2(Engine& e) { SetMarker(e, 2); }
void SetMarker3(Engine& e) { SetMarker(e, 3); }

void JumpToMarker0(Engine& e) { JumpToMarker(e, 0); }
void JumpToMarker1(Engine& e) { JumpToMarker(e, 1); }
void JumpToMarker2(Engine& e) { JumpToMarker(e, 2); }
void JumpToMarker3(Engine& e) { JumpToMarker(e, 3); }

}  // namespace vell::engine
