// Editing from the keyboard. Work inside the cursor line happens in the
// LineBuffer; splitting and joining lines change the text directly. An edit
// that would push the line's content past column 247 is refused with a beep
// and leaves the line as it was.
#include "engine/text/editing.h"

#include <cstring>
#include <optional>

#include "engine/ascii.h"
#include "engine/install_area.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

constexpr uint8_t kTabByte = 0x09;

uint8_t* Line(Engine& e) { return e.wa.lineBuffer; }
bool InsertMode(const Engine& e) { return (e.wa.control.modeFlags & MF_INSERT) != 0; }

// Whether b is in the blank set (by default space and NUL).
bool IsBlank(Engine& e, uint8_t b) {
  const uint16_t inForce = e.wa.delimiterSet;
  e.wa.delimiterSet = BlankSetOffset();
  const bool blank = IsDelimiter(e, b);
  e.wa.delimiterSet = inForce;
  return blank;
}

// Alignment looks at the line above with screen output off. This keeps
// track of the cursor line meanwhile and, should the command be abandoned
// during the look, puts the cursor back on its line (for the edit loop to
// fetch again) with screen output and the full delimiter set.
class LookAbove {
 public:
  // Pre: the cursor line is stored and has a line above.
  explicit LookAbove(Engine& e)
      : e_(e),
        quiet_(e, false),
        row_(e.wa.cursorRow),
        column_(e.wa.lineCursor),
        fromEnd_(e.TextEnd() - e.wa.lineStart) {}
  ~LookAbove() {
    if (done_) return;
    e_.wa.lineStart = CursorLine();
    e_.wa.cursorRow = row_;
    e_.wa.lineCursor = column_;
    e_.wa.editFlags &= static_cast<uint8_t>(~EF_LINE_LOADED);
    quiet_.Restore();
    e_.wa.delimiterSet = DelimiterListOffset();
  }
  LookAbove(const LookAbove&) = delete;
  LookAbove& operator=(const LookAbove&) = delete;

  // Fetches the line directly above the cursor line. Fetching can break an
  // over-long line in two; the line above is then its second half, and the
  // result tells that the cursor line has moved one line down.
  bool FetchLineAbove() {
    e_.wa.lineStart = *PrevLine(e_, e_.wa.lineStart);
    FetchLine(e_);
    // A break inserts before the cursor line, so its distance from the text
    // end still finds it.
    above_ = *PrevLine(e_, e_.TextEnd() - fromEnd_);
    if (*above_ == e_.wa.lineStart) return false;
    e_.wa.lineStart = *above_;
    FetchLine(e_);
    return true;
  }

  // The cursor line again, on its row, with the column the look left.
  void FetchCursorLine() {
    e_.wa.lineStart = CursorLine();
    e_.wa.cursorRow = row_;
    FetchLine(e_);
    quiet_.Restore();
    done_ = true;
  }

 private:
  // Once the line above is known, the cursor line is the one after it:
  // storing the line above trimmed moves the cursor line, and storing lines
  // below it changes the text end.
  WorkOffset CursorLine() {
    if (!above_) return e_.TextEnd() - fromEnd_;
    return *NextLine(e_, *above_);
  }

  Engine& e_;
  ScopedScreenOutput quiet_;
  const uint8_t row_;
  const Column column_;
  const uint16_t fromEnd_;
  std::optional<WorkOffset> above_;
  bool done_ = false;
};

// Removes the screen row of the cursor (the rows below move up), draws the
// new bottom row and then the cursor line. Rows that the redraw pass has not
// reached yet move up with the others, so the pass resumes one row higher.
void CloseCursorRow(Engine& e) {
  WorkArea& wa = e.wa;
  PlaceCursor(e);
  SelectAttribute(e, ATTR_NORMAL);
  DeleteRowAtCursor(e);
  if (wa.redrawRow > wa.cursorRow + 1 && wa.redrawRow <= wa.textRows) --wa.redrawRow;
  DrawRowAt(e, e.wa.textRows);
  EnsureLine(e);
}

