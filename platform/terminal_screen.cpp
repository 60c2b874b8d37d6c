// The terminal's screen renderer; see terminal_screen.h.
#include "platform/terminal_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal_cp437.h"

namespace vell::platform {
namespace {

// CGA numbers its colours blue 1, green 2, red 4; ANSI red 1, green 2, blue 4.
constexpr int Ansi(int cga) { return (cga & 1) << 2 | (cga & 2) | (cga & 4) >> 2; }
constexpr int8_t AnsiColour(int cga) { return static_cast<int8_t>((cga & 8) | Ansi(cga & 7)); }

// Luma of the 16 CGA colours (per mille of white), to tell which of a cell's
// two colours is the lighter when drawing without colour.
constexpr int kLuma[16] = {
    0,   // 0 black
    76,  // 1 blue
    392, // 2 green
    467, // 3 cyan
    199, // 4 red
    275, // 5 magenta
    298, // 6 brown
    667, // 7 light grey
    333, // 8 dark grey
    420, // 9 light blue
    726, // 10 light green
    801, // 11 light cyan
    532, // 12 light red
    608, // 13 light magenta
    941, // 14 yellow
    1000 // 15 white
};
static_assert(std::size(kLuma) == 16);

// How far insert/delete character looks for a row's shifted tail.
constexpr int kMaxShift = 8;
// A run of blanks at least this long goes by erase character.
constexpr int kEraseRun = 12;

constexpr uint32_t kBlankLook = 0x80000000;

void Append(std::string& out, int number) { out += std::to_string(number); }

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

// The SGR parameters that set `pen` after a reset, in a fixed order.
void PenParts(std::string& out, const Pen& pen) {
  auto part = [&out](int n) {
    out += ';';
    Append(out, n);
  };
  if (pen.bold) part(1);
  if (pen.underline) part(4);
  if (pen.reverse) part(7);
  if (pen.foreground >= 0) part(pen.foreground < 8 ? 30 + pen.foreground : 90 + pen.foreground - 8);
  if (pen.background >= 0) part(pen.background < 8 ? 40 + pen.background : 100 + pen.background - 8);
  if (pen.blink) part(5);
}

std::string AbsoluteSgr(const Pen& pen) {
  std::string sgr = "\x1b[0";
  PenParts(sgr, pen);
  return sgr + "m";
}

// What a blank shows of `pen`: the colour it shows (the foreground when
// reversed) and the underline.
uint16_t BlankKey(const Pen& pen) {
  uint16_t shown = pen.reverse ? (pen.foreground < 0 ? 0x40 : 0x20 | pen.foreground)
                               : (pen.background < 0 ? 0x80 : pen.background);
  return static_cast<uint16_t>(shown | (pen.underline ? 0x100 : 0));
}

}  // namespace

bool AttributeHidesText(uint8_t attribute, const AttributeStyle& style) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  if (style.monochrome) return (attribute & 0x07) == 0 && background == 0;
  if (style.colour) return false;
  return foreground == (style.blink ? background : (attribute >> 4) & 0x0F);
}

Pen AttributePen(uint8_t attribute, const AttributeStyle& style) {
  const int foreground = attribute & 0x0F;
  const bool bit7 = (attribute & 0x80) != 0;
  const int background = style.blink ? (attribute >> 4) & 0x07 : (attribute >> 4) & 0x0F;
  Pen pen;
  if (style.monochrome) {
    if (!AttributeHidesText(attribute, style)) {
      pen.bold = (attribute & 0x08) != 0;
      pen.underline = (attribute & 0x07) == 1 && (attribute & 0x70) == 0;
      pen.reverse = (attribute & 0x07) == 0 && (attribute & 0x70) == 0x70;
      pen.blink = bit7 && style.blink;
    }
  } else if (style.colour) {
    pen.foreground = AnsiColour(foreground);
    pen.background = AnsiColour(background);
    pen.blink = bit7 && style.blink;
  } else if (!AttributeHidesText(attribute, style)) {
    pen.bold = (foreground & 0x08) != 0;
    pen.reverse = kLuma[background] > kLuma[foreground];
  }
  return pen;
}

std::string AttributeSgr(uint8_t attribute, const AttributeStyle& style) {
  return AbsoluteSgr(AttributePen(attribute, style));
}

