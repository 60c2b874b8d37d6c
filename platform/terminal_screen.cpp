// The terminal's screen renderer; see terminal_screen.h.
#include "platform/terminal_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace vell::platform {
namespace {

// G0 designations: DEC special graphics, and ASCII.
constexpr std::string_view kLineDrawingSet = "\x1b(0";
constexpr std::string_view kAsciiSet = "\x1b(B";

// How far insert/delete character looks for a row's shifted tail.
constexpr int kMaxShift = 8;
// Frames of at most this many changed rows are drawn in every order.
constexpr int kFewRows = 3;
// A run of blanks at least this long goes by erase character.
constexpr int kEraseRun = 12;

constexpr uint32_t kBlankLook = 0x80000000;

void Append(std::string& out, int number) {
  char digits[12];
  int n = 0;
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do digits[n++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  if (number < 0) out += '-';
  while (n > 0) out += digits[--n];
}

// CSI n final, n left out where it is 1 (the default).
std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) Append(s, n);
  return s + final;
}

// CSI n final with n always given.
std::string CsiN(int n, char final) {
  std::string s = "\x1b[";
  Append(s, n);
  return s + final;
}

std::string Cup(int row, int column) {
  if (row == 0 && column == 0) return "\x1b[H";
  std::string s = "\x1b[";
  Append(s, row + 1);
  if (column != 0) {
    s += ';';
    Append(s, column + 1);
  }
  return s + 'H';
}

// What a blank shows of `pen`: the colour it shows (the foreground when
// reversed) and the underline.
uint16_t BlankKey(const Pen& pen) {
  uint16_t shown = pen.reverse ? (pen.foreground < 0 ? 0x40 : 0x20 | pen.foreground)
                               : (pen.background < 0 ? 0x80 : pen.background);
  return static_cast<uint16_t>(shown | (pen.underline ? 0x100 : 0));
}

}  // namespace

void TerminalScreen::SetTerminalSize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows != terminalRows_ || columns != terminalColumns_) valid_ = false;
  terminalRows_ = rows;
  terminalColumns_ = columns;
}

bool TerminalScreen::Changed(const ScreenView& view) const {
  return !valid_ || view.columns != columns_ || view.rows != rows_ ||
         view.cursorRow != cursorRow_ || view.cursorColumn != cursorColumn_ ||
         view.monochrome != style_.monochrome || view.blink != style_.blink ||
         std::memcmp(view.cells, cells_.data(), size_t{view.columns} * view.rows * 2) != 0;
}

int TerminalScreen::BottomRow() const { return std::min<int>(terminalRows_, rows_ ? rows_ : kMaxRows); }

void TerminalScreen::Restyle(const AttributeStyle& style) {
  if (styled_ && style == style_) return;
  style_ = style;
  styled_ = true;
  for (int a = 0; a < 256; ++a) {
    pens_[a] = AttributePen(static_cast<uint8_t>(a), style);
    hides_[a] = AttributeHidesText(static_cast<uint8_t>(a), style);
    blankOf_[a] = BlankKey(pens_[a]);
    penClassOf_[a] = static_cast<uint8_t>(a);
    for (int b = 0; b < a; ++b) {
      if (pens_[b] == pens_[a]) {
        penClassOf_[a] = static_cast<uint8_t>(b);
        break;
      }
    }
  }
  valid_ = false;
}

TerminalScreen::Look TerminalScreen::LookOf(uint8_t character, uint8_t attribute) const {
  const char32_t glyph = hides_[attribute] ? U' ' : cp437::Glyph(character);
  if (glyph == U' ') return kBlankLook | blankOf_[attribute];
  return static_cast<Look>(glyph) << 8 | penClassOf_[attribute];
}

