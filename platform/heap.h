// The heap in conventional memory: blocks are obtained, never released. Each
// block starts on a 16-byte boundary (offset 0 of its own segment).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory.h"

namespace vell::platform {

class Heap {
 public:
  Heap();

  uint32_t LargestFreeBlock() const;             // bytes
  std::optional<FarPtr> Obtain(uint32_t bytes);  // none when it does not fit
  // Tests: from now on the heap holds exactly `bytes` free bytes.
  void SetFreeBytes(uint32_t bytes);

 private:
  uint32_t next_;  // linear address of the next block (16-byte aligned)
  uint32_t end_;   // linear address just past the heap
};

}  // namespace vell::platform