std::string SgrChange(const Pen& from, const Pen& to) {
  if (from == to) return {};
  std::string parts;
  auto part = [&parts](int n) {
    parts += ';';
    Append(parts, n);
  };
  if (from.bold != to.bold) part(to.bold ? 1 : 22);
  if (from.underline != to.underline) part(to.underline ? 4 : 24);
  if (from.reverse != to.reverse) part(to.reverse ? 7 : 27);
  if (from.foreground != to.foreground) {
    part(to.foreground < 0 ? 39 : to.foreground < 8 ? 30 + to.foreground : 90 + to.foreground - 8);
  }
  if (from.background != to.background) {
    part(to.background < 0 ? 49 : to.background < 8 ? 40 + to.background : 100 + to.background - 8);
  }
  if (from.blink != to.blink) part(to.blink ? 5 : 25);
  // A reset alone is CSI m.
  std::string reset;
  PenParts(reset, to);
  if (!reset.empty()) reset = "0" + reset;
  if (reset.size() <= parts.size() - 1) return "\x1b[" + reset + "m";
  return "\x1b[" + parts.substr(1) + "m";
}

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

// Moves the terminal's cursor to (row, column) of the shown part by the
// shortest of: nothing, a full position, a row-only or column-only position,
// relative moves (LF, CR, BS and the cursor movements), and rewriting the
// few unchanged cells between (`shown`, `target`, `cells`: that row's, when
// the cursor is on it).
void TerminalScreen::MoveTo(std::string& out, Ink& ink, int row, int column, const Row& shown,
                            const Row& target, const uint8_t* cells) const {
  if (row == ink.row && column == ink.column) return;
  std::string best = Cup(row, column);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // The ways to reach `column` on the cursor's row, the column being
  // `from` (-1: not known).
  auto horizontal = [&](int from) -> std::string {
    if (from == column) return {};
    std::string way = CsiN(column + 1, 'G');
    auto take = [&way](std::string other) {
      if (other.size() < way.size()) way = std::move(other);
    };
    if (column == 0) take("\r");
    if (from >= 0 && column > from) take(Csi(column - from, 'C'));
    if (from >= 0 && column < from) take(from - column <= 3 ? std::string(from - column, '\b') : Csi(from - column, 'D'));
    if (from < 0 && column > 0 && column < 4) take("\r" + Csi(column, 'C'));
    return way;
  };
  if (ink.row == row) {
    consider(horizontal(ink.column));
    if (ink.column >= 0 && column > ink.column && cells != nullptr) {
      // The cells in between are unchanged; writing them again costs their
      // glyphs where the pen needs no change.
      std::string rewrite;
      for (int c = ink.column; c < column && rewrite.size() < best.size(); ++c) {
        const uint8_t attribute = cells[2 * c + 1];
        const bool blank = (target[c] & kBlankLook) != 0 && target[c] != kUnknown;
        const bool samePen = blank ? ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == target[c]
                                   : ink.penKnown && ink.pen == pens_[attribute];
        if (shown[c] != target[c] || !samePen) {
          rewrite.clear();
          break;
        }
        rewrite += blank || hides_[attribute] ? std::string_view(" ") : cp437::Utf8(cells[2 * c]);
      }
      if (!rewrite.empty()) consider(rewrite);
    }
  } else if (ink.row >= 0) {
    const int down = row - ink.row;
    std::string vertical = CsiN(row + 1, 'd');
    if (down > 0 && down <= 3) vertical = std::string(down, '\n');
    if (down > 3 && Csi(down, 'B').size() < vertical.size()) vertical = Csi(down, 'B');
    if (down < 0 && Csi(-down, 'A').size() < vertical.size()) vertical = Csi(-down, 'A');
    consider(horizontal(ink.column) + vertical);
  }
  out += best;
  ink.row = row;
  ink.column = column;
}

