// Cursor and window movement. Every command that leaves the cursor line
// stores it trimmed first; a line-wise move keeps the cursor column, and the
// edit loop steps the cursor off any tab fill it lands on.
#include "engine/text/cursor_motion.h"

#include "engine/install_area.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

uint8_t* Line(Engine& e) { return e.wa.lineBuffer; }

void SetColumn(Engine& e, Column column) {
  e.wa.lineCursor = column;
  AdjustColumn(e, column);
}

// The line `count` lines below (or above) line start p, stopping at the last
// (or first) line of the text. `ranOut` tells whether a step found no line.
WorkOffset LinesDown(Engine& e, WorkOffset p, unsigned count, bool* ranOut = nullptr) {
  if (ranOut) *ranOut = false;
  for (unsigned n = 0; n < count; ++n) {
    auto next = NextLine(e, p);
    if (!next) {
      if (ranOut) *ranOut = true;
      break;
    }
    p = *next;
  }
  return p;
}

WorkOffset LinesUp(Engine& e, WorkOffset p, unsigned count, bool* = nullptr) {
  for (unsigned n = 0; n < count; ++n) {
    auto prev = PrevLine(e, p);
    if (!prev) break;
    p = *prev;
  }
  return p;
}

// The window and the cursor line both a page (one row less than the window)
// up or down, the cursor keeping its row where the text allows.
void MovePage(Engine& e, WorkOffset (*step)(Engine&, WorkOffset, unsigned, bool*)) {
  StoreLineTrimmed(e);
  const unsigned page = e.wa.textRows - 1u;
  e.wa.topLine = step(e, e.wa.topLine, page, nullptr);
  e.wa.lineStart = step(e, e.wa.lineStart, page, nullptr);
  AdjustWindow(e);
  RequestRedraw(e);
  EnsureLine(e);
}

// Lines from `from` down to `to`, at most `limit`.
unsigned LinesBetween(Engine& e, WorkOffset from, WorkOffset to, unsigned limit) {
  unsigned n = 0;
  while (from < to && n < limit) {
    auto next = NextLine(e, from);
    if (!next) break;
    from = *next;
    ++n;
  }
  return n;
}

// Arrives on line q without the window following line by line.
void JumpToLine(Engine& e, WorkOffset q) {
  e.wa.lineStart = q;
  e.wa.showLine = 0;
  AdjustWindow(e);
  EnsureLine(e);
}

}  // namespace

bool IsDelimiter(Engine& e, uint8_t b) {
  const uint8_t* area = InstallBytes(e);
  for (uint16_t i = e.wa.delimiterSet; i < sizeof(InstallationArea); ++i) {
    if (area[i] == 0x41) return false;
    if (area[i] == b) return true;
  }
  return false;
}

void MoveToLine(Engine& e, WorkOffset lineStart) {
  e.wa.lineStart = lineStart;
  e.wa.showLine = 0;
  e.wa.lineScroll = 1;
  AdjustWindow(e);
  e.wa.lineScroll = 0;
  EnsureLine(e);
}

void MoveToOffset(Engine& e, WorkOffset p) {
  Require(e.TextEnd() > e.TextStart(), "MoveToOffset(p): the run's text ends in its CR", {e.TextEnd()});
  StoreLineTrimmed(e);
  // A position before the text start (one that a caller handed in) means
  // the text start.
  if (p < e.TextStart()) p = e.TextStart();
  if (p >= e.TextEnd()) p = e.TextEnd() - 1;
  e.wa.lineStart = LineStartOf(e, p);
  uint16_t n = p - e.wa.lineStart;
  AdjustWindow(e);
  const WorkOffset end = e.TextEnd();
  EnsureLine(e);
  // A line too long for the LineBuffer is broken on arrival, a CR LF put in
  // after its first columns; a target beyond the break has moved on with
  // its byte into the next line, as every stored position has. It is found
  // there by its distance from the break, which storing the first part
  // (its blanks at the break dropped) does not change.
  const WorkOffset breakAt = e.wa.lineStart + (e.wa.lineLength - 1);
  if (e.TextEnd() == end + 2 && p > breakAt) {
    const uint16_t intoNext = p - breakAt;
    StoreLineTrimmed(e);
    MoveToOffset(e, *NextLine(e, e.wa.lineStart) + intoNext);
    return;
  }
  SetColumn(e, ColumnAfter(e, n));
}

Column ColumnAfter(Engine& e, uint16_t n) {
  // Tab fill is not counted.
  uint16_t column = 0;
  for (uint16_t seen = 0; seen < n && column < kLastCursorColumn; ++column) {
    if (Line(e)[column] != 0) ++seen;
  }
  return Column{column};
}

void CharLeft(Engine& e) {
  uint16_t i = e.wa.lineCursor;
  if (i == 0) return;
  do {
    --i;
  } while (i > 0 && Line(e)[i] == 0);
  SetColumn(e, i);
}

void CharRight(Engine& e) {
  if (e.wa.lineCursor + 1 > kLastCursorColumn) return;
  SetColumn(e, e.wa.lineCursor + 1);
}

