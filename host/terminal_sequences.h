// The bytes of the terminal renderer's sequences, shared by its files:
// numbers in decimal, CSI sequences, cursor positions, the G0 sets, and the
// renderer's tuning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal_pen.h"

namespace vell::platform::sequences {

// G0 designations: DEC special graphics, and ASCII.
constexpr std::string_view kLineDrawingSet = "\x1b(0";
constexpr std::string_view kAsciiSet = "\x1b(B";

// How far insert/delete character looks for a row's shifted tail.
constexpr int kMaxShift = 8;
// Frames of at most this many changed rows are drawn in every order.
constexpr int kFewRows = 3;
// A run of blanks at least this long goes by erase character.
constexpr int kEraseRun = 12;

constexpr uint32_t kBlankLook = 0x80000000;

inline void Append(std::string& out, int number) {
  char digits[12];
  int n = 0;
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do digits[n++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  if (number < 0) out += '-';
  while (n > 0) out += digits[--n];
}

// CSI n final, n left out where it is 1 (the default).
inline std::string Csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) Append(s, n);
  return s + final;
}

// CSI n final with n always given.
inline std::string CsiN(int n, char final) {
  std::string s = "\x1b[";
  Append(s, n);
  return s + final;
}

inline std::string Cup(int row, int column) {
  if (row == 0 && column == 0) return "\x1b[H";
  std::string s = "\x1b[";
  Append(s, row + 1);
  if (column != 0) {
    s += ';';
    Append(s, column + 1);
  }
  return s + 'H';
}

// What a blank shows of `pen`: the colour it shows (the foreground when
// reversed) and the underline.
inline uint16_t BlankKey(const Pen& pen) {
  // Colours are 0..15, -1 for the terminal's default.
  const int shown = pen.reverse ? (pen.foreground < 0 ? 0x40 : 0x20 | pen.foreground)
                                : (pen.background < 0 ? 0x80 : pen.background);
  return static_cast<uint16_t>(shown | (pen.underline ? 0x100 : 0));
}

}  // namespace vell::platform::sequences
