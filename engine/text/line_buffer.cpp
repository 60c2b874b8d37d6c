// The cursor line's buffer: fetching a line with its tabs expanded (and
// breaking one that is too long), storing it back with the block boundaries
// mapped into the text, one-byte edits and re-tabbing, column to text offset
// conversion, and line navigation.
#include "engine/text/line_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/ascii.h"
#include "engine/screen.h"
#include "engine/text/editing.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

// Where an over-long line is broken: the first 242 columns stay on it.
constexpr uint16_t kBreakColumn = 242;
// The last column the line's content may use; the two after it stay blank.
constexpr uint16_t kLastContentColumn = kLastCursorColumn - 1;

constexpr uint16_t NextTabStop(uint16_t column) { return static_cast<uint16_t>((column / 8 + 1) * 8); }
constexpr uint16_t TabFill(uint16_t column) { return static_cast<uint16_t>(7 - column % 8); }

uint8_t* Line(Engine& e) { return e.wa.lineBuffer; }

// Applies `change` to each block boundary that lies in the cursor line.
template <typename Change>
void ForBoundariesInLine(Engine& e, Change change) {
  WorkArea& wa = e.wa;
  if (wa.lineBlockFlags & LB_BEGIN_IN_LINE) wa.lineBlockBegin = change(wa.lineBlockBegin);
  if (wa.lineBlockFlags & LB_END_IN_LINE) wa.lineBlockEnd = change(wa.lineBlockEnd);
}

// Notes the block boundaries that stand at text offset p, which is about to
// take LineBuffer column `column`.
void NoteBoundaries(Engine& e, WorkOffset p, Column column) {
  WorkArea& wa = e.wa;
  if (p == wa.control.blockBegin) {
    wa.lineBlockBegin = LineBufferPos(column);
    wa.lineBlockFlags |= LB_BEGIN_IN_LINE;
  }
  if (p == wa.control.blockEnd) {
    wa.lineBlockEnd = LineBufferPos(column);
    wa.lineBlockFlags |= LB_END_IN_LINE;
  }
}

// Breaks the line being fetched after its first 242 columns and fetches it
// again; the buffer holds the line's first 250 columns. `textNuls` is the
// number of NUL bytes of the text among the first 242 columns: in the buffer
// they look like tab fill, but each is a byte of the text, so the break
// comes after them (a line of NULs alone would otherwise be broken at its
// start, over and over, one empty line more each time the cursor reached
// it). Without room for the CR LF the break fails as an insertion does ("ERROR: Out of space" after the
// message about the break), but the fetch is not abandoned: the line is left
// loaded as those columns, marked partial, so that it is neither stored back
// cut nor fetched (and refused) again and again. Returns false in that case.
bool BreakLongLine(Engine& e, uint16_t textNuls) {
  ShowMessageAndWait(e, {"Line too long - CR inserted"});
  if (e.Room() < 2) {
    ShowMessageAndWait(e, {"ERROR: Out of space"});
    e.wa.editFlags = static_cast<uint8_t>((e.wa.editFlags | EF_LINE_PARTIAL) & ~EF_LINE_TABBED);
    return false;
  }
  InsertLineBreak(e, LineIndexToOffset(e, kBreakColumn) + textNuls);
  FetchLine(e);
  RequestRedraw(e);
  return true;
}

}  // namespace

bool LineLoaded(const Engine& e) { return (e.wa.editFlags & EF_LINE_LOADED) != 0; }
bool LinePartial(const Engine& e) { return (e.wa.editFlags & EF_LINE_PARTIAL) != 0; }

