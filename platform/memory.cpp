// The virtual PC's address space: one flat block of bytes, bounds-checked.
#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace vell::platform {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1)), &std::free) {
  if (!bytes_) throw std::bad_alloc();
}

namespace {
void CheckRange(uint32_t linear, uint32_t length) {
  // Comparing against what is left after the start, instead of summing, cannot wrap: at 10FFEFh
  // one byte remains, so a length of 2 aborts. A length of 0 passes even at kSize itself.
  if (linear > Memory::kSize || length > Memory::kSize - linear) {
    std::fprintf(stderr, "memory access out of range: %05X + %u\n", linear, length);
    std::abort();
  }
}
}  // namespace

uint8_t* Memory::At(uint32_t linear, uint32_t length) {
  CheckRange(linear, length);
  return bytes_.get() + linear;
}

const uint8_t* Memory::At(uint32_t linear, uint32_t length) const {
  CheckRange(linear, length);
  return bytes_.get() + linear;
}

uint16_t Memory::Word(uint32_t linear) const {
  const uint8_t* p = At(linear, 2);
  // Built from single bytes, so an odd address works and the host's byte order does not matter:
  // 34h, 12h gives 1234h.
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Memory::SetWord(uint32_t linear, uint16_t value) {
  uint8_t* p = At(linear, 2);
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace vell::platform
