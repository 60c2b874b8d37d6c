/*
 * Works out from the bytes of a text alone how a window row and a stored line must look. The
 * functions share no state, but DisplayWidth and DrawLine follow the same tab rule and must change
 * together. SplitLines gives one line more than there are line feeds, so even an empty text has
 * one line.
 */
#include "support/window_model.h"

#include <cstdint>

namespace vell::test {

unsigned DisplayWidth(const std::string& line) {
  unsigned column = 0;
  for (char c : line) {
    if (c == '\r') break;
    column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
  }
  return column;
}

std::string StoredLine(const std::string& line) {
  const size_t cr = line.find('\r');
  std::string visible = line.substr(0, cr);
  const size_t last = visible.find_last_not_of(' ');
  visible.resize(last == std::string::npos ? 0 : last + 1);
  return cr == std::string::npos ? visible : visible + line.substr(cr);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

ShownRow DrawLine(const std::string& text, size_t p, unsigned left, unsigned cells,
                  std::optional<std::pair<size_t, size_t>> block) {
  ShownRow row;
  auto role = [&](size_t q) { return block && block->first <= q && q < block->second ? 'B' : 'N'; };
  auto put = [&](char c, char r) {
    row.chars += c;
    row.roles += r;
  };
  if (p > text.size()) {  // past the text end
    while (row.chars.size() < cells) put(' ', 'N');
    return row;
  }
  char fill = role(p);
  unsigned column = 0;
  size_t q = p;
  for (; q < text.size(); ++q) {
    const auto b = static_cast<uint8_t>(text[q]);
    if (b == '\r' || b == '\n') break;
    if (row.chars.size() >= cells - 1) break;
    if (b == '\t') {
      // Columns left of the scroll position are counted but not drawn: with left 4, a tab at
      // column 0 puts four blanks.
      for (const unsigned stop = (column / 8 + 1) * 8; column < stop && row.chars.size() < cells - 1; ++column) {
        if (column >= left) put(' ', role(q));
      }
    } else {
      if (column >= left) {
        if (b == 0xFF) {
          put('\x01', role(q));
        } else if (b < 0x20) {
          put(static_cast<char>(b + 0x40), 'L');
        } else {
          put(static_cast<char>(b), role(q));
        }
      }
      ++column;
    }
    fill = role(q);
  }
  // At a line end the rest of the row takes the role of the line end itself, so a block reaching
  // over it colours the row to its edge. A row cut at the right keeps the role of the last byte
  // passed.
  if (q == text.size() || text[q] == '\r' || text[q] == '\n') fill = role(q);
  while (row.chars.size() < cells) put(' ', fill);
  return row;
}

}  // namespace vell::test