void TerminalScreen::DrawCells(std::string& out, Ink& ink, int row, Row& shown, const Row& target,
                               const uint8_t* cells) const {
  const int width = std::min(terminalColumns_, visibleColumns_);
  const bool reachesEdge = width == terminalColumns_;
  for (int c = 0; c < width;) {
    if (shown[c] == target[c]) {
      ++c;
      continue;
    }
    const uint8_t attribute = cells[2 * c + 1];
    if ((target[c] & kBlankLook) != 0) {
      // A run of blanks: erased to the row's end or for its length, where
      // that is shorter than writing them.
      int n = 1;
      while (c + n < width && target[c + n] == target[c]) ++n;
      const bool toEnd = c + n == width && reachesEdge;
      if (toEnd ? n >= 3 : n >= kEraseRun) {
        Ink erasing = ink;
        if (ErasedLook(erasing) != target[c]) {
          erasing.pen = pens_[attribute];
          erasing.penKnown = true;
        }
        if (ErasedLook(erasing) == target[c]) {
          MoveTo(out, ink, row, c, shown, target, cells);
          SetPen(out, ink, erasing.pen);
          out += toEnd ? std::string("\x1b[K") : CsiN(n, 'X');
          std::fill(shown.begin() + c, shown.begin() + c + n, target[c]);
          c += n;
          continue;
        }
      }
    }
    MoveTo(out, ink, row, c, shown, target, cells);
    if ((target[c] & kBlankLook) != 0 && ink.penKnown && (kBlankLook | BlankKey(ink.pen)) == target[c]) {
      out += ' ';
    } else {
      SetPen(out, ink, pens_[attribute]);
      out += hides_[attribute] ? std::string_view(" ") : cp437::Utf8(cells[2 * c]);
    }
    shown[c] = target[c];
    // With autowrap off the cursor stays in the terminal's last column.
    ink.column = c + 1 < terminalColumns_ ? c + 1 : -1;
    ++c;
  }
}

