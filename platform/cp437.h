// Code page 437, the PC's character set, as Unicode: the glyph that the text
// screen shows for each of the 256 character codes (the control codes 00h to
// 1Fh and 7Fh are glyphs there too), and the way back for typed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vell::platform::cp437 {

// The Unicode code point of the glyph of `code`; every one is printable.
char32_t Glyph(uint8_t code);
// The same glyph in UTF-8 (1 to 3 bytes).
std::string_view Utf8(uint8_t code);
// The code of a character typed or pasted as Unicode: ASCII stands for
// itself, anything else for the code 80h..FFh that shows it; none otherwise.
std::optional<uint8_t> FromUnicode(char32_t codepoint);

// The glyph of `code` on a terminal whose character set is not Unicode: a
// character of the DEC special graphics set (the line-drawing set that a
// terminal selects with ESC ( 0) where that set has the glyph or a near one
// (the double lines are drawn single), else an ASCII stand-in.
struct NarrowGlyph {
  char character;    // 20h..7Eh
  bool lineDrawing;  // in the DEC special graphics set
};
NarrowGlyph Narrow(uint8_t code);
// The character of the DEC special graphics set that draws exactly the same
// glyph: the single-line box pieces; 0 for every other code.
char ExactLineDrawing(uint8_t code);

}  // namespace vell::platform::cp437