void TerminalScreen::AppendGlyph(std::string& out, uint8_t character, uint8_t attribute, bool& lineDrawing,
                                 bool openRun) const {
  if (hides_[attribute]) character = ' ';
  if (unicode) {
    // A blank is the same in either set.
    const char piece = lineDrawingRuns && character != ' ' ? cp437::ExactLineDrawing(character) : 0;
    if (piece != 0 && (lineDrawing || openRun)) {
      if (!lineDrawing) out += kLineDrawingSet;
      lineDrawing = true;
      out += piece;
      return;
    }
    if (lineDrawing && character != ' ') {
      out += kAsciiSet;
      lineDrawing = false;
    }
    out += cp437::Utf8(character);
    return;
  }
  const cp437::NarrowGlyph glyph = cp437::Narrow(character);
  if (glyph.lineDrawing != lineDrawing) {
    out += glyph.lineDrawing ? kLineDrawingSet : kAsciiSet;
    lineDrawing = glyph.lineDrawing;
  }
  out += glyph.character;
}

TerminalScreen::Look TerminalScreen::ErasedLook(const Ink& ink) const {
  // Whether an erase keeps reverse and underline differs between
  // terminals: with either, the erased cells are not known.
  if (!ink.penKnown || ink.pen.reverse || ink.pen.underline) return kUnknown;
  Pen erased;
  if (bce) erased.background = ink.pen.background;
  return kBlankLook | BlankKey(erased);
}

void TerminalScreen::SetPen(std::string& out, Ink& ink, const Pen& pen) const {
  if (ink.penKnown && ink.pen == pen) return;
  out += ink.penKnown ? SgrChange(ink.pen, pen) : AbsoluteSgr(pen);
  ink.pen = pen;
  ink.penKnown = true;
}

void TerminalScreen::SaveOnLeaving(std::string& out, Ink& ink, const Picture& picture) const {
  if (!ink.saveOnLeaving || ink.leftSaved || ink.row != picture.cursorRow || ink.column != picture.cursorColumn) {
    return;
  }
  out += "\x1b" "7";
  ink.leftSaved = SavedPen{ink.penKnown, ink.pen, ink.lineDrawing};
}

