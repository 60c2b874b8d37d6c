// The renderer's drawing of rows and cells, and the ways to draw a frame
// among which it chooses.
#include "host/terminal_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "host/terminal_sequences.h"

namespace vell::platform {

using namespace sequences;

void TerminalScreen::WriteCell(std::string& out, Ink& ink, int row, int column, Row& shown, const Picture& picture,
                               int sweptPieces) const {
  const Look look = (*picture.target)[row][column];
  const uint8_t* cell = picture.cells[row] + 2 * column;
  MoveTo(out, ink, row, column, picture, &shown);
  SaveOnLeaving(out, ink, picture);  // writing moves the cursor on
  if ((look & kBlankLook) != 0 && ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == look) {
    out += ' ';
  } else {
    SetPen(out, ink, pens_[cell[1]]);
    // Four pieces or more in the line-drawing set take fewer bytes than in
    // UTF-8, with the switch there and back: along the row, or down the
    // last column in a sweep.
    const bool openRun = lineDrawingRuns && unicode && !ink.lineDrawing &&
                         (sweptPieces >= 4 || LineRun(row, column, shown, picture) >= 4);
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
      int pieces = 0;
      for (int d : column) pieces += cp437::ExactLineDrawing(picture.cells[d][2 * (width - 1)]) != 0;
      for (int d : column) WriteCell(out, ink, d, width - 1, shown[d], picture, pieces);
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

}  // namespace vell::platform