void TerminalScreen::DrawRow(std::string& out, Ink& ink, int row, Row& shown, const Row& target,
                             const uint8_t* cells) const {
  const int width = std::min(terminalColumns_, visibleColumns_);
  int first = 0;
  while (first < width && shown[first] == target[first]) ++first;
  if (first == width) return;
  int last = width - 1;
  while (shown[last] == target[last]) --last;

  std::string best;
  Ink bestInk = ink;
  Row bestShown = shown;
  DrawCells(best, bestInk, row, bestShown, target, cells);
  // Insert or delete character shift the row up to the terminal's right
  // edge: only where the shown part reaches it.
  if (width == terminalColumns_ && best.size() > 8) {
    int same = 0;
    for (int c = first; c <= last; ++c) same += shown[c] == target[c];
    for (int k = 1; k <= kMaxShift && first + k < width; ++k) {
      for (const bool insert : {true, false}) {
        int matched = 0;
        for (int c = first; c <= last; ++c) {
          const int from = insert ? c - k : c + k;
          matched += from >= first && from < width && shown[from] == target[c];
        }
        if (matched - same < 4) continue;
        std::string bytes;
        Ink trial = ink;
        Row trialShown = shown;
        MoveTo(bytes, trial, row, first, shown, target, cells);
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
        DrawCells(bytes, trial, row, trialShown, target, cells);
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

void TerminalScreen::ScrollRows(std::string& out, Ink& ink, int first, int last, int lines, Look erased,
                                std::array<Row, kMaxRows>& shown) const {
  const bool region = first != 0 || last != terminalRows_ - 1;
  if (region) {
    out += "\x1b[";
    Append(out, first + 1);
    out += ';';
    Append(out, last + 1);
    out += 'r';
    ink.row = ink.column = 0;  // setting the margins homes the cursor
  }
  static const Row kNoRow{};
  MoveTo(out, ink, first, 0, kNoRow, kNoRow, nullptr);
  const int n = std::abs(lines);
  out += Csi(n, lines > 0 ? 'M' : 'L');
  ink.column = 0;
  if (region) {
    out += "\x1b[r";
    ink.row = ink.column = 0;
  }
  if (lines > 0) {
    std::copy(shown.begin() + first + n, shown.begin() + last + 1, shown.begin() + first);
    for (int r = last + 1 - n; r <= last; ++r) shown[r].fill(erased);
  } else {
    std::copy_backward(shown.begin() + first, shown.begin() + last + 1 - n, shown.begin() + last + 1);
    for (int r = first; r < first + n; ++r) shown[r].fill(erased);
  }
}

std::string TerminalScreen::Frame(const ScreenView& view) {
  Restyle({colour, view.monochrome, view.blink});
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
  std::array<Row, kMaxRows> target;
  auto cellsOf = [&](int r) { return view.cells + (size_t{static_cast<size_t>(r + top)} * columns + left) * 2; };
  for (int r = 0; r < shownRows; ++r) {
    const uint8_t* cells = cellsOf(r);
    for (int c = 0; c < shownColumns; ++c) target[r][c] = LookOf(cells[2 * c], cells[2 * c + 1]);
  }
  // Erases that reach past the shown part must leave it in the default colours.
  const bool beyond = shownRows < terminalRows_ || shownColumns < terminalColumns_;

  std::string out;
  if (synchronized) out += "\x1b[?2026h";
  Ink ink = ink_;
  bool drawn = false;
  if (full) {
    // Clear to the blank that most cells show, where the terminal erases
    // in the pen's background; those cells need nothing more.
    Pen clear;
    if (bce && !beyond) {
      std::array<int, 0x200> count{};
      int best = -1;
      for (int r = 0; r < shownRows; ++r) {
        const uint8_t* cells = cellsOf(r);
        for (int c = 0; c < shownColumns; ++c) {
          const uint8_t attribute = cells[2 * c + 1];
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
    ink = Ink{0, 0, true, clear};
    const Look erased = ErasedLook(ink);
    for (Row& row : shown_) row.fill(kUnknown);
    for (int r = 0; r < shownRows; ++r) std::fill(shown_[r].begin(), shown_[r].begin() + shownColumns, erased);
  } else {
    // Rows that moved: the longest run of rows that the terminal shows
    // `lines` rows lower (or higher), where they are not shown already.
    auto sameRow = [&](const Row& a, const Row& b) {
      return std::memcmp(a.data(), b.data(), sizeof(Look) * shownColumns) == 0;
    };
    int bestGain = 0, bestFirst = 0, bestLast = 0, bestLines = 0;
    for (int lines = 1 - shownRows; lines < shownRows; ++lines) {
      if (lines == 0) continue;
      int gain = 0, runStart = -1;
      for (int r = std::max(0, -lines); r <= std::min(shownRows, shownRows - lines); ++r) {
        const bool moved = r < shownRows && r + lines >= 0 && r + lines < shownRows && sameRow(target[r], shown_[r + lines]);
        if (moved) {
          if (runStart < 0) runStart = r, gain = 0;
          gain += !sameRow(target[r], shown_[r]);
          continue;
        }
        if (runStart >= 0 && gain > bestGain) {
          bestGain = gain;
          bestLines = lines;
          // The region holds the moved rows and the rows they open.
          bestFirst = lines > 0 ? runStart : runStart + lines;
          bestLast = lines > 0 ? r - 1 + lines : r - 1;
        }
        runStart = -1;
      }
    }
    if (bestGain >= 2) {
      std::string plain;
      Ink plainInk = ink;
      std::array<Row, kMaxRows> plainShown = shown_;
      for (int r = 0; r < shownRows; ++r) DrawRow(plain, plainInk, r, plainShown[r], target[r], cellsOf(r));

      std::string scrolled;
      Ink scrollInk = ink;
      std::array<Row, kMaxRows> scrollShown = shown_;
      // The rows it opens are erased in the colour of their first blank.
      const int opened = bestLines > 0 ? bestLast + 1 - bestLines : bestFirst;
      Pen pen;
      if (!beyond) {
        for (int r = opened; r < opened + std::abs(bestLines); ++r) {
          const uint8_t* cells = cellsOf(r);
          for (int c = 0; c < shownColumns; ++c) {
            const Pen& candidate = pens_[cells[2 * c + 1]];
            if ((target[r][c] & kBlankLook) && !candidate.reverse && !candidate.underline) {
              pen = candidate;
              r = shownRows;
              break;
            }
          }
        }
        if (pen == Pen{} && scrollInk.penKnown) pen = scrollInk.pen;
      }
      SetPen(scrolled, scrollInk, pen);
      ScrollRows(scrolled, scrollInk, bestFirst, bestLast, bestLines, ErasedLook(scrollInk), scrollShown);
      for (int r = 0; r < shownRows; ++r) DrawRow(scrolled, scrollInk, r, scrollShown[r], target[r], cellsOf(r));
      if (scrolled.size() < plain.size()) {
        out += scrolled;
        ink = scrollInk;
        shown_ = scrollShown;
      } else {
        out += plain;
        ink = plainInk;
        shown_ = plainShown;
      }
      drawn = true;
    }
  }
  if (!drawn) {
    for (int r = 0; r < shownRows; ++r) DrawRow(out, ink, r, shown_[r], target[r], cellsOf(r));
  }
  const int row = cursorRow - top;
  MoveTo(out, ink, row, cursorColumn - left, shown_[row], target[row], cellsOf(row));
  if (synchronized) out += "\x1b[?2026l";
  ink_ = ink;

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