bool FetchLine(Engine& e) {
  WorkArea& wa = e.wa;
  Require(wa.lineStart >= kTextStart && wa.lineStart <= e.TextEnd(),
          "FetchLine: kTextStart <= lineStart <= text end", {wa.lineStart, e.TextEnd()});
  uint8_t* line = Line(e);
  wa.editFlags = static_cast<uint8_t>((wa.editFlags | EF_LINE_LOADED | EF_LINE_TABBED) & ~EF_LINE_PARTIAL);
  wa.lineLength = 0;
  wa.lineBlockBegin = wa.lineBlockEnd = BEFORE;
  wa.lineBlockFlags = 0;

  const WorkOffset end = e.TextEnd();
  uint16_t column = 0;
  WorkOffset p = wa.lineStart;
  uint16_t textNuls = 0;  // NULs of the text in the columns before the break column
  // Stores one byte; false when the buffer has no byte left after it.
  auto store = [&](uint8_t b) {
    line[column++] = b;
    return column < kLineBufferSize;
  };
  for (;;) {
    NoteBoundaries(e, p, column);
    const uint8_t b = e.At(p);
    if (b == ascii::kLf) break;
    ++p;
    if (b == ascii::kCr) {
      ++wa.lineLength;
      if (!store(ascii::kSpace)) {
        if (BreakLongLine(e, textNuls)) return true;
        break;
      }
      // The text's own last CR: a boundary at the very end of the text
      // belongs to this line too.
      if (p == end) NoteBoundaries(e, p, column);
      break;
    }
    ++wa.lineLength;
    // A NUL of the text is no tab fill: the first re-tab looks at the whole line.
    if (b == ascii::kNul) {
      wa.editFlags &= static_cast<uint8_t>(~EF_LINE_TABBED);
      if (column < kBreakColumn) ++textNuls;
    }
    bool room = store(b);
    if (b == ascii::kTab) {
      for (uint16_t fill = TabFill(column - 1); room && fill > 0; --fill) room = store(ascii::kNul);
    }
    if (!room) {
      if (BreakLongLine(e, textNuls)) return true;
      break;
    }
  }
  // Boundaries past the fetched bytes, the hidden bytes after a lone CR
  // included, lie after the line.
  if (!(wa.lineBlockFlags & LB_END_IN_LINE) && wa.control.blockEnd >= p) wa.lineBlockEnd = AFTER;
  if (!(wa.lineBlockFlags & LB_BEGIN_IN_LINE) && wa.control.blockBegin >= p) wa.lineBlockBegin = AFTER;
  std::fill(line + column, line + kLineBufferSize, ascii::kSpace);

  AdjustColumn(e, wa.lineCursor);
  const bool wanted = LinePartial(e) || wa.showLine != 0 || wa.redrawRow <= wa.cursorRow;
  wa.showLine = 0xFF;
  return wanted;
}

void EnsureLine(Engine& e) {
  if (LineLoaded(e)) return;
  if (FetchLine(e)) ShowCursorLine(e);
}

