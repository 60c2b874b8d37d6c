// Small helpers of the movement and editing tests: repeated keys in a
// script, and the line that a text offset lies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vell::engine {

inline std::string Repeat(std::string_view keys, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += keys;
  return s;
}

// Lines counted from 0.
inline int LineNumber(const std::string& text, uint16_t offset) {
  int line = 0;
  for (uint16_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

}  // namespace vell::engine