// Moves the terminal's cursor to (row, column) of the shown part by the
// shortest of: nothing, a full position, a row-only or column-only position,
// relative moves (LF, CR, BS and the cursor movements), a restore of the
// cursor saved at the start of the drawing or on the frame's final cursor
// place followed by such moves, and rewriting the few unchanged cells
// between.
void TerminalScreen::MoveTo(std::string& out, Ink& ink, int row, int column, const Picture& picture,
                            const Row* shown, bool final) const {
  if (row == ink.row && column == ink.column) return;
  if (!final) SaveOnLeaving(out, ink, picture);
  // The cursor and pen a restore brings back, if one was saved.
  const Ink* saved = picture.saved;
  Ink leftAt;
  if (ink.leftSaved) {
    leftAt.row = picture.cursorRow;
    leftAt.column = picture.cursorColumn;
    leftAt.penKnown = ink.leftSaved->penKnown;
    leftAt.pen = ink.leftSaved->pen;
    leftAt.lineDrawing = ink.leftSaved->lineDrawing;
    saved = &leftAt;
  }
  // The ways from (fromRow, fromColumn), either possibly not known (-1).
  auto relative = [&](int fromRow, int fromColumn) -> std::string {
    std::string best = Cup(row, column);
    auto take = [&best](std::string other) {
      if (other.size() < best.size()) best = std::move(other);
    };
    std::string horizontal;
    if (fromColumn != column) {
      horizontal = CsiN(column + 1, 'G');
      auto shorter = [&horizontal](std::string other) {
        if (other.size() < horizontal.size()) horizontal = std::move(other);
      };
      if (column == 0) shorter("\r");
      if (fromColumn >= 0 && column > fromColumn) shorter(Csi(column - fromColumn, 'C'));
      if (fromColumn >= 0 && column < fromColumn) {
        shorter(fromColumn - column <= 3 ? std::string(fromColumn - column, '\b') : Csi(fromColumn - column, 'D'));
      }
      if (fromColumn < 0 && column > 0 && column < 4) {
        std::string back(1, '\r');
        back += Csi(column, 'C');
        shorter(std::move(back));
      }
    }
    if (fromRow == row) {
      take(horizontal);
    } else if (fromRow >= 0) {
      const int down = row - fromRow;
      std::string vertical = CsiN(row + 1, 'd');
      if (down > 0 && down <= 3) vertical = std::string(down, '\n');
      if (down > 3 && Csi(down, 'B').size() < vertical.size()) vertical = Csi(down, 'B');
      if (down < 0 && Csi(-down, 'A').size() < vertical.size()) vertical = Csi(-down, 'A');
      take(horizontal + vertical);
    }
    return best;
  };
  std::string best = relative(ink.row, ink.column);
  bool restore = false;
  if (saved != nullptr) {
    // A restore also brings back the saved pen: count a change of pen.
    std::string back = "\x1b" "8";
    if (saved->row != row || saved->column != column) back += relative(saved->row, saved->column);
    if (back.size() + (final || saved->pen == ink.pen ? 0 : 3) < best.size()) {
      best = std::move(back);
      restore = true;
    }
  }
  if (!restore && shown != nullptr && ink.row == row && ink.column >= 0 && column > ink.column) {
    // The cells in between are unchanged; writing them again costs their
    // glyphs where the pen needs no change.
    const Row& target = (*picture.target)[row];
    const uint8_t* cells = picture.cells[row];
    std::string rewrite;
    bool lineDrawing = ink.lineDrawing;
    for (int c = ink.column; c < column && rewrite.size() < best.size(); ++c) {
      const uint8_t attribute = cells[2 * c + 1];
      const bool blank = (target[c] & kBlankLook) != 0;
      const bool samePen = blank ? ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == target[c]
                                 : ink.penKnown && ink.pen == pens_[attribute];
      if ((*shown)[c] != target[c] || !samePen) {
        rewrite.clear();
        break;
      }
      if (blank) {
        rewrite += ' ';  // a space is the same in either set
      } else {
        AppendGlyph(rewrite, cells[2 * c], attribute, lineDrawing);
      }
    }
    if (!rewrite.empty() && rewrite.size() < best.size()) {
      best = std::move(rewrite);
      ink.lineDrawing = lineDrawing;
    }
  }
  out += best;
  if (restore) {
    // A restore brings back the saved character set too.
    ink.pen = saved->pen, ink.penKnown = saved->penKnown;
    ink.lineDrawing = saved->lineDrawing;
  }
  ink.row = row;
  ink.column = column;
}

int TerminalScreen::LineRun(int row, int column, const Row& shown, const Picture& picture) const {
  const Row& target = (*picture.target)[row];
  const uint8_t* cells = picture.cells[row];
  const int width = std::min(terminalColumns_, visibleColumns_);
  int c = column;
  while (c < width && shown[c] != target[c] && !hides_[cells[2 * c + 1]] && cp437::ExactLineDrawing(cells[2 * c]) != 0) {
    ++c;
  }
  return c - column;
}

void TerminalScreen::WriteCell(std::string& out, Ink& ink, int row, int column, Row& shown,
                               const Picture& picture) const {
  const Look look = (*picture.target)[row][column];
  const uint8_t* cell = picture.cells[row] + 2 * column;
  MoveTo(out, ink, row, column, picture, &shown);
  SaveOnLeaving(out, ink, picture);  // writing moves the cursor on
  if ((look & kBlankLook) != 0 && ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == look) {
    out += ' ';
  } else {
    SetPen(out, ink, pens_[cell[1]]);
    // Four pieces or more in the line-drawing set take fewer bytes than in
    // UTF-8, with the switch there and back.
    const bool openRun = lineDrawingRuns && unicode && !ink.lineDrawing && LineRun(row, column, shown, picture) >= 4;
    AppendGlyph(out, cell[0], cell[1], ink.lineDrawing, openRun);
  }
  shown[column] = look;
  // With autowrap off the cursor stays in the terminal's last column.
  ink.column = std::min(column + 1, terminalColumns_ - 1);
}