// Moves the cursor to the start of the next blank-separated word of the line
// above after the cursor column and, in insert mode, pushes the text from the
// cursor on over to that column with spaces.
void AlignToLineAbove(Engine& e) {
  if (!PrevLine(e, e.wa.lineStart)) return;
  const Column k = e.wa.lineCursor;
  StoreLineTrimmed(e);
  bool aboveBroken = false;
  {
    LookAbove look(e);
    aboveBroken = look.FetchLineAbove();
    e.wa.delimiterSet = BlankSetOffset();
    WordRight(e);
    e.wa.delimiterSet = DelimiterListOffset();
    look.FetchCursorLine();
  }
  // The line added above the cursor line pushed it one row down.
  if (aboveBroken) AdjustWindow(e);
  const Column t = e.wa.lineCursor;
  if (InsertMode(e) && t > k) {
    const uint16_t count = t - k;
    if (LineHasRoom(e, k, ' ', count, false)) {
      for (uint16_t n = 0; n < count; ++n) {
        LineInsertAt(e, k);
        Line(e)[k] = ' ';
      }
      RetabLine(e, k);
    } else {
      Beep(e);
      e.wa.lineCursor = k;
      AdjustColumn(e, k);
    }
  }
  // The look may have scrolled the window sideways out of sight, so the
  // cursor row is drawn in every case.
  ShowCursorLine(e);
}

// A line loaded only in part cannot be edited; the beep says so.
bool RefusedOnPartialLine(Engine& e) {
  if (!LinePartial(e)) return false;
  Beep(e);
  return true;
}

}  // namespace

void InsertLineBreak(Engine& e, WorkOffset p) {
  TextInsert(e, p, 2);
  e.At(p) = ascii::kCr;
  e.At(p + 1) = ascii::kLf;
}

void SplitLine(Engine& e, uint8_t row, uint8_t column) {
  StoreLineTrimmed(e);
  InsertLineBreak(e, CursorTextOffset(e));
  SetCursor(e, column, row);
  SelectAttribute(e, ATTR_NORMAL);
  InsertRowAtCursor(e);
}

void JoinNextLine(Engine& e) {
  // Stored up to the cursor, blanks included: the next line joins there.
  StoreLine(e, e.wa.lineCursor);
  auto next = NextLine(e, e.wa.lineStart);
  if (!next) {
    EnsureLine(e);
    return;
  }
  TextDelete(e, *next - 2, 2);
  CloseCursorRow(e);
}

void TypeChar(Engine& e, uint8_t c) {
  if (RefusedOnPartialLine(e)) return;
  // A character that the file's encoding cannot take would mix two in it.
  if (!e.machine.textForm.TakesTyped(c)) {
    Beep(e);
    return;
  }
  e.SetModified();
  const Column at = e.wa.lineCursor;
  if (at >= kLastCursorColumn || !LineHasRoom(e, at, c, 1, !InsertMode(e))) {
    Beep(e);
    return;
  }
  if (InsertMode(e) && !LineInsertAt(e, at)) {
    Beep(e);
    return;
  }
  Line(e)[at] = c;
  RetabLine(e, at);
  e.wa.lineCursor = at + 1;
  AdjustColumn(e, at + 1);
}

void NewLine(Engine& e) {
  if (!InsertMode(e)) {
    LineDown(e);
    LineBegin(e);
    return;
  }
  e.SetModified();
  SplitLine(e, e.wa.cursorRow + 1, e.wa.cursorColumn);
  EnsureLine(e);
  StoreLineTrimmed(e);
  const WorkOffset upper = e.wa.lineStart;
  e.wa.lineStart = *NextLine(e, upper);
  e.wa.lineCursor = 0;
  AdjustColumn(e, 0);
  AdjustWindow(e);
  EnsureLine(e);
  PlaceCursor(e);
  if ((e.wa.control.modeFlags & MF_INDENT) && IsBlank(e, e.At(upper))) AlignToLineAbove(e);
}

void InsertLine(Engine& e) {
  e.SetModified();
  SplitLine(e, e.wa.cursorRow, e.wa.cursorColumn);
  DrawRow(e, e.wa.cursorRow + 1, *NextLine(e, e.wa.lineStart));
}

void Tab(Engine& e) {
  if (RefusedOnPartialLine(e)) return;
  e.SetModified();
  if (e.wa.control.modeFlags & MF_TAB) {
    TypeChar(e, kTabByte);
    return;
  }
  AlignToLineAbove(e);
}

