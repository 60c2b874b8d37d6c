/*
 * Puts screen attributes and terminal output into words, so that a failed comparison can be read.
 * AttributeName names one attribute byte; Attrs applies it to runs of a row and SameAttribute to a
 * mismatch. TerminalText walks a byte stream and asks SgrNames for the names of colour and style
 * sequences, showing a sequence as it was sent when there are none.
 */
#include "support/printing.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vell::test {
namespace {

// The 16 colours of a text-mode attribute.
constexpr const char* kCgaColours[16] = {
    "black",     "blue",       "green",       "cyan",       "red",           "magenta",
    "brown",     "light grey", "dark grey",   "light blue", "light green",   "light cyan",
    "light red", "light magenta", "yellow",   "white"};

// The 8 colours of an SGR colour parameter (30-37, 40-47, 90-97, 100-107).
constexpr const char* kAnsiColours[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};

std::string Hex(unsigned value) {
  // Two digits and the NUL fit, as the value is masked to one byte.
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string SgrParameter(int p) {
  switch (p) {
    case 0: return "reset";
    case 1: return "bold";
    case 4: return "underline";
    case 5: return "blink";
    case 7: return "reverse";
    default: break;
  }
  if (p >= 30 && p <= 37) return kAnsiColours[p - 30];
  if (p >= 40 && p <= 47) return std::string("on ") + kAnsiColours[p - 40];
  if (p >= 90 && p <= 97) return std::string("bright ") + kAnsiColours[p - 90];
  if (p >= 100 && p <= 107) return std::string("on bright ") + kAnsiColours[p - 100];
  // Numbers without a name stay numbers, such as 22.
  return std::to_string(p);
}

// The names of an SGR sequence's parameters ("0;37;44"), or nothing when
// they are not plain numbers.
std::optional<std::string> SgrNames(std::string_view parameters) {
  // "0;37;44" becomes {reset, white, on blue}. Empty parameters give {}, which stays distinct from
  // {reset}.
  std::string names = "{";
  size_t at = 0;
  while (at < parameters.size()) {
    const size_t end = std::min(parameters.find(';', at), parameters.size());
    const std::string_view number = parameters.substr(at, end - at);
    // The limit of three digits also keeps stoi in range, and a leading zero is refused because
    // "01" would read the same as "1".
    if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string_view::npos ||
        (number.size() > 1 && number[0] == '0'))
      return std::nullopt;  // shown as it is, so that the names stand for one sequence only
    if (names.size() > 1) names += ", ";
    names += SgrParameter(std::stoi(std::string(number)));
    at = end + 1;
    // Without this, "1;" would end the loop here and read the same as "1".
    if (end + 1 == parameters.size()) return std::nullopt;  // a trailing ';'
  }
  return names + "}";
}

}  // namespace

std::string AttributeName(uint8_t attribute) {
  // The low four bits are the foreground, the next three the background and the top one blinking:
  // 1Fh is white on blue, and 9Fh the same but blinking.
  std::string name = Hex(attribute) + "h " + kCgaColours[attribute & 0x0F] + " on " +
                     kCgaColours[(attribute >> 4) & 0x07];
  if (attribute & 0x80) name += ", blinking";
  return name;
}

// Equal neighbours are joined into one run with 0-based, inclusive ends: 07, 07, 70 gives "0-1 07h
// light grey on black; 2 70h black on light grey".
std::string Attrs(const std::vector<uint8_t>& attributes) {
  std::string text;
  for (size_t from = 0; from < attributes.size();) {
    size_t to = from;
    while (to + 1 < attributes.size() && attributes[to + 1] == attributes[from]) ++to;
    if (!text.empty()) text += "; ";
    text += std::to_string(from) + (to > from ? "-" + std::to_string(to) : "") + " " + AttributeName(attributes[from]);
    from = to + 1;
  }
  return text;
}

std::string TerminalText(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;  // parameters
      const size_t parametersEnd = end;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) ++end;  // intermediates
      // A sequence cut off before its final byte is not taken as one; its ESC falls through to
      // <1B> and the rest is shown byte by byte.
      if (end < bytes.size() && bytes[end] >= 0x40 && bytes[end] <= 0x7E) {
        const std::string_view parameters = bytes.substr(i + 2, parametersEnd - i - 2);
        std::optional<std::string> names;
        // With intermediate bytes before it, an 'm' does not end a plain SGR sequence, so no names
        // are sought.
        if (bytes[end] == 'm' && parametersEnd == end) names = SgrNames(parameters);
        text += names ? *names : "<ESC" + std::string(bytes.substr(i + 1, end - i)) + ">";
        i = end + 1;
        continue;
      }
    }
    const auto b = static_cast<uint8_t>(bytes[i]);
    // '<' and '{' in the text are shown as <3C> and <7B>, so that those characters in the result
    // come only from this function's own marks. Bytes from 7F up are shown in hex too, UTF-8
    // included.
    if (b < 0x20 || b >= 0x7F || b == '<' || b == '{') {
      text += "<" + Hex(b) + ">";
    } else {
      text += static_cast<char>(b);
    }
    ++i;
  }
  return text;
}

::testing::AssertionResult SameAttribute(const char* actualText, const char* expectedText, uint8_t actual,
                                         uint8_t expected) {
  // The parameters, two expression texts and then the two values, follow the form that
  // EXPECT_PRED_FORMAT2 calls.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actualText << " is " << AttributeName(actual) << ", expected "
                                       << expectedText << ": " << AttributeName(expected);
}

}  // namespace vell::test
