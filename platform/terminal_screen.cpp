// The terminal's screen renderer; see terminal_screen.h.
#include "platform/terminal_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal_cp437.h"

namespace vell::platform {
namespace {

// CGA numbers its colours blue 1, green 2, red 4; ANSI red 1, green 2, blue 4.
constexpr int Ansi(int cga) { return (cga & 1) << 2 | (cga & 2) | (cga & 4) >> 2; }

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

void Append(std::string& out, int number) { out += std::to_string(number); }

// G0 designations: DEC special graphics, and ASCII.
constexpr std::string_view kLineDrawingSet = "\x1b(0";
constexpr std::string_view kAsciiSet = "\x1b(B";

}  // namespace

bool AttributeHidesText(uint8_t attribute, const AttributeStyle& style) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  if (style.monochrome) return (attribute & 0x07) == 0 && background == 0;
  if (style.colour) return false;
  return foreground == (style.blink ? background : (attribute >> 4) & 0x0F);
}

std::string AttributeSgr(uint8_t attribute, const AttributeStyle& style) {
  const int foreground = attribute & 0x0F;
  const bool bit7 = (attribute & 0x80) != 0;
  const int background = style.blink ? (attribute >> 4) & 0x07 : (attribute >> 4) & 0x0F;
  std::string sgr = "\x1b[0";
  if (style.monochrome) {
    if (!AttributeHidesText(attribute, style)) {
      if (attribute & 0x08) sgr += ";1";
      if ((attribute & 0x07) == 1 && (attribute & 0x70) == 0) sgr += ";4";
      if ((attribute & 0x07) == 0 && (attribute & 0x70) == 0x70) sgr += ";7";
      if (bit7 && style.blink) sgr += ";5";
    }
  } else if (style.colour) {
    sgr += ';';
    Append(sgr, foreground < 8 ? 30 + Ansi(foreground) : 90 + Ansi(foreground - 8));
    sgr += ';';
    Append(sgr, background < 8 ? 40 + Ansi(background) : 100 + Ansi(background - 8));
    if (bit7 && style.blink) sgr += ";5";
  } else if (!AttributeHidesText(attribute, style)) {
    if (foreground & 0x08) sgr += ";1";
    if (kLuma[background] > kLuma[foreground]) sgr += ";7";
  }
  return sgr + "m";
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
    sgr_[a] = AttributeSgr(static_cast<uint8_t>(a), style);
    hides_[a] = AttributeHidesText(static_cast<uint8_t>(a), style);
    penClassOf_[a] = static_cast<uint8_t>(a);
    for (int b = 0; b < a; ++b) {
      if (sgr_[b] == sgr_[a]) {
        penClassOf_[a] = static_cast<uint8_t>(b);
        break;
      }
    }
  }
  valid_ = false;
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

  std::string out;
  if (synchronized) out += "\x1b[?2026h";
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    penClass_ = -1;
    atRow_ = 0;
    atColumn_ = 0;
    // An earlier program may have left the line-drawing set in force.
    if (!unicode) out += kAsciiSet;
    lineDrawing_ = false;
  }
  for (int r = top; r < top + shownRows; ++r) {
    for (int c = left; c < left + shownColumns; ++c) {
      const size_t at = (size_t{static_cast<size_t>(r)} * columns + c) * 2;
      const uint8_t character = view.cells[at];
      const uint8_t attribute = view.cells[at + 1];
      if (!full && cells_[at] == character && cells_[at + 1] == attribute) continue;
      MoveTo(out, r - top, c - left, view, top, left);
      Cell(out, character, attribute);
    }
  }
  MoveTo(out, cursorRow - top, cursorColumn - left, view, top, left);
  if (lineDrawing_) {
    out += kAsciiSet;
    lineDrawing_ = false;
  }
  if (synchronized) out += "\x1b[?2026l";

  std::memcpy(cells_.data(), view.cells, size_t{static_cast<size_t>(rows * columns)} * 2);
  columns_ = view.columns;
  rows_ = view.rows;
  cursorRow_ = view.cursorRow;
  cursorColumn_ = view.cursorColumn;
  top_ = top;
  left_ = left;
  visibleRows_ = shownRows;
  visibleColumns_ = shownColumns;
  valid_ = true;
  return out;
}

void TerminalScreen::Cell(std::string& out, uint8_t character, uint8_t attribute) {
  if (penClassOf_[attribute] != penClass_) {
    out += sgr_[attribute];
    penClass_ = penClassOf_[attribute];
  }
  AppendGlyph(out, character, attribute, lineDrawing_);
  // With autowrap off the cursor stays in the terminal's last column.
  if (++atColumn_ >= terminalColumns_) atColumn_ = -1;
}

void TerminalScreen::AppendGlyph(std::string& out, uint8_t character, uint8_t attribute,
                                 bool& lineDrawing) const {
  if (hides_[attribute]) character = ' ';
  if (unicode) {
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

// Moves the terminal's cursor to (row, column) of the shown part by the
// shortest of: nothing, CR, CR LF, rewriting the few unchanged cells between,
// a cursor-forward, a full cursor position.
void TerminalScreen::MoveTo(std::string& out, int row, int column, const ScreenView& view, int top,
                            int left) {
  if (row == atRow_ && column == atColumn_) return;
  std::string best = "\x1b[H";
  if (row != 0 || column != 0) {
    best = "\x1b[";
    Append(best, row + 1);
    best += ';';
    Append(best, column + 1);
    best += 'H';
  }
  if (row == atRow_ && column == 0) {
    best = "\r";
  } else if (row == atRow_ + 1 && column == 0 && atRow_ >= 0) {
    best = "\r\n";
  } else if (row == atRow_ && atColumn_ >= 0 && column > atColumn_) {
    std::string forward = "\x1b[";
    Append(forward, column - atColumn_);
    forward += 'C';
    if (forward.size() < best.size()) best = forward;
    // The cells in between are unchanged; writing them again costs their
    // glyphs when they need no pen change.
    std::string rewrite;
    bool samePen = true;
    bool lineDrawing = lineDrawing_;
    for (int c = atColumn_; c < column && samePen && rewrite.size() < best.size(); ++c) {
      const size_t at = (size_t{static_cast<size_t>(row + top)} * view.columns + (c + left)) * 2;
      const uint8_t attribute = view.cells[at + 1];
      samePen = penClassOf_[attribute] == penClass_;
      AppendGlyph(rewrite, view.cells[at], attribute, lineDrawing);
    }
    if (samePen && rewrite.size() < best.size()) {
      best = rewrite;
      lineDrawing_ = lineDrawing;
    }
  }
  out += best;
  atRow_ = row;
  atColumn_ = column;
}

}  // namespace vell::platform
