// The heap: a bump allocator over conventional memory, in whole paragraphs.
#include "platform/heap.h"

#include <cassert>

#include "platform/memory_map.h"

namespace vell::platform {

namespace {
constexpr uint32_t kParagraph = 16;
}

Heap::Heap() : next_(Linear(kHeapSegment, 0)), end_(Linear(kHeapEndSegment, 0)) {}

uint32_t Heap::LargestFreeBlock() const { return next_ < end_ ? end_ - next_ : 0; }

std::optional<FarPtr> Heap::Obtain(uint32_t bytes) {
  uint32_t free = LargestFreeBlock();
  if (bytes > free) return std::nullopt;
  FarPtr block{0, static_cast<uint16_t>(next_ / kParagraph)};
  // Whole paragraphs keep the next block aligned. The rounding may pass an
  // unaligned end of the heap, which then has nothing left.
  next_ += (bytes + kParagraph - 1) / kParagraph * kParagraph;
  return block;
}

void Heap::SetFreeBytes(uint32_t bytes) {
  assert(next_ + bytes <= Linear(kHeapEndSegment, 0));
  end_ = next_ + bytes;
}

}  // namespace vell::platform