void TerminalScreen::DrawCells(std::string& out, Ink& ink, int row, int end, Row& shown,
                               const Picture& picture) const {
  const Row& target = (*picture.target)[row];
  const int width = std::min(terminalColumns_, visibleColumns_);
  const bool reachesEdge = width == terminalColumns_;
  for (int c = 0; c < end;) {
    if (shown[c] == target[c]) {
      ++c;
      continue;
    }
    if ((target[c] & kBlankLook) != 0) {
      // A run of blanks: erased to the row's end or for its length, where
      // that is shorter than writing them.
      int n = 1;
      while (c + n < width && target[c + n] == target[c]) ++n;
      const bool toEnd = c + n == width && reachesEdge;
      if (toEnd ? n >= 3 : n >= kEraseRun) {
        Ink erasing = ink;
        if (ErasedLook(erasing) != target[c]) {
          erasing.pen = pens_[picture.cells[row][2 * c + 1]];
          erasing.penKnown = true;
        }
        if (ErasedLook(erasing) == target[c]) {
          MoveTo(out, ink, row, c, picture, &shown);
          SetPen(out, ink, erasing.pen);
          out += toEnd ? std::string("\x1b[K") : CsiN(n, 'X');
          std::fill(shown.begin() + c, shown.begin() + c + n, target[c]);
          c += n;
          continue;
        }
      }
    }
    WriteCell(out, ink, row, c, shown, picture);
    ++c;
  }
}

void TerminalScreen::DrawRow(std::string& out, Ink& ink, int row, int end, Row& shown,
                             const Picture& picture) const {
  const Row& target = (*picture.target)[row];
  const int width = std::min(terminalColumns_, visibleColumns_);
  int first = 0;
  while (first < end && shown[first] == target[first]) ++first;
  if (first == end) return;
  int last = end - 1;
  while (shown[last] == target[last]) --last;

  std::string best;
  Ink bestInk = ink;
  Row bestShown = shown;
  DrawCells(best, bestInk, row, end, bestShown, picture);
  // Insert or delete character shift the row up to the terminal's right
  // edge: only where the shown part reaches it.
  if (width == terminalColumns_ && best.size() > 8) {
    int same = 0;
    for (int c = first; c <= last; ++c) same += shown[c] == target[c];
    for (int k = 1; k <= kMaxShift && first + k < width; ++k) {
      for (const bool insert : {true, false}) {
        // The first cell the shift brings must be right.
        if (insert ? shown[first] != target[first + k] : shown[first + k] != target[first]) continue;
        int matched = 0;
        for (int c = first; c <= last; ++c) {
          const int from = insert ? c - k : c + k;
          matched += from >= first && from < width && shown[from] == target[c];
        }
        // The shift must explain half the span at least.
        if (matched - same < std::max(4, (last + 1 - first) / 2)) continue;
        std::string bytes;
        Ink trial = ink;
        Row trialShown = shown;
        MoveTo(bytes, trial, row, first, picture, &shown);
        const Look erased = ErasedLook(trial);
        if (insert) {
          bytes += Csi(k, '@');
          std::copy_backward(trialShown.begin() + first, trialShown.begin() + width - k, trialShown.begin() + width);
          std::fill(trialShown.begin() + first, trialShown.begin() + first + k, erased);
        } else {
          bytes += Csi(k, 'P');
          std::copy(trialShown.begin() + first + k, trialShown.begin() + width, trialShown.begin() + first);
          std::fill(trialShown.begin() + width - k, trialShown.begin() + width, erased);
        }
        DrawCells(bytes, trial, row, end, trialShown, picture);
        if (bytes.size() < best.size()) {
          best = std::move(bytes);
          bestInk = trial;
          bestShown = trialShown;
        }
      }
    }
  }
  out += best;
  ink = bestInk;
  shown = bestShown;
}