namespace {

// Unloads the line without writing it, as the text holds it already: only
// boundaries set in its columns need their offsets.
void UnloadUnwritten(Engine& e) {
  WorkArea& wa = e.wa;
  if (wa.lineBlockFlags & LB_BEGIN_IN_LINE) wa.control.blockBegin = LineIndexToOffset(e, LineBufferColumn(wa.lineBlockBegin));
  if (wa.lineBlockFlags & LB_END_IN_LINE) wa.control.blockEnd = LineIndexToOffset(e, LineBufferColumn(wa.lineBlockEnd));
  wa.editFlags &= static_cast<uint8_t>(~(EF_LINE_LOADED | EF_LINE_PARTIAL));
}

// StoreLine; `atRunEnd`: the store that ends a run, see StoreLineAtRunEnd.
void Store(Engine& e, Column end, bool atRunEnd) {
  WorkArea& wa = e.wa;
  Require(end <= kLineBufferSize, "StoreLine(end): end <= 250", {end});
  if (!LineLoaded(e)) return;
  // The line as fetched must still be where the text has it.
  Require(wa.lineStart >= kTextStart && wa.lineStart <= e.TextEnd() && wa.lineLength <= e.TextEnd() - wa.lineStart,
          "StoreLine: kTextStart <= lineStart and lineStart + lineLength <= text end",
          {wa.lineStart, wa.lineLength, e.TextEnd()});
  if (LinePartial(e)) {
    UnloadUnwritten(e);
    return;
  }
  const uint8_t* line = Line(e);
  const LinePos endPos = LineBufferPos(end);
  bool lowered = false;
  for (LinePos* boundary : {&wa.lineBlockBegin, &wa.lineBlockEnd}) {
    if (*boundary != AFTER && *boundary > endPos) {
      *boundary = endPos;
      lowered = true;
    }
  }

  const auto kept = static_cast<uint16_t>(std::count_if(line, line + end, [](uint8_t b) { return b != ascii::kNul; }));
  const uint16_t newSize = kept + 1;
  const uint16_t oldSize = wa.lineLength;
  // One resize of the text per store; it may refuse for lack of space, and
  // the line then stays loaded. It is made where the line first differs
  // from the text, so that positions stored before that place (an error
  // position, a marker) stay on their characters when only the line's end
  // changes: a CR added to a line that had none, trailing blanks dropped.
  uint16_t same = 0;
  for (uint16_t column = 0; column < end && same < oldSize; ++column) {
    if (line[column] == ascii::kNul) continue;
    if (line[column] != e.At(wa.lineStart + same)) break;
    ++same;
  }
  if (atRunEnd && newSize > oldSize && same == oldSize && kept == oldSize &&
      Wide(e.TextEnd()) + (newSize - oldSize) > Wide(wa.control.textLimit)) {
    UnloadUnwritten(e);
    return;
  }
  if (newSize > oldSize) {
    TextInsert(e, wa.lineStart + (same == 0 ? 0 : same - 1), newSize - oldSize);
  }
  if (newSize < oldSize) TextDelete(e, wa.lineStart + same, oldSize - newSize);
  wa.editFlags &= static_cast<uint8_t>(~EF_LINE_LOADED);

  WorkOffset out = wa.lineStart;
  for (uint16_t column = 0; column <= end; ++column) {
    const LinePos pos = LineBufferPos(column);
    if (pos == wa.lineBlockBegin) wa.control.blockBegin = out;
    if (pos == wa.lineBlockEnd) wa.control.blockEnd = out;
    if (column < end && line[column] != ascii::kNul) e.At(out++) = line[column];
  }
  e.At(out) = ascii::kCr;
  // An LF typed into the line (^P^J) makes it two lines of the text: the
  // rows below no longer show the lines they stood for.
  if (std::find(line, line + end, ascii::kLf) != line + end) RequestRedraw(e);
  // A highlighted boundary that stood among the dropped blanks now stands on
  // the line's CR: the row shows the block as the text now has it.
  if (lowered && (wa.control.modeFlags & MF_BLOCK) != 0) DrawRow(e, wa.cursorRow, wa.lineStart);
}

}  // namespace

void StoreLine(Engine& e, Column end) { Store(e, end, false); }

void StoreLineTrimmed(Engine& e) { StoreLine(e, ContentEnd(e)); }

void StoreLineAtRunEnd(Engine& e) { Store(e, ContentEnd(e), true); }

bool LineMatchesText(Engine& e) {
  const WorkArea& wa = e.wa;
  if (!LineLoaded(e)) return true;
  const uint8_t* line = Line(e);
  const Column end = ContentEnd(e);
  uint16_t kept = 0;
  for (uint16_t column = 0; column < end; ++column) {
    if (line[column] == ascii::kNul) continue;
    if (kept + 1u >= wa.lineLength || line[column] != e.At(wa.lineStart + kept)) return false;
    ++kept;
  }
  return kept + 1u == wa.lineLength && e.At(wa.lineStart + kept) == ascii::kCr;
}

int LastNonBlank(Engine& e) {
  const uint8_t* line = Line(e);
  for (int i = kLineBufferSize - 1; i >= 0; --i) {
    if (line[i] != ascii::kSpace) return i;
  }
  return -1;
}

Column ContentEnd(Engine& e) { return static_cast<uint16_t>(LastNonBlank(e) + 1); }

WorkOffset LineIndexToOffset(Engine& e, Column index) {
  Require(index <= kLineBufferSize, "LineIndexToOffset(i): i <= 250", {index});
  const uint8_t* line = Line(e);
  const auto fill = static_cast<uint16_t>(std::count(line, line + index, ascii::kNul));
  return e.wa.lineStart + (index - fill);
}

