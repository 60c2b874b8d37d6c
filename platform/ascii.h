// ASCII letter case for the whole program: the text, file names, answers
// and key names are all 8-bit bytes whose letters are only A-Z and a-z, so
// no locale takes part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vell::platform::ascii {

constexpr uint8_t UpperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }
constexpr uint8_t LowerCase(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + ('a' - 'A')) : c; }
constexpr char UpperCase(char c) { return static_cast<char>(UpperCase(static_cast<uint8_t>(c))); }
constexpr char LowerCase(char c) { return static_cast<char>(LowerCase(static_cast<uint8_t>(c))); }

inline std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

}  // namespace vell::platform::ascii