// The rows in `order`; with `sweep`, the last column of rows whose last cell
// alone differs at its end is left for one pass down that column after the
// last such row, where a line feed reaches each next cell.
void TerminalScreen::PaintInOrder(std::string& out, Ink& ink, Rows& shown, const Picture& picture,
                                  const std::vector<int>& order, bool sweep) const {
  const int width = std::min(terminalColumns_, visibleColumns_);
  std::vector<int> column;
  if (sweep && width >= 2) {
    for (int r : order) {
      const Row& target = (*picture.target)[r];
      if (shown[r][width - 1] != target[width - 1] && shown[r][width - 2] == target[width - 2]) column.push_back(r);
    }
  }
  if (column.size() < 3) column.clear();
  for (int r : order) {
    const bool deferred = std::find(column.begin(), column.end(), r) != column.end();
    DrawRow(out, ink, r, deferred ? width - 1 : width, shown[r], picture);
    if (!column.empty() && r == column.back()) {
      for (int d : column) WriteCell(out, ink, d, width - 1, shown[d], picture);
    }
  }
  MoveTo(out, ink, picture.cursorRow, picture.cursorColumn, picture, &shown[picture.cursorRow], true);
}

void TerminalScreen::Paint(const Drawing& start, const Rows& shown, const Picture& picture,
                           std::vector<Drawing>& ways) const {
  const int shownRows = std::min(terminalRows_, visibleRows_);
  std::vector<int> changed;
  for (int r = 0; r < shownRows; ++r) {
    if (shown[r] != (*picture.target)[r]) changed.push_back(r);
  }
  // Each way draws on the rows it changes and the cursor's row, taken
  // afresh from `shown`.
  Rows& work = work_;
  auto attempt = [&](const std::vector<int>& order, bool sweep) {
    for (int r : changed) work[r] = shown[r];
    work[picture.cursorRow] = shown[picture.cursorRow];
    Drawing way = start;
    PaintInOrder(way.bytes, way.ink, work, picture, order, sweep);
    ways.push_back(std::move(way));
  };
  if (static_cast<int>(changed.size()) <= kFewRows) {
    std::vector<int> order = changed;
    do attempt(order, false);
    while (std::next_permutation(order.begin(), order.end()));
  } else {
    attempt(changed, false);
    // The sweep down the last column pays for three such rows or more.
    const int width = std::min(terminalColumns_, visibleColumns_);
    int ends = 0;
    for (int r : changed) {
      const Row& target = (*picture.target)[r];
      ends += width >= 2 && shown[r][width - 1] != target[width - 1] && shown[r][width - 2] == target[width - 2];
    }
    if (ends >= 3) attempt(changed, true);
  }
}

void TerminalScreen::Ways(const Ink& ink, const Picture& picture, std::vector<Drawing>& ways) const {
  const int shownRows = std::min(terminalRows_, visibleRows_);
  int changed = 0;
  for (int r = 0; r < shownRows; ++r) changed += shown_[r] != (*picture.target)[r];
  enum class Save { kNone, kAtStart, kOnLeaving };
  for (const Save save : {Save::kNone, Save::kAtStart, Save::kOnLeaving}) {
    // A saved cursor to come back to pays in frames of a few rows.
    if (save == Save::kAtStart && (ink.row < 0 || ink.column < 0)) continue;
    if (save != Save::kNone && (changed == 0 || changed > kFewRows + 1)) continue;
    const Ink saved = ink;
    Picture p = picture;
    p.saved = save == Save::kAtStart ? &saved : nullptr;
    for (int scroll = 0; scroll < (move_ ? 3 : 1); ++scroll) {
      // Drawing the rows of a long band again never beats moving them.
      if (scroll == 0 && move_ && move_->gain >= kFewRows + 1) continue;
      Drawing start{save == Save::kAtStart ? "\x1b" "7" : "", ink};
      if (scroll > 0) {
        Rows& moved = moved_;
        moved = shown_;
        SetPen(start.bytes, start.ink, move_->pen);
        ScrollRows(start.bytes, start.ink, move_->first, move_->last, move_->lines, scroll == 2, moved, p);
      }
      start.ink.saveOnLeaving = save == Save::kOnLeaving;
      Paint(start, scroll > 0 ? moved_ : shown_, p, ways);
    }
  }
}

