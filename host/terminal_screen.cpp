// The terminal's screen renderer: the frame and what its parts share (the
// pens, the glyphs); see terminal_screen.h.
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

// The part of the screen that fits on the terminal, moved only as far as
// the cursor needs.
TerminalScreen::Viewport TerminalScreen::ViewportFor(const ScreenView& view) const {
  Viewport v;
  v.rows = std::min<int>(view.rows, kMaxRows);
  v.columns = std::min<int>(view.columns, kMaxColumns);
  v.shownRows = std::min(terminalRows_, v.rows);
  v.shownColumns = std::min(terminalColumns_, v.columns);
  v.cursorRow = std::min<int>(view.cursorRow, v.rows - 1);
  v.cursorColumn = std::min<int>(view.cursorColumn, v.columns - 1);
  v.top = top_, v.left = left_;
  if (v.cursorRow < v.top) v.top = v.cursorRow;
  if (v.cursorRow >= v.top + v.shownRows) v.top = v.cursorRow - v.shownRows + 1;
  if (v.cursorColumn < v.left) v.left = v.cursorColumn;
  if (v.cursorColumn >= v.left + v.shownColumns) v.left = v.cursorColumn - v.shownColumns + 1;
  v.top = std::clamp(v.top, 0, v.rows - v.shownRows);
  v.left = std::clamp(v.left, 0, v.columns - v.shownColumns);
  v.full = !valid_ || view.columns != columns_ || view.rows != rows_ || v.top != top_ || v.left != left_ ||
           v.shownRows != visibleRows_ || v.shownColumns != visibleColumns_;
  return v;
}

// What the terminal is to show, in its rows and columns: a row that the
// last frame presented as it is now shows what it shows.
void TerminalScreen::BuildTarget(const ScreenView& view, const Viewport& v, Rows& target, Picture& picture) const {
  for (int r = 0; r < v.shownRows; ++r) {
    const size_t at = (size_t{static_cast<size_t>(r + v.top)} * static_cast<size_t>(v.columns) +
                       static_cast<size_t>(v.left)) * 2;
    const uint8_t* cells = view.cells + at;
    picture.cells[r] = cells;
    if (!v.full && std::memcmp(cells, cells_.data() + at, size_t{static_cast<size_t>(v.shownColumns)} * 2) == 0) {
      std::copy_n(shown_[r].begin(), v.shownColumns, target[r].begin());
      continue;
    }
    for (int c = 0; c < v.shownColumns; ++c) target[r][c] = LookOf(cells[2 * c], cells[2 * c + 1]);
  }
}

// Clears the terminal to the blank that most cells show, where the terminal
// erases in the pen's background, so that those cells need nothing more;
// the shadow then holds what the clear left. `beyond`: the terminal is
// larger than the shown part, whose erases must leave it in the default
// colours.
void TerminalScreen::ClearAll(std::string& out, const Viewport& v, const Rows& target, const Picture& picture,
                              bool beyond) {
  Pen clear;
  if (bce && !beyond) {
    std::array<int, 0x200> count{};
    int best = -1;
    for (int r = 0; r < v.shownRows; ++r) {
      for (int c = 0; c < v.shownColumns; ++c) {
        const uint8_t attribute = picture.cells[r][2 * c + 1];
        if ((target[r][c] & kBlankLook) == 0 || pens_[attribute].reverse || pens_[attribute].underline) continue;
        const int key = blankOf_[attribute];
        ++count[static_cast<size_t>(key)];
        if (best < 0 || count[static_cast<size_t>(key)] > count[blankOf_[best]]) best = attribute;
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
  for (int r = 0; r < v.shownRows; ++r) std::fill(shown_[r].begin(), shown_[r].begin() + v.shownColumns, erased);
}

// The way to draw the frame: the fewest bytes, except that after a small
// frame, which the next one most often repeats (a key held down), a way
// that leaves a pen from which the same frame costs more is charged that
// much more.
size_t TerminalScreen::ChooseWay(const std::vector<Drawing>& ways, const Picture& picture, bool full,
                                 int shownRows) const {
  auto smallest = [](const std::vector<Drawing>& some) {
    size_t best = 0;
    for (size_t i = 1; i < some.size(); ++i) {
      if (some[i].bytes.size() < some[best].bytes.size()) best = i;
    }
    return best;
  };
  size_t chosen = smallest(ways);
  int changed = 0;
  for (int r = 0; r < shownRows; ++r) changed += shown_[r] != (*picture.target)[r];
  if (full || changed > kFewRows || ways.size() < 2 || !ink_.penKnown) return chosen;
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
  return chosen;
}

std::string TerminalScreen::Frame(const ScreenView& view) {
  Restyle({colour, view.monochrome, view.blink});
  if (unicode != drawnUnicode_) {
    drawnUnicode_ = unicode;
    valid_ = false;
  }
  const Viewport v = ViewportFor(view);
  if (!v.full && !Changed(view)) return {};
  visibleRows_ = v.shownRows;
  visibleColumns_ = v.shownColumns;

  Rows target;
  Picture picture{&target, {}, v.cursorRow - v.top, v.cursorColumn - v.left};
  BuildTarget(view, v, target, picture);

  std::string out;
  if (synchronized) out += "\x1b[?2026h";
  if (v.full) ClearAll(out, v, target, picture, v.shownRows < terminalRows_ || v.shownColumns < terminalColumns_);
  int changedRows = 0;
  for (int r = 0; r < v.shownRows && changedRows < 2; ++r) changedRows += shown_[r] != target[r];
  move_ = v.full || changedRows < 2 ? std::nullopt : FindMove(target, picture);
  std::vector<Drawing> ways;
  ways.reserve(64);
  Ways(ink_, picture, ways);
  const size_t chosen = ChooseWay(ways, picture, v.full, v.shownRows);
  out += ways[chosen].bytes;
  ink_ = ways[chosen].ink;
  ink_.saveOnLeaving = false;  // a save serves only the frame that made it
  ink_.leftSaved.reset();
  if (ink_.lineDrawing) {
    out += kAsciiSet;
    ink_.lineDrawing = false;
  }
  for (int r = 0; r < v.shownRows; ++r) std::copy_n(target[r].begin(), v.shownColumns, shown_[r].begin());
  if (synchronized) out += "\x1b[?2026l";

  std::memcpy(cells_.data(), view.cells, size_t{static_cast<size_t>(v.rows * v.columns)} * 2);
  columns_ = view.columns;
  rows_ = view.rows;
  cursorRow_ = view.cursorRow;
  cursorColumn_ = view.cursorColumn;
  top_ = v.top;
  left_ = v.left;
  valid_ = true;
  return out;
}

}  // namespace vell::platform