void LineBegin(Engine& e) { SetColumn(e, 0); }

void LineEnd(Engine& e) { SetColumn(e, ContentEnd(e)); }

void WordLeft(Engine& e) {
  int i = static_cast<int>(e.wa.lineCursor) - 1;
  while (i >= 0 && IsDelimiter(e, Line(e)[i])) --i;
  if (i < 0) {
    if (!PrevLine(e, e.wa.lineStart)) return;
    StoreLineTrimmed(e);
    JumpToLine(e, *PrevLine(e, e.wa.lineStart));
    LineEnd(e);
    return;
  }
  while (i - 1 >= 0 && !IsDelimiter(e, Line(e)[i - 1])) --i;
  SetColumn(e, static_cast<uint16_t>(i));
}

void WordRight(Engine& e) {
  const bool beyondContent = e.wa.lineCursor >= ContentEnd(e);
  uint16_t i = e.wa.lineCursor;
  bool nextLine = false;
  while (!IsDelimiter(e, Line(e)[i])) {
    if (++i >= kLastCursorColumn) {
      nextLine = true;
      break;
    }
  }
  for (;;) {
    if (!nextLine) {
      while (i < kLastCursorColumn && IsDelimiter(e, Line(e)[i])) ++i;
      if (i < kLastCursorColumn) {
        SetColumn(e, i);
        return;
      }
      if (!beyondContent) {
        LineEnd(e);
        return;
      }
    }
    // On to the next line; at the end of the text the cursor stays on the
    // last line reached.
    if (!NextLine(e, e.wa.lineStart)) {
      AdjustColumn(e, e.wa.lineCursor);
      return;
    }
    StoreLineTrimmed(e);
    JumpToLine(e, *NextLine(e, e.wa.lineStart));
    e.wa.lineCursor = 0;
    if (!IsDelimiter(e, Line(e)[0])) {
      AdjustColumn(e, 0);
      return;
    }
    i = 0;
    nextLine = false;
  }
}

void LineUp(Engine& e) {
  if (!PrevLine(e, e.wa.lineStart)) return;
  StoreLineTrimmed(e);
  MoveToLine(e, *PrevLine(e, e.wa.lineStart));
}

void LineDown(Engine& e) {
  if (!NextLine(e, e.wa.lineStart)) return;
  StoreLineTrimmed(e);
  // Storing may have changed the line's length.
  MoveToLine(e, *NextLine(e, e.wa.lineStart));
}

void ScrollUp(Engine& e) {
  auto above = PrevLine(e, e.wa.topLine);
  if (!above) return;
  StoreLineTrimmed(e);
  const unsigned rows = e.wa.textRows;
  unsigned k = LinesBetween(e, e.wa.topLine, e.wa.lineStart, rows);
  // The target is held as a line count from the line above the window, since
  // storing that line trimmed can move every offset after it.
  unsigned target = (k + 2 == rows) ? k : k + 1;
  MoveToLine(e, *above);
  StoreLineTrimmed(e);
  MoveToLine(e, LinesDown(e, *above, target));
}

void ScrollDown(Engine& e) {
  StoreLineTrimmed(e);
  const WorkOffset cursorLine = e.wa.lineStart;
  bool bottomEmpty = false;
  WorkOffset bottom = LinesDown(e, e.wa.topLine, e.wa.textRows - 1u, &bottomEmpty);
  MoveToLine(e, bottom);
  StoreLineTrimmed(e);
  if (bottomEmpty || cursorLine >= e.wa.topLine) {
    MoveToLine(e, cursorLine);
  } else {
    MoveToLine(e, *NextLine(e, cursorLine));
  }
}

void PageUp(Engine& e) { MovePage(e, LinesUp); }

void PageDown(Engine& e) { MovePage(e, LinesDown); }

void TopOfWindow(Engine& e) {
  if (e.wa.lineStart == e.wa.topLine) return;
  StoreLineTrimmed(e);
  MoveToLine(e, e.wa.topLine);
}

void BottomOfWindow(Engine& e) {
  StoreLineTrimmed(e);
  MoveToLine(e, LinesDown(e, e.wa.topLine, e.wa.textRows - 2u));
}

void TopOfText(Engine& e) {
  if (e.wa.topLine != e.TextStart()) RequestRedraw(e);
  StoreLineTrimmed(e);
  e.wa.lineStart = e.wa.topLine = e.TextStart();
  AdjustWindow(e);
  EnsureLine(e);
  SetColumn(e, 0);
}

void EndOfText(Engine& e) {
  StoreLineTrimmed(e);
  MoveToOffset(e, e.TextEnd());
}

void PreviousPosition(Engine& e) {
  StoreLineTrimmed(e);
  const SavedPosition saved = e.wa.savedPos[1];
  // Edits since may have moved the saved line start into a line.
  e.wa.lineStart = LineStartOf(e, saved.lineStart);
  SetColumn(e, saved.column);
  AdjustWindow(e);
  EnsureLine(e);
}

}  // namespace vell::engine
