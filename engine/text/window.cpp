// The edit window: rows built in RowImage from the text or from the
// LineBuffer and stored straight into video memory, the redraw pass that
// gives way to the keyboard, vertical adjustment with the BIOS scroll,
// horizontal scrolling, cursor placement and the message row.
#include "engine/text/window.h"

#include <algorithm>

#include "engine/ascii.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/line_buffer.h"

namespace vell::engine {

namespace {

bool ScreenOn(const Engine& e) { return e.wa.screenOutput != 0; }
bool BlockShown(const Engine& e) { return (e.wa.control.modeFlags & MF_BLOCK) != 0; }
uint8_t Attribute(const Engine& e, uint8_t role) { return e.wa.video.attributeSet[role]; }

// Builds RowImage cells one after the other from a starting cell.
class RowBuilder {
 public:
  RowBuilder(Engine& e, uint8_t firstCell) : e_(e), cell_(firstCell) {}

  uint8_t Cell() const { return cell_; }
  bool TextFull() const { return cell_ >= e_.wa.lastColumn; }
  void Put(uint8_t character, uint8_t attribute) {
    e_.wa.rowImage[2 * cell_] = character;
    e_.wa.rowImage[2 * cell_ + 1] = attribute;
    ++cell_;
  }
  // A byte of the text or the LineBuffer as it is shown; `plain` is the
  // attribute of its place (normal or block).
  void PutByte(uint8_t b, uint8_t plain) {
    if (b == 0xFF) {
      Put(0x01, plain);
    } else if (b < ascii::kSpace) {
      Put(static_cast<uint8_t>(b + 0x40), Attribute(e_, ATTR_LOW));
    } else {
      Put(b, plain);
    }
  }
  // Blanks up to and including the window's last column.
  void Fill(uint8_t attribute) {
    while (cell_ <= e_.wa.lastColumn) Put(ascii::kSpace, attribute);
  }

