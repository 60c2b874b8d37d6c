/*
 * Plays a byte stream into a grid of cells, so that tests can compare what a screen would hold.
 * Play takes the bytes in order, writes characters at the cursor with the current pen, and hands
 * each CSI sequence to Csi, which moves the cursor, erases, shifts cells or changes the pen
 * through ApplySgr. Glyphs and pens are parallel arrays in row order, the cell at row * columns +
 * column, and must change together. Anything unexpected is a test failure, and a fatal one stops
 * the play.
 */
#include "support/model_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vell::test {

// Parameters apply from left to right, so a 0 wipes what came before it: 1, 0, 31 leaves only
// foreground 1. Bright colours follow the plain ones, so 94 gives 12. An unknown number fails the
// test but the rest still apply.
ModelPen ApplySgr(ModelPen pen, const std::vector<int>& parameters) {
  for (int p : parameters) {
    if (p == 0) pen = ModelPen{};
    else if (p == 1) pen.bold = true;
    else if (p == 22) pen.bold = false;
    else if (p == 4) pen.underline = true;
    else if (p == 24) pen.underline = false;
    else if (p == 5) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p == 7) pen.reverse = true;
    else if (p == 27) pen.reverse = false;
    else if (p >= 30 && p <= 37) pen.foreground = p - 30;
    else if (p >= 90 && p <= 97) pen.foreground = p - 90 + 8;
    else if (p == 39) pen.foreground = -1;
    else if (p >= 40 && p <= 47) pen.background = p - 40;
    else if (p >= 100 && p <= 107) pen.background = p - 100 + 8;
    else if (p == 49) pen.background = -1;
    else ADD_FAILURE() << "unexpected SGR parameter " << p;
  }
  return pen;
}

// The list has at least one entry, which lets Csi read p[0] unchecked. An empty part counts as 0,
// so "5;" gives 5, 0. A part that does not begin with a number makes stoi throw.
std::vector<int> Parameters(const std::string& params) {
  std::vector<int> list;
  size_t at = 0;
  for (;;) {
    const size_t semicolon = params.find(';', at);
    const std::string one = params.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
    list.push_back(one.empty() ? 0 : std::stoi(one));
    if (semicolon == std::string::npos) return list;
    at = semicolon + 1;
  }
}

void ModelTerminal::Erase(int r, int c) {
  const bool known = !pen.reverse && !pen.underline;
  glyphs[r * columns + c] = known ? U' ' : kUndefined;
  // Only the background can carry over from the current pen; its foreground and styles do not
  // reach an erased cell.
  pens[r * columns + c] = ModelPen{};
  pens[r * columns + c].background = bce ? pen.background : -1;
}

void ModelTerminal::EraseRow(int r) {
  for (int c = 0; c < columns; ++c) Erase(r, c);
}

void ModelTerminal::CopyRow(int to, int from) {
  std::copy_n(glyphs.begin() + from * columns, columns, glyphs.begin() + to * columns);
  std::copy_n(pens.begin() + from * columns, columns, pens.begin() + to * columns);
}

// Each direction reads a row before overwriting it. With first 2, marginBottom 5 and n 1, rows 2
// to 4 take rows 3 to 5 and row 5 is erased; with n -1 the loop runs upwards from 5 and row 2 is
// erased. A shift as large as the region erases all of it.
void ModelTerminal::ShiftLines(int first, int n) {
  if (n > 0) {
    for (int r = first; r <= marginBottom; ++r) {
      if (r + n <= marginBottom) CopyRow(r, r + n);
      else EraseRow(r);
    }
  } else {
    for (int r = marginBottom; r >= first; --r) {
      if (r + n >= first) CopyRow(r, r + n);
      else EraseRow(r);
    }
  }
}

void ModelTerminal::Play(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x1B && i + 2 < bytes.size() && bytes[i + 1] == '(') {
      ASSERT_TRUE(bytes[i + 2] == '0' || bytes[i + 2] == 'B') << "G0 designation " << bytes[i + 2];
      lineDrawing = bytes[i + 2] == '0';
      i += 3;
    } else if (b == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      if (bytes[i + 1] == '7' || bytes[i + 1] == '8') {  // DECSC, DECRC
        // A restore without an earlier save uses the defaults of `saved`: the top left corner, a
        // default pen and the ASCII set.
        if (bytes[i + 1] == '7') saved = {row, column, pen, lineDrawing};
        else row = saved.row, column = saved.column, pen = saved.pen, lineDrawing = saved.lineDrawing;
        used.insert(bytes[i + 1]);
        i += 2;
        continue;
      }
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences, DECSC, DECRC and G0 designations are sent";
      // The final byte is the first in 0x40 to 0x7E. For ESC[1;5H at i = 0, end is 5, Csi gets all
      // six bytes and the play goes on at 6.
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      ASSERT_LT(end, bytes.size());
      Csi(bytes.substr(i, end - i + 1));
      // A fatal assertion in Csi returns only from Csi, so it has to be checked for here to stop
      // the play.
      if (testing::Test::HasFatalFailure()) return;
      i = end + 1;
    } else if (b == '\r') {
      column = 0;
      ++i;
    } else if (b == '\b') {
      column = std::max(0, column - 1);
      ++i;
    } else if (b == '\n') {
      ASSERT_NE(row, marginBottom) << "a line feed on the bottom margin would scroll";
      ASSERT_LT(row + 1, rows);
      ++row;
      ++i;
    } else {
      ASSERT_GE(b, 0x20) << "a raw control byte reached the terminal";
      ASSERT_NE(b, 0x7F) << "a raw DEL reached the terminal";
      char32_t c = b;
      // The lead byte tells how many bytes follow, and the mask keeps its payload bits. C3 A9 has
      // one: C3 & 1F is 3, and 3 << 6 | 29 is E9.
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (extra) c = b & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
      ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "a C1 control reached the terminal";
      ASSERT_LT(row, rows);
      // The line-drawing set replaces only 0x5F to 0x7E. kLineDrawing lies just past the last
      // Unicode code point, so 'q' kept as 0x110071 cannot be mistaken for a real character.
      glyphs[row * columns + column] = lineDrawing && c >= 0x5F && c <= 0x7E ? kLineDrawing + c : c;
      pens[row * columns + column] = pen;
      // In the last column the cursor stays put, so further text overwrites that cell.
      if (column < columns - 1) ++column;
      i += 1 + extra;
    }
  }
}