WorkOffset CursorTextOffset(Engine& e) {
  return LineIndexToOffset(e, std::min(e.wa.lineCursor, ContentEnd(e)));
}

bool LineHasRoom(Engine& e, Column column, uint8_t byte, uint16_t count, bool overwrite) {
  const uint8_t* line = Line(e);
  uint16_t at = 0;     // display column of the next byte
  uint16_t width = 0;  // one past the last non-blank column
  auto place = [&](uint8_t b) {
    if (b == ascii::kTab) {
      at = NextTabStop(at);
      width = at;
    } else {
      if (b != ascii::kSpace) width = at + 1;
      ++at;
    }
  };
  for (uint16_t i = 0; i < kLineBufferSize; ++i) {
    if (i == column) {
      for (uint16_t k = 0; k < count; ++k) place(byte);
      if (overwrite) continue;
    }
    if (line[i] != ascii::kNul) place(line[i]);
  }
  return width <= kLastContentColumn + 1;
}

bool LineInsertAt(Engine& e, Column i) {
  Require(i < kLineBufferSize, "LineInsertAt(i): i < 250", {i});
  uint8_t* line = Line(e);
  if (i > kLastCursorColumn || line[kLastCursorColumn] != ascii::kSpace) return false;
  if (i <= kLastContentColumn && line[kLastContentColumn] != ascii::kSpace) {
    // The content reaches the last column: the gap can only take the place
    // of a byte of tab fill after i, which re-tabbing recomputes anyway.
    uint8_t* fill = std::find(line + i, line + kLastContentColumn + 1, ascii::kNul);
    if (fill == line + kLastContentColumn + 1) return false;
    LineDeleteAt(e, static_cast<uint16_t>(fill - line));
  }
  const LinePos pos = LineBufferPos(i);
  ForBoundariesInLine(e, [pos](LinePos b) { return b >= pos ? b + 1 : b; });
  std::copy_backward(line + i, line + kLastContentColumn + 1, line + kLastCursorColumn + 1);
  line[kLastCursorColumn] = ascii::kSpace;
  return true;
}

void LineDeleteAt(Engine& e, Column i) {
  Require(i < kLineBufferSize, "LineDeleteAt(i): i < 250", {i});
  uint8_t* line = Line(e);
  // A boundary on the removed byte stays put, on the byte that followed it.
  const LinePos pos = LineBufferPos(i);
  ForBoundariesInLine(e, [pos](LinePos b) { return b > pos ? b - 1 : b; });
  std::copy(line + i + 1, line + kLineBufferSize, line + i);
  line[kLineBufferSize - 1] = ascii::kSpace;
}