 private:
  Engine& e_;
  uint8_t cell_;
};

// Copies RowImage cells [first, lastColumn] to window row `row`.
void OutputRow(Engine& e, uint8_t row, uint8_t first) {
  if (!ScreenOn(e)) return;
  const VideoState& video = e.wa.video;
  const auto offset = static_cast<uint16_t>(video.windowOrigin + row * video.bytesPerRow + 2 * first);
  StoreCells(e, offset, e.wa.rowImage + 2 * first, static_cast<uint16_t>(e.wa.lastColumn + 1 - first));
}

// The attribute of the byte at text offset p.
uint8_t TextAttribute(const Engine& e, WorkOffset p) {
  const ControlBlockCopy& control = e.wa.control;
  const bool inBlock = BlockShown(e) && control.blockBegin <= p && p < control.blockEnd;
  return Attribute(e, inBlock ? ATTR_BLOCK : ATTR_NORMAL);
}

// The attribute of LineBuffer column `column`.
uint8_t LineAttribute(const Engine& e, Column column) {
  const LinePos pos = LineBufferPos(column);
  const bool inBlock = BlockShown(e) && e.wa.lineBlockBegin <= pos && pos < e.wa.lineBlockEnd;
  return Attribute(e, inBlock ? ATTR_BLOCK : ATTR_NORMAL);
}

// The line after the one at p, or the text end.
WorkOffset LineAfter(Engine& e, WorkOffset p) { return NextLine(e, p).value_or(e.TextEnd()); }

// The line `count` lines below p (the text end when the text ends first).
WorkOffset LinesDown(Engine& e, WorkOffset p, unsigned count) {
  for (; count > 0 && p < e.TextEnd(); --count) p = LineAfter(e, p);
  return p;
}

// The redraw pass; `yield` gives way to a waiting key before each row.
void RedrawPass(Engine& e, bool yield) {
  WorkArea& wa = e.wa;
  PlaceCursor(e);
  WorkOffset p = LinesDown(e, wa.topLine, wa.redrawRow - 1u);
  while (!(yield && KeyReady(e)) && wa.redrawRow <= wa.textRows) {
    uint8_t row = wa.redrawRow++;
    if (row == wa.cursorRow) {
      // The cursor row shows the LineBuffer, drawn by whoever changed it.
      p = LineAfter(e, p);
      if (wa.redrawRow > wa.textRows) break;
      row = wa.redrawRow++;
    }
    DrawRow(e, row, p);
    p = LineAfter(e, p);
  }
  PlaceCursor(e);
}

// Scrolls the window down by k rows (k is 1 or 2), rows opening at row 1.
void InsertTopRows(Engine& e, unsigned k) {
  SelectAttribute(e, ATTR_NORMAL);
  for (; k > 0; --k) {
    SetCursor(e, 0, 1);
    InsertRowAtCursor(e);
  }
}

}  // namespace

void DrawCursorRowFrom(Engine& e, Column fromColumn, uint8_t windowColumn) {
  WorkArea& wa = e.wa;
  wa.drawFromLine = 0xFF;
  const uint8_t* line = wa.lineBuffer;
  const uint16_t end = std::max<uint16_t>(ContentEnd(e), wa.lineCursor + 1);
  RowBuilder row(e, windowColumn);
  uint16_t column = fromColumn;
  for (; column < end && !row.TextFull(); ++column) {
    const uint8_t b = line[column];
    row.PutByte(b == ascii::kNul || b == ascii::kTab ? ascii::kSpace : b, LineAttribute(e, column));
  }
  // A full row takes the last drawn column's attribute for its last cell,
  // except where only tab fill is left before the line's end: a row drawn
  // from the text looks at the line's CR there, and so does this one.
  uint16_t fillColumn = column;
  if (column < end) {
    fillColumn = column - 1;
    uint16_t next = column;
    while (next < kLineBufferSize && line[next] == ascii::kNul) ++next;
    if (next >= ContentEnd(e)) fillColumn = next;
  }
  row.Fill(LineAttribute(e, fillColumn));
  OutputRow(e, wa.cursorRow, windowColumn);
  wa.drawFromLine = 0;
}

void ShowCursorLine(Engine& e) { DrawCursorRowFrom(e, e.wa.leftColumn, 0); }

void RequestRedraw(Engine& e) { e.wa.redrawRow = 1; }

void UpdateWindow(Engine& e) { RedrawPass(e, true); }

void FinishRedraw(Engine& e) { RedrawPass(e, false); }

void DrawRow(Engine& e, uint8_t row, WorkOffset p) {
  const WorkArea& wa = e.wa;
  Require(p >= kTextStart, "DrawRow(row, p): kTextStart <= p", {row, p});
  ++e.machine.probes.rowsDrawn;
  RowBuilder image(e, 0);
  const WorkOffset end = e.TextEnd();
  if (p >= end) {
    image.Fill(Attribute(e, ATTR_NORMAL));
    OutputRow(e, row, 0);
    return;
  }
  // `column` is the display column of the byte at q; bytes left of
  // leftColumn take no cells. A CR ends the visible line wherever it stands,
  // left of leftColumn too, so that scrolling sideways never shows the bytes
  // that a lone CR hides; a bare LF ends it as it ends the fetched line.
  uint16_t column = 0;
  WorkOffset q = p;
  uint8_t fill = TextAttribute(e, q);
  while (q < end) {
    const uint8_t b = e.At(q);
    if (b == ascii::kCr || b == ascii::kLf) {
      fill = TextAttribute(e, q);
      break;
    }
    if (image.TextFull()) break;
    const uint8_t attribute = TextAttribute(e, q);
    if (b == ascii::kTab) {
      const uint16_t stop = static_cast<uint16_t>((column / 8 + 1) * 8);
      for (; column < stop && !image.TextFull(); ++column) {
        if (column >= wa.leftColumn) image.Put(ascii::kSpace, attribute);
      }
    } else {
      if (column >= wa.leftColumn) image.PutByte(b, attribute);
      ++column;
    }
    fill = attribute;
    ++q;
  }
  image.Fill(fill);
  OutputRow(e, row, 0);
}

void DrawRowAt(Engine& e, uint8_t row) { DrawRow(e, row, LinesDown(e, e.wa.topLine, row - 1u)); }

void ClearRow(Engine& e) {
  RowBuilder row(e, 0);
  row.Fill(e.wa.video.currentAttribute);
  OutputRow(e, e.wa.video.outputRow, 0);
}

void ScrollTextUp(Engine& e) {
  if (!ScreenOn(e)) return;
  const WorkArea& wa = e.wa;
  const uint8_t top = wa.control.windowTop;
  const uint8_t left = wa.control.windowLeft;
  e.machine.video.ScrollUp(1, Attribute(e, ATTR_NORMAL), static_cast<uint8_t>(top + 1), left,
                           static_cast<uint8_t>(top + wa.textRows), static_cast<uint8_t>(left + wa.lastColumn));
}

void AdjustColumn(Engine& e, Column index) {
  WorkArea& wa = e.wa;
  const int rel = int{index} - wa.leftColumn;
  if (rel < 0) {
    wa.leftColumn = static_cast<uint8_t>(index);
    wa.cursorColumn = 0;
  } else if (rel >= wa.lastColumn) {
    wa.leftColumn = static_cast<uint8_t>(wa.leftColumn + (rel - wa.lastColumn + 1));
    wa.cursorColumn = static_cast<uint8_t>(wa.lastColumn - 1);
  } else {
    wa.cursorColumn = static_cast<uint8_t>(rel);
    return;
  }
  ShowCursorLine(e);
  RequestRedraw(e);
}

void AdjustWindow(Engine& e) {
  WorkArea& wa = e.wa;
  if (!ScreenOn(e)) return;
  if (wa.topLine < kTextStart) wa.topLine = kTextStart;
  const unsigned h = wa.textRows;

  if (wa.lineStart == wa.topLine) {
    wa.cursorRow = 1;
    return;
  }
  if (wa.lineStart < wa.topLine) {
    // k: how many lines above the window the cursor line is (counted as far as matters).
    unsigned k = 0;
    for (WorkOffset p = wa.lineStart; p < wa.topLine && k <= h; p = LineAfter(e, p)) ++k;
    wa.topLine = wa.lineStart;
    wa.cursorRow = 1;
    wa.showLine = 0xFF;
    if (k >= h || k > 2) {
      RequestRedraw(e);
    } else {
      InsertTopRows(e, k);
      if (k == 2) RequestRedraw(e);
    }
    return;
  }

  // c: the row the cursor line would take with the window as it is.
  unsigned c = 1;
  for (WorkOffset p = wa.topLine; p < wa.lineStart;) {
    const auto next = NextLine(e, p);
    if (!next) break;
    p = *next;
    ++c;
  }
  if (c < h) {
    wa.cursorRow = static_cast<uint8_t>(c);
    return;
  }
  if (c == h && wa.lineScroll != 0) {
    wa.cursorRow = static_cast<uint8_t>(h - 1);
    // The rows the redraw pass has not reached move up with the others; one
    // row more is redrawn than moved, but never less than row 1.
    if (wa.redrawRow != 1 && wa.redrawRow != h + 1) wa.redrawRow = wa.redrawRow == 2 ? 1 : wa.redrawRow - 2;
    wa.topLine = LineAfter(e, wa.topLine);
    ScrollTextUp(e);
    DrawRowAt(e, static_cast<uint8_t>(h));
    return;
  }
  const unsigned d = c - h + 1;
  if (d <= 2 && c < 2 * h && wa.redrawRow > d) {
    wa.redrawRow = static_cast<uint8_t>(wa.redrawRow - d);
    for (unsigned i = 0; i < d; ++i) {
      wa.topLine = LineAfter(e, wa.topLine);
      ScrollTextUp(e);
    }
    wa.cursorRow = static_cast<uint8_t>(h - 1);
    return;
  }
  // A far jump: the cursor line lands on the last-but-one row.
  const unsigned moved = (c - 1) - std::min(c - 1, h - 2);
  wa.topLine = LinesDown(e, wa.topLine, moved);
  RequestRedraw(e);
  wa.showLine = 0xFF;
  wa.cursorRow = static_cast<uint8_t>(c - moved);
}

void PlaceCursor(Engine& e) {
  if (!ScreenOn(e)) return;
  SetCursor(e, e.wa.cursorColumn, e.wa.cursorRow);
}

void OpenMessageRow(Engine& e) {
  InvalidateStatusLine(e);
  if (!ScreenOn(e)) return;
  SelectAttribute(e, ATTR_NORMAL);
  e.wa.video.outputRow = 0;
  ClearRow(e);
  SetCursor(e, 0, 0);
  SelectAttribute(e, ATTR_LOW);
}

void FinishAndOpenMessageRow(Engine& e) {
  FinishRedraw(e);
  OpenMessageRow(e);
}

void ShowMessageAndWait(Engine& e, std::initializer_list<MessagePart> parts) {
  ScopedScreenOutput output(e, true);
  FinishAndOpenMessageRow(e);
  SelectAttribute(e, ATTR_MESSAGE);
  for (const MessagePart& part : parts) {
    for (char c : part.text) {
      const auto b = static_cast<uint8_t>(c);
      WriteChar(e, part.upperCase ? UpperCase(b) : b);
    }
  }
  WaitEscape(e);
  RedrawIfRowOverflowed(e);
}

void RedrawWindow(Engine& e) {
  if (e.wa.screenOutput == 0) return;
  RequestRedraw(e);
  if (LineLoaded(e)) ShowCursorLine(e);
}

void RedrawIfRowOverflowed(Engine& e) {
  if (CursorInArea(e).row != 0) RedrawWindow(e);
}

}  // namespace vell::engine