void DeleteChar(Engine& e) {
  if (RefusedOnPartialLine(e)) return;
  e.SetModified();
  const Column at = e.wa.lineCursor;
  LineDeleteAt(e, at);
  AdjustColumn(e, at);
  RetabLine(e, at);
}

void DeleteCharLeft(Engine& e) {
  if (e.wa.lineCursor != 0 && RefusedOnPartialLine(e)) return;
  e.SetModified();
  uint16_t i = e.wa.lineCursor;
  while (i > 0) {
    --i;
    const bool fill = Line(e)[i] == 0;
    LineDeleteAt(e, i);
    if (!fill) {
      e.wa.lineCursor = i;
      AdjustColumn(e, i);
      RetabLine(e, i);
      return;
    }
  }
  if (e.wa.lineCursor != 0) {
    // Only tab fill lay to the left; it is gone now.
    e.wa.lineCursor = 0;
    AdjustColumn(e, 0);
    RetabLine(e, 0);
  }
  if (!PrevLine(e, e.wa.lineStart)) return;
  LineUp(e);
  LineEnd(e);
  DeleteWord(e);
}

void DeleteWord(Engine& e) {
  if (RefusedOnPartialLine(e)) return;
  e.SetModified();
  const Column at = e.wa.lineCursor;
  if (at >= ContentEnd(e)) {
    JoinNextLine(e);
    return;
  }
  // Each removal shifts a blank into column 249, so at most a buffer's worth
  // of removals can be needed.
  uint16_t limit = kLineBufferSize;
  if (Line(e)[at] == ' ') {
    while (Line(e)[at] == ' ' && limit-- > 0) LineDeleteAt(e, at);
  } else if (IsDelimiter(e, Line(e)[at])) {
    LineDeleteAt(e, at);
  } else {
    while (!IsDelimiter(e, Line(e)[at]) && limit-- > 0) LineDeleteAt(e, at);
  }
  AdjustColumn(e, at);
  RetabLine(e, at);
}

void DeleteToLineEnd(Engine& e) {
  if (RefusedOnPartialLine(e)) return;
  e.SetModified();
  const Column at = e.wa.lineCursor;
  const LinePos cursorPos = LineBufferPos(at);
  if ((e.wa.lineBlockFlags & LB_BEGIN_IN_LINE) && e.wa.lineBlockBegin > cursorPos) {
    e.wa.lineBlockBegin = cursorPos;
  }
  if ((e.wa.lineBlockFlags & LB_END_IN_LINE) && e.wa.lineBlockEnd > cursorPos) {
    e.wa.lineBlockEnd = cursorPos;
  }
  std::memset(Line(e) + at, ' ', kLineBufferSize - at);
  RetabLine(e, at);
}

void DeleteLine(Engine& e) {
  e.SetModified();
  e.wa.lineCursor = 0;
  AdjustColumn(e, 0);
  // A line loaded only in part goes whole with the text delete below.
  const bool partial = LinePartial(e);
  if (!partial) DeleteToLineEnd(e);
  StoreLineTrimmed(e);
  auto next = NextLine(e, e.wa.lineStart);
  if (!next) {
    // The last line stays, empty. One loaded only in part still has all its
    // bytes in the text: they go up to its CR.
    if (partial) {
      WorkOffset end = e.wa.lineStart;
      while (end < e.TextEnd() && e.At(end) != ascii::kCr && e.At(end) != ascii::kLf) ++end;
      TextDelete(e, e.wa.lineStart, end - e.wa.lineStart);
    }
    EnsureLine(e);
    return;
  }
  TextDelete(e, e.wa.lineStart, *next - e.wa.lineStart);
  CloseCursorRow(e);
}

void ToggleInsert(Engine& e) {
  InvalidateStatusLine(e);
  e.wa.control.modeFlags ^= MF_INSERT;
}

void ToggleIndent(Engine& e) {
  InvalidateStatusLine(e);
  e.wa.control.modeFlags ^= MF_INDENT;
}

void ToggleTabMode(Engine& e) {
  InvalidateStatusLine(e);
  e.wa.control.modeFlags ^= MF_TAB;
}

void RestoreLine(Engine& e) {
  e.SetModified();
  if (FetchLine(e)) ShowCursorLine(e);
}

}  // namespace vell::engine
