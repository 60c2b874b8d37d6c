// The heap: exact boundaries and paragraph alignment.
#include <gtest/gtest.h>

#include "platform/heap.h"
#include "platform/memory_map.h"

namespace vell::platform {
namespace {

// Checks the allocator by its results alone: each case builds a fresh Heap, takes blocks with
// Obtain and reads what is left from LargestFreeBlock. SetFreeBytes shrinks the free space to a
// chosen size, so that a limit can be met to the byte.
TEST(HeapTest, StartsWithAllOfConventionalMemoryFree) {
  Heap heap;
  EXPECT_EQ(heap.LargestFreeBlock(), Linear(kHeapEndSegment, 0) - Linear(kHeapSegment, 0));
  EXPECT_EQ(heap.Obtain(1), (FarPtr{0, kHeapSegment}));
}

TEST(HeapTest, BlockOfExactlyTheFreeBytesFitsOneMoreDoesNot) {
  // Three of the four sizes are not whole paragraphs: 65504 + 15 is 4094 paragraphs and 15 bytes,
  // 100 is six and 4 bytes.
  for (uint32_t free : {65504u + 15, 100u, 16u, 1u}) {
    SCOPED_TRACE(free);
    Heap heap;
    heap.Obtain(37);
    heap.SetFreeBytes(free);
    EXPECT_EQ(heap.LargestFreeBlock(), free);
    EXPECT_FALSE(heap.Obtain(free + 1).has_value());
    EXPECT_EQ(heap.LargestFreeBlock(), free) << "a failed request takes nothing";
    // In whole paragraphs 100 bytes would take 112, more than is free, yet the request succeeds
    // and the rest must read 0, not a count wrapped below zero.
    EXPECT_TRUE(heap.Obtain(free).has_value());
    EXPECT_EQ(heap.LargestFreeBlock(), 0u);
    EXPECT_FALSE(heap.Obtain(1).has_value());
  }
}

TEST(HeapTest, BlocksStartOnParagraphsAndUseWholeParagraphs) {
  Heap heap;
  heap.SetFreeBytes(1000);
  const FarPtr a = *heap.Obtain(72);
  const FarPtr b = *heap.Obtain(1);
  const FarPtr c = *heap.Obtain(16);
  const FarPtr d = *heap.Obtain(8);
  EXPECT_EQ(a.offset | b.offset | c.offset | d.offset, 0);
  EXPECT_EQ(b.segment - a.segment, 5) << "72 bytes take 5 paragraphs";
  EXPECT_EQ(c.segment - b.segment, 1);
  EXPECT_EQ(d.segment - c.segment, 1);
  // 72 rounds up to 80, and 1, 16 and 8 take 16 each, which leaves 872.
  EXPECT_EQ(heap.LargestFreeBlock(), 1000u - 80 - 16 - 16 - 16);
}

}  // namespace
}  // namespace vell::platform
