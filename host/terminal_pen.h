// The terminal's pen: what SGR sets, how a PC attribute is drawn in each
// style (colour, without colour, mode 7), and the shortest SGR from one pen
// to another.
#pragma once

#include <cstdint>
#include <string>

namespace vell::platform {

// How the renderer draws attributes.
struct AttributeStyle {
  bool colour = true;       // false under NO_COLOR: bold and reverse only
  bool monochrome = false;  // mode 7: intensity, underline, reverse
  bool blink = true;        // attribute bit 7 blinks (else: bright background)

  bool operator==(const AttributeStyle&) const = default;
};

// What SGR sets: the terminal's pen. Colours are ANSI numbers, 8 to 15 the
// bright ones; -1 is the terminal's default colour.
struct Pen {
  int8_t foreground = -1;
  int8_t background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;

  bool operator==(const Pen&) const = default;
};

// The pen that draws `attribute` in `style`.
Pen AttributePen(uint8_t attribute, const AttributeStyle& style);
// The SGR sequence that sets `pen` whatever the pen before: a reset and
// its parts.
std::string AbsoluteSgr(const Pen& pen);
// The SGR sequence that sets the terminal's pen for `attribute`; it begins
// with a reset, so it does not depend on the pen before it.
std::string AttributeSgr(uint8_t attribute, const AttributeStyle& style);
// The shortest SGR sequence that changes the pen `from` into `to`: the parts
// that differ, or a reset and the parts of `to`. Empty when they are equal.
std::string SgrChange(const Pen& from, const Pen& to);
// Cells of this attribute show nothing (MDA's non-display attributes, and
// foreground equal to background when drawn without colour).
bool AttributeHidesText(uint8_t attribute, const AttributeStyle& style);

}  // namespace vell::platform