void ModelTerminal::Csi(const std::string& sequence) {
  const char final = sequence.back();
  // Drops the ESC, the bracket and the final byte: ESC[1;5H leaves "1;5".
  const std::string params = sequence.substr(2, sequence.size() - 3);
  // Private modes return before `used` is updated, so they are not recorded there.
  if (!params.empty() && params[0] == '?') {
    ASSERT_TRUE(final == 'h' || final == 'l') << sequence.substr(1);
    return;
  }
  used.insert(final);
  const std::vector<int> p = Parameters(params);
  // For counts and positions a missing parameter or 0 means 1. J and K look at `a` itself, where 0
  // has a meaning of its own.
  const int a = p[0], n = std::max(1, a);
  switch (final) {
    case 'H':
      // Positions are sent from 1 and kept from 0: "5;10" goes to row 4, column 9, and no
      // parameters to the corner.
      row = std::max(1, a) - 1;
      column = p.size() > 1 ? std::max(1, p[1]) - 1 : 0;
      ASSERT_TRUE(row < rows && column < columns) << sequence.substr(1);
      break;
    // Relative moves stop at the screen's edges, while a position outside the screen fails the
    // test.
    case 'A': row = std::max(0, row - n); break;
    case 'B': row = std::min(rows - 1, row + n); break;
    case 'C': column = std::min(columns - 1, column + n); break;
    case 'D': column = std::max(0, column - n); break;
    case 'G':
      column = n - 1;
      ASSERT_LT(column, columns) << sequence.substr(1);
      break;
    case 'd':
      row = n - 1;
      ASSERT_LT(row, rows) << sequence.substr(1);
      break;
    case 'J':
      ASSERT_EQ(a, 2);
      for (int r = 0; r < rows; ++r) EraseRow(r);
      break;
    case 'K':
      ASSERT_EQ(a, 0) << "only erase to the line's end";
      for (int c = column; c < columns; ++c) Erase(row, c);
      break;
    case 'X':
      for (int c = column; c < std::min(columns, column + n); ++c) Erase(row, c);
      break;
    case '@':
      // Runs from the right so that each cell is read before it is overwritten. At column 10 with
      // n 2, column 12 takes column 10, and columns 10 and 11 are erased.
      for (int c = columns - 1; c >= column; --c) {
        if (c - n >= column) {
          glyphs[row * columns + c] = glyphs[row * columns + c - n];
          pens[row * columns + c] = pens[row * columns + c - n];
        } else {
          Erase(row, c);
        }
      }
      break;
    case 'P':
      // Runs from the left for the same reason; of 80 columns with n 2, column 77 takes column 79,
      // and 78 and 79 are erased.
      for (int c = column; c < columns; ++c) {
        if (c + n < columns) {
          glyphs[row * columns + c] = glyphs[row * columns + c + n];
          pens[row * columns + c] = pens[row * columns + c + n];
        } else {
          Erase(row, c);
        }
      }
      break;
    case 'L':
    case 'M':
      ASSERT_TRUE(row >= marginTop && row <= marginBottom) << "line insert or delete outside the margins";
      ShiftLines(row, final == 'M' ? n : -n);
      column = 0;
      break;
    case 'r':
      marginTop = std::max(1, a) - 1;
      // A missing or zero bottom means the last row, so a bare sequence gives back the whole
      // screen.
      marginBottom = p.size() > 1 && p[1] > 0 ? p[1] - 1 : rows - 1;
      ASSERT_LT(marginTop, marginBottom) << sequence.substr(1);
      ASSERT_LT(marginBottom, rows) << sequence.substr(1);
      row = column = 0;
      break;
    case 'm':
      pen = ApplySgr(pen, p);
      break;
    default:
      FAIL() << "unexpected sequence " << sequence.substr(1);
  }
}

}  // namespace vell::test