namespace {

// The first column from `from` on from which the tab fill may be wrong,
// where the line before `from` needs no re-tab and `from` starts no TAB's
// fill: the line from `from` up to it has each tab followed by exactly its
// fill, no other NUL, and no block boundary on a fill byte (re-tabbing would
// move one off it).
uint16_t FirstUntabbedColumn(Engine& e, uint16_t from) {
  const WorkArea& wa = e.wa;
  const uint8_t* line = Line(e);
  auto boundaryIn = [&wa](uint16_t first, uint16_t end) {
    auto in = [first, end](LinePos b) { return b >= LineBufferPos(Column{first}) && b < LineBufferPos(Column{end}); };
    return ((wa.lineBlockFlags & LB_BEGIN_IN_LINE) && in(wa.lineBlockBegin)) ||
           ((wa.lineBlockFlags & LB_END_IN_LINE) && in(wa.lineBlockEnd));
  };
  uint16_t c = from;
  while (c < kLineBufferSize) {
    const uint8_t* special = std::find_if(line + c, line + kLineBufferSize,
                                          [](uint8_t b) { return b == ascii::kNul || b == ascii::kTab; });
    c = static_cast<uint16_t>(special - line);
    if (c >= kLineBufferSize || *special == ascii::kNul) return c;
    const uint16_t end = static_cast<uint16_t>(c + 1 + TabFill(c));
    if (end > kLineBufferSize || boundaryIn(c + 1, end) ||
        std::any_of(line + c + 1, line + end, [](uint8_t b) { return b != ascii::kNul; })) {
      return c;
    }
    c = end;
  }
  return c;
}

// Where the search for the first wrong column may start after an edit that
// changed nothing before column `changed`: at the TAB whose fill `changed`
// lies in or follows, else at `changed`; at 0 where the line before may be
// wrong itself (a NUL from the text, fill that a re-tab could not give, a
// block boundary put on fill).
uint16_t RetabStart(Engine& e, Column changed) {
  const WorkArea& wa = e.wa;
  const uint8_t* line = Line(e);
  if (!(wa.editFlags & EF_LINE_TABBED)) return 0;
  uint16_t start = std::min<uint16_t>(changed, kLineBufferSize);
  while (start > 0 && line[start - 1] == ascii::kNul) --start;
  if (start > 0 && line[start - 1] == ascii::kTab) --start;
  auto onFillBefore = [&](uint8_t flag, LinePos boundary) {
    if (!(wa.lineBlockFlags & flag) || boundary < LineBufferPos(Column{0}) ||
        boundary >= LineBufferPos(Column{start})) {
      return false;
    }
    return line[LineBufferColumn(boundary)] == ascii::kNul;
  };
  if (onFillBefore(LB_BEGIN_IN_LINE, wa.lineBlockBegin) || onFillBefore(LB_END_IN_LINE, wa.lineBlockEnd)) return 0;
  return start;
}

}  // namespace

void RetabLine(Engine& e) { RetabLine(e, 0); }

void RetabLine(Engine& e, Column changed) {
  uint8_t* line = Line(e);
  const uint16_t from = FirstUntabbedColumn(e, RetabStart(e, changed));
  for (uint16_t i = from; i < kLineBufferSize; ++i) {
    while (line[i] == ascii::kNul) LineDeleteAt(e, i);
  }
  bool filled = true;
  for (uint16_t c = from; c <= kLastCursorColumn; ++c) {
    if (line[c] != ascii::kTab) continue;
    uint16_t fill = 0;
    // Refused only when the caller skipped LineHasRoom: the tab then keeps
    // less fill, and no character is lost.
    while (fill < TabFill(c) && LineInsertAt(e, static_cast<uint16_t>(c + fill + 1))) {
      line[c + ++fill] = ascii::kNul;
    }
    filled = filled && fill == TabFill(c);
    c = static_cast<uint16_t>(c + fill);
  }
  if (filled) {
    e.wa.editFlags |= EF_LINE_TABBED;
  } else {
    e.wa.editFlags &= static_cast<uint8_t>(~EF_LINE_TABBED);
  }
  PlaceCursor(e);
  DrawCursorRowFrom(e, e.wa.lineCursor, e.wa.cursorColumn);
}

std::optional<WorkOffset> NextLine(Engine& e, WorkOffset p) {
  const WorkOffset end = e.TextEnd();
  if (p >= end) return std::nullopt;
  const uint16_t n = end - p;
  const uint8_t* from = e.Span(p, n);
  const void* lf = std::memchr(from, ascii::kLf, n);
  if (!lf) return std::nullopt;
  return p + static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - from + 1);
}

// The line start after the last LF in the text before `limit`, which lies
// beyond the text start; the text start when there is none.
WorkOffset LineStartBefore(Engine& e, WorkOffset limit) {
  if (limit <= kTextStart) return kTextStart;
  const uint16_t n = limit - kTextStart;
  const uint8_t* from = e.Span(kTextStart, n);
  const void* lf = memrchr(from, ascii::kLf, n);
  if (!lf) return kTextStart;
  return kTextStart + static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - from + 1);
}

std::optional<WorkOffset> PrevLine(Engine& e, WorkOffset lineStart) {
  if (lineStart <= kTextStart) return std::nullopt;
  // The byte before a line start is its predecessor's LF; look before it.
  return LineStartBefore(e, lineStart - 1);
}

WorkOffset LineStartOf(Engine& e, WorkOffset p) { return LineStartBefore(e, p); }

}  // namespace vell::engine
