// The real-mode address space of the virtual PC: 1 MiB plus the 64 KiB above
// it that segment:offset arithmetic can reach, with far pointers and byte and
// word access (little-endian).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vell::platform {

#pragma pack(push, 1)
// A far pointer as it is stored in memory: offset first, then segment.
struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;

  constexpr bool IsNull() const { return offset == 0 && segment == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};
#pragma pack(pop)
static_assert(sizeof(FarPtr) == 4);

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return uint32_t{segment} * 16u + offset;
}
constexpr uint32_t Linear(FarPtr p) { return Linear(p.segment, p.offset); }

class Memory {
 public:
  // 0000:0000 up to FFFF:FFFF.
  static constexpr uint32_t kSize = 0x10FFF0;

  Memory();

  // Pointer to `length` bytes at a linear address. Pre: they lie in memory.
  uint8_t* At(uint32_t linear, uint32_t length = 1);
  const uint8_t* At(uint32_t linear, uint32_t length = 1) const;
  uint8_t* At(FarPtr p, uint32_t length = 1) { return At(Linear(p), length); }
  const uint8_t* At(FarPtr p, uint32_t length = 1) const { return At(Linear(p), length); }

  uint8_t Byte(uint32_t linear) const { return *At(linear); }
  void SetByte(uint32_t linear, uint8_t value) { *At(linear) = value; }
  uint16_t Word(uint32_t linear) const;
  void SetWord(uint32_t linear, uint16_t value);

 private:
  // Zeroed by the allocator, so that pages nothing has touched cost no memory.
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes_;
};

}  // namespace vell::platform
