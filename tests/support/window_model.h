// A small model of the edit window, independent of the engine: what the
// window shows of a text (characters and attribute roles per row), the
// width of a line on the screen, and a line as it is kept once stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// The widest line that the LineBuffer takes whole.
constexpr unsigned kWidestLine = 248;

// The display width of a line's visible part (up to its first CR), with
// tab stops every 8 columns.
unsigned DisplayWidth(const std::string& line);

// The bytes of a text line before its line end, without trailing spaces
// before its first CR: what the line becomes once stored.
std::string StoredLine(const std::string& line);

// The text's lines, split at each LF (a CR before it stays with its line).
std::vector<std::string> SplitLines(const std::string& text);

// What the window shows of the text: characters and attribute roles
// (N normal, L low, B block) per row.
struct ShownRow {
  std::string chars;
  std::string roles;
};

// The row of the line at text offset p, the window scrolled by `left`
// columns; `cells` includes the window's last column, which stays blank.
// `block`: the marked block's text offsets, when it is shown.
ShownRow DrawLine(const std::string& text, size_t p, unsigned left, unsigned cells,
                  std::optional<std::pair<size_t, size_t>> block);

}  // namespace vell::test
