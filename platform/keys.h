// BIOS key words as keyboard service 00h delivers them: scan code in the high
// byte, character in the low byte (00h for an extended key).
#pragma once

#include <cstdint>

namespace vell::platform::keys {

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}
constexpr uint16_t Extended(uint8_t scan) { return Word(scan, 0x00); }
constexpr uint8_t Scan(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint8_t Char(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// Scan codes of the extended keys the editor uses.
namespace scan {
constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kF8 = 0x42;
constexpr uint8_t kF9 = 0x43;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kF11 = 0x85;
constexpr uint8_t kF12 = 0x86;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kIns = 0x52;
constexpr uint8_t kDel = 0x53;
constexpr uint8_t kCtrlLeft = 0x73;
constexpr uint8_t kCtrlRight = 0x74;
constexpr uint8_t kCtrlEnd = 0x75;
constexpr uint8_t kCtrlPgDn = 0x76;
constexpr uint8_t kCtrlHome = 0x77;
constexpr uint8_t kCtrlPgUp = 0x84;
constexpr uint8_t kCtrlUp = 0x8D;
constexpr uint8_t kCtrlDown = 0x91;
constexpr uint8_t kCtrlIns = 0x92;
constexpr uint8_t kCtrlDel = 0x93;
constexpr uint8_t kShiftTab = 0x0F;
// F1 with Shift, Ctrl and Alt; F2..F10 follow each.
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kAltF1 = 0x68;
// Alt with '1'..'9' and '0', then with '-' and '='.
constexpr uint8_t kAltDigit1 = 0x78;
constexpr uint8_t kAltMinus = 0x82;
constexpr uint8_t kAltEquals = 0x83;
}  // namespace scan

constexpr uint16_t kEnter = Word(0x1C, 0x0D);
constexpr uint16_t kEsc = Word(0x01, 0x1B);
constexpr uint16_t kBackspace = Word(0x0E, 0x08);
constexpr uint16_t kTab = Word(0x0F, 0x09);
constexpr uint16_t kSpace = Word(0x39, 0x20);
constexpr uint16_t kCtrlBreak = 0x0000;
// Not a key: a paste's text waits (Host::TakePaste). No key has scan code F0h.
constexpr uint8_t kPasteScan = 0xF0;
constexpr uint16_t kPasteMark = Word(kPasteScan, 0x00);
constexpr uint16_t kCtrlBackspace = Word(0x0E, 0x7F);

// Scan code of the key that carries letter 'A' + i (the same for the plain,
// Ctrl and Alt forms of the letter).
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,  // A B C D E F G H I
    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,  // J K L M N O P Q R
    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,        // S T U V W X Y Z
};
static_assert(sizeof(kLetterScan) == 26);

// Scan codes of the digit row, '0'..'9'.
constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                    0x06, 0x07, 0x08, 0x09, 0x0A};

// The scan code of a letter's key ('A'..'Z'): an Alt-letter arrives as 00h
// and this code.
constexpr uint8_t LetterScan(char letter) { return kLetterScan[letter - 'A']; }
// The character of a Ctrl key ('A'..'Z', '@', '['..'_'): ^S is 13h.
constexpr uint8_t ControlCode(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

constexpr uint16_t Ctrl(char letter) {  // 'A'..'Z' (or '@', '[' .. '_')
  uint8_t scan = (letter >= 'A' && letter <= 'Z') ? LetterScan(letter) : 0;
  return Word(scan, ControlCode(letter));
}
constexpr uint16_t Alt(char letter) {  // 'A'..'Z'
  return Extended(LetterScan(letter));
}
constexpr uint16_t Function(int n) {  // F1..F12
  return n <= 10 ? Extended(static_cast<uint8_t>(scan::kF1 + n - 1))
                 : Extended(static_cast<uint8_t>(scan::kF11 + n - 11));
}
// A printable character as typed (the scan code of its key where it matters).
uint16_t Typed(uint8_t character);

}  // namespace vell::platform::keys