void TerminalScreen::ScrollRows(std::string& out, Ink& ink, int first, int last, int lines, bool pair,
                                Rows& shown, const Picture& picture) const {
  const int n = std::abs(lines);
  if (pair) {
    // Deleting lines pulls the rows below the band up, inserting as many
    // pushes them back: only the band moves.
    const bool below = last < terminalRows_ - 1;
    if (lines > 0) {
      MoveTo(out, ink, first, 0, picture, nullptr);
      out += Csi(n, 'M');
      ink.column = 0;
      if (below) {
        MoveTo(out, ink, last + 1 - n, 0, picture, nullptr);
        out += Csi(n, 'L');
      }
    } else {
      if (below) {
        MoveTo(out, ink, last + 1 - n, 0, picture, nullptr);
        out += Csi(n, 'M');
        ink.column = 0;
      }
      MoveTo(out, ink, first, 0, picture, nullptr);
      out += Csi(n, 'L');
    }
    ink.column = 0;
  } else {
    const bool region = first != 0 || last != terminalRows_ - 1;
    if (region) {
      out += "\x1b[";
      Append(out, first + 1);
      out += ';';
      Append(out, last + 1);
      out += 'r';
      ink.row = ink.column = 0;  // setting the margins homes the cursor
    }
    MoveTo(out, ink, first, 0, picture, nullptr);
    out += Csi(n, lines > 0 ? 'M' : 'L');
    ink.column = 0;
    if (region) {
      out += "\x1b[r";
      ink.row = ink.column = 0;
    }
  }
  const Look erased = ErasedLook(ink);
  if (lines > 0) {
    std::copy(shown.begin() + first + n, shown.begin() + last + 1, shown.begin() + first);
    for (int r = last + 1 - n; r <= last; ++r) shown[r].fill(erased);
  } else {
    std::copy_backward(shown.begin() + first, shown.begin() + last + 1 - n, shown.begin() + last + 1);
    for (int r = first; r < first + n; ++r) shown[r].fill(erased);
  }
}

std::optional<TerminalScreen::Move> TerminalScreen::FindMove(const Rows& target, const Picture& picture) const {
  // The longest run of rows that the terminal shows `lines` rows lower (or
  // higher), where they are not shown already.
  const int shownRows = std::min(terminalRows_, visibleRows_);
  const int shownColumns = std::min(terminalColumns_, visibleColumns_);
  // Rows compared by a hash first.
  std::array<uint64_t, kMaxRows> targetHash, shownHash;
  auto hash = [shownColumns](const Row& row) {
    uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < shownColumns; ++c) h = (h ^ row[c]) * 1099511628211ull;
    return h;
  };
  for (int r = 0; r < shownRows; ++r) targetHash[r] = hash(target[r]), shownHash[r] = hash(shown_[r]);
  auto sameRow = [&](int t, int s) {
    return targetHash[t] == shownHash[s] &&
           std::memcmp(target[t].data(), shown_[s].data(), sizeof(Look) * shownColumns) == 0;
  };
  int bestGain = 0;
  Move move;
  for (int lines = 1 - shownRows; lines < shownRows; ++lines) {
    if (lines == 0) continue;
    int gain = 0, runStart = -1;
    for (int r = std::max(0, -lines); r <= std::min(shownRows, shownRows - lines); ++r) {
      const bool moved = r < shownRows && r + lines >= 0 && r + lines < shownRows && sameRow(r, r + lines);
      if (moved) {
        if (runStart < 0) runStart = r, gain = 0;
        gain += !sameRow(r, r);
        continue;
      }
      if (runStart >= 0 && gain > bestGain) {
        bestGain = gain;
        move.lines = lines;
        // The band holds the moved rows and the rows they open.
        move.first = lines > 0 ? runStart : runStart + lines;
        move.last = lines > 0 ? r - 1 + lines : r - 1;
      }
      runStart = -1;
    }
  }
  if (bestGain < 2) return std::nullopt;
  move.gain = bestGain;
  // The rows it opens are erased in the colour of their first blank; past
  // the shown part, erases keep the default colours.
  const bool beyond = shownRows < terminalRows_ || shownColumns < terminalColumns_;
  if (ink_.penKnown) move.pen = ink_.pen;
  if (beyond) {
    move.pen = Pen{};
    return move;
  }
  const int opened = move.lines > 0 ? move.last + 1 - move.lines : move.first;
  for (int r = opened; r < opened + std::abs(move.lines); ++r) {
    for (int c = 0; c < shownColumns; ++c) {
      const Pen& candidate = pens_[picture.cells[r][2 * c + 1]];
      if ((target[r][c] & kBlankLook) && !candidate.reverse && !candidate.underline) {
        move.pen = candidate;
        return move;
      }
    }
  }
  return move;
}

