// The renderer's cursor moves: the shortest way to a cell.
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

namespace {

// The shortest way from (fromRow, fromColumn), either possibly not known
// (-1), to (row, column) by positions and relative moves: a full position,
// a row-only or column-only position, LF, CR, BS and the cursor movements.
std::string RelativeMove(int fromRow, int fromColumn, int row, int column) {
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
      shorter(fromColumn - column <= 3 ? std::string(static_cast<size_t>(fromColumn - column), '\b')
                                       : Csi(fromColumn - column, 'D'));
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
    if (down > 0 && down <= 3) vertical = std::string(static_cast<size_t>(down), '\n');
    if (down > 3 && Csi(down, 'B').size() < vertical.size()) vertical = Csi(down, 'B');
    if (down < 0 && Csi(-down, 'A').size() < vertical.size()) vertical = Csi(-down, 'A');
    take(horizontal + vertical);
  }
  return best;
}

}  // namespace

std::string TerminalScreen::Rewrite(const Ink& ink, int row, int column, const Picture& picture, const Row& shown,
                                    size_t limit, bool& lineDrawing) const {
  const Row& target = (*picture.target)[row];
  const uint8_t* cells = picture.cells[row];
  std::string rewrite;
  lineDrawing = ink.lineDrawing;
  for (int c = ink.column; c < column && rewrite.size() < limit; ++c) {
    const uint8_t attribute = cells[2 * c + 1];
    const bool blank = (target[c] & kBlankLook) != 0;
    const bool samePen = blank ? ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == target[c]
                               : ink.penKnown && ink.pen == pens_[attribute];
    if (shown[c] != target[c] || !samePen) return {};
    if (blank) {
      rewrite += ' ';  // a space is the same in either set
    } else {
      AppendGlyph(rewrite, cells[2 * c], attribute, lineDrawing);
    }
  }
  return rewrite;
}

// Moves the terminal's cursor to (row, column) of the shown part by the
// shortest of: nothing, the relative ways, a restore of the cursor saved at
// the start of the drawing or on the frame's final cursor place followed by
// such moves, and rewriting the few unchanged cells between.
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
  std::string best = RelativeMove(ink.row, ink.column, row, column);
  bool restore = false;
  if (saved != nullptr) {
    // A restore also brings back the saved pen: count a change of pen.
    std::string back = "\x1b" "8";
    if (saved->row != row || saved->column != column) back += RelativeMove(saved->row, saved->column, row, column);
    if (back.size() + (final || saved->pen == ink.pen ? 0 : 3) < best.size()) {
      best = std::move(back);
      restore = true;
    }
  }
  if (!restore && shown != nullptr && ink.row == row && ink.column >= 0 && column > ink.column) {
    // The cells in between are unchanged; writing them again costs their
    // glyphs where the pen needs no change.
    bool lineDrawing = false;
    std::string rewrite = Rewrite(ink, row, column, picture, *shown, best.size(), lineDrawing);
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

}  // namespace vell::platform
