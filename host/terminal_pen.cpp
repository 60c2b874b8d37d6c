// The terminal's pen; see terminal_pen.h.
#include "host/terminal_pen.h"

#include <iterator>
#include <string>

namespace vell::platform {
namespace {

void Append(std::string& out, int number) { out += std::to_string(number); }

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

}  // namespace

std::string AbsoluteSgr(const Pen& pen) {
  std::string sgr = "\x1b[0";
  PenParts(sgr, pen);
  return sgr + "m";
}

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

}  // namespace vell::platform