std::string TerminalScreen::Frame(const ScreenView& view) {
  Restyle({colour, view.monochrome, view.blink});
  if (unicode != drawnUnicode_) {
    drawnUnicode_ = unicode;
    valid_ = false;
  }
  const int rows = std::min<int>(view.rows, kMaxRows);
  const int columns = std::min<int>(view.columns, kMaxColumns);
  bool full = !valid_ || view.columns != columns_ || view.rows != rows_;

  // The part of the screen that fits, moved only as far as the cursor needs.
  const int shownRows = std::min(terminalRows_, rows);
  const int shownColumns = std::min(terminalColumns_, columns);
  const int cursorRow = std::min<int>(view.cursorRow, rows - 1);
  const int cursorColumn = std::min<int>(view.cursorColumn, columns - 1);
  int top = top_, left = left_;
  if (cursorRow < top) top = cursorRow;
  if (cursorRow >= top + shownRows) top = cursorRow - shownRows + 1;
  if (cursorColumn < left) left = cursorColumn;
  if (cursorColumn >= left + shownColumns) left = cursorColumn - shownColumns + 1;
  top = std::clamp(top, 0, rows - shownRows);
  left = std::clamp(left, 0, columns - shownColumns);
  if (top != top_ || left != left_ || shownRows != visibleRows_ || shownColumns != visibleColumns_) full = true;
  if (!full && !Changed(view)) return {};
  visibleRows_ = shownRows;
  visibleColumns_ = shownColumns;

  // What the terminal is to show, in its rows and columns.
  Rows target;
  Picture picture{&target, {}, cursorRow - top, cursorColumn - left};
  for (int r = 0; r < shownRows; ++r) {
    const size_t at = (size_t{static_cast<size_t>(r + top)} * columns + left) * 2;
    const uint8_t* cells = view.cells + at;
    picture.cells[r] = cells;
    // A row the last frame presented as it is now shows what it is to show.
    if (!full && std::memcmp(cells, cells_.data() + at, size_t{static_cast<size_t>(shownColumns)} * 2) == 0) {
      std::copy_n(shown_[r].begin(), shownColumns, target[r].begin());
      continue;
    }
    for (int c = 0; c < shownColumns; ++c) target[r][c] = LookOf(cells[2 * c], cells[2 * c + 1]);
  }
  // Erases that reach past the shown part must leave it in the default colours.
  const bool beyond = shownRows < terminalRows_ || shownColumns < terminalColumns_;

  std::string out;
  if (synchronized) out += "\x1b[?2026h";
  if (full) {
    // Clear to the blank that most cells show, where the terminal erases
    // in the pen's background; those cells need nothing more.
    Pen clear;
    if (bce && !beyond) {
      std::array<int, 0x200> count{};
      int best = -1;
      for (int r = 0; r < shownRows; ++r) {
        for (int c = 0; c < shownColumns; ++c) {
          const uint8_t attribute = picture.cells[r][2 * c + 1];
          if ((target[r][c] & kBlankLook) == 0 || pens_[attribute].reverse || pens_[attribute].underline) continue;
          const int key = blankOf_[attribute];
          ++count[key];
          if (best < 0 || count[key] > count[blankOf_[best]]) best = attribute;
        }
      }
      if (best >= 0) clear = pens_[best];
    }
    out += AbsoluteSgr(clear);
    out += "\x1b[H\x1b[2J";
    // An earlier program may have left the line-drawing set in force.
    if (!unicode || lineDrawingRuns) out += kAsciiSet;
    ink_ = Ink{};
    ink_.row = ink_.column = 0;
    ink_.penKnown = true;
    ink_.pen = clear;
    const Look erased = ErasedLook(ink_);
    for (Row& row : shown_) row.fill(kUnknown);
    for (int r = 0; r < shownRows; ++r) std::fill(shown_[r].begin(), shown_[r].begin() + shownColumns, erased);
  }
  int changedRows = 0;
  for (int r = 0; r < shownRows && changedRows < 2; ++r) changedRows += shown_[r] != target[r];
  move_ = full || changedRows < 2 ? std::nullopt : FindMove(target, picture);
  std::vector<Drawing> ways;
  ways.reserve(64);
  Ways(ink_, picture, ways);
  // The frames that follow a small one are most often like it (a key
  // repeated): a way that leaves a pen from which the same frame costs more
  // is charged that much more.
  size_t chosen = 0;
  auto smallest = [](const std::vector<Drawing>& some) {
    size_t best = 0;
    for (size_t i = 1; i < some.size(); ++i) {
      if (some[i].bytes.size() < some[best].bytes.size()) best = i;
    }
    return best;
  };
  chosen = smallest(ways);
  int changed = 0;
  for (int r = 0; r < shownRows; ++r) changed += shown_[r] != target[r];
  if (!full && changed <= kFewRows && ways.size() >= 2 && ink_.penKnown) {
    const size_t here = ways[chosen].bytes.size();
    std::vector<std::pair<Pen, long>> extra;  // per pen left: what the same frame costs more from it
    long bestScore = -1;
    for (size_t i = 0; i < ways.size(); ++i) {
      const Pen& leftPen = ways[i].ink.pen;
      auto known = std::find_if(extra.begin(), extra.end(), [&](const auto& e) { return e.first == leftPen; });
      if (known == extra.end()) {
        long more = 0;
        if (!(leftPen == ink_.pen) && ways[i].ink.penKnown) {
          std::vector<Drawing> again;
          Ink from = ink_;
          from.pen = leftPen;
          Ways(from, picture, again);
          more = static_cast<long>(again[smallest(again)].bytes.size()) - static_cast<long>(here);
        }
        extra.emplace_back(leftPen, more);
        known = extra.end() - 1;
      }
      const long score = static_cast<long>(ways[i].bytes.size()) + known->second;
      if (bestScore < 0 || score < bestScore) bestScore = score, chosen = i;
    }
  }
  out += ways[chosen].bytes;
  ink_ = ways[chosen].ink;
  ink_.saveOnLeaving = false;  // a save serves only the frame that made it
  ink_.leftSaved.reset();
  if (ink_.lineDrawing) {
    out += kAsciiSet;
    ink_.lineDrawing = false;
  }
  for (int r = 0; r < shownRows; ++r) std::copy_n(target[r].begin(), shownColumns, shown_[r].begin());
  if (synchronized) out += "\x1b[?2026l";

  std::memcpy(cells_.data(), view.cells, size_t{static_cast<size_t>(rows * columns)} * 2);
  columns_ = view.columns;
  rows_ = view.rows;
  cursorRow_ = view.cursorRow;
  cursorColumn_ = view.cursorColumn;
  top_ = top;
  left_ = left;
  valid_ = true;
  return out;
}

}  // namespace vell::platform
