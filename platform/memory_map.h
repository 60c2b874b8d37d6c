// Where things live in the virtual PC's memory. Every fixed address is named
// here once.
#pragma once

#include <cstdint>

namespace vell::platform {

// BIOS data area, segment 0040h.
namespace bda {
constexpr uint16_t kSegment = 0x0040;
constexpr uint16_t kShiftState = 0x0017;   // word: shift flags, then extended flags
constexpr uint16_t kVideoMode = 0x0049;    // byte: current video mode
constexpr uint16_t kColumns = 0x004A;      // word: columns per row
constexpr uint16_t kPageSize = 0x004C;     // word: bytes per video page
constexpr uint16_t kCursorPos = 0x0050;    // 8 words: column, row per page
constexpr uint16_t kActivePage = 0x0062;   // byte
constexpr uint16_t kCrtcPort = 0x0063;     // word: 3D4h colour, 3B4h mono
constexpr uint16_t kRowsMinusOne = 0x0084; // byte
}  // namespace bda

// Bits of the shift-state byte at 0040h:0017h.
namespace shift {
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
constexpr uint8_t kLocks = kScrollLock | kNumLock | kCapsLock;
}  // namespace shift

constexpr uint16_t kColourVideoSegment = 0xB800;
constexpr uint16_t kMonoVideoSegment = 0xB000;
constexpr uint16_t kDisplayStatusPort = 0x3DA;

// The program's static tables (exit tables and the like) are placed here.
constexpr uint16_t kStaticSegment = 0x0060;
constexpr uint32_t kStaticSize = 0x10000 - 0x0600;

// Conventional memory handed out by the heap: 1000h:0000 up to A000h:0000.
constexpr uint16_t kHeapSegment = 0x1000;
constexpr uint16_t kHeapEndSegment = 0xA000;

// Far procedure pointers: segment F000h, offset = registration number (from 1).
constexpr uint16_t kProcedureSegment = 0xF000;

}  // namespace vell::platform
