// Far procedure pointers (the engine's eventProc and errorProc): addresses in
// a reserved segment that resolve to registered host callables. Segment part
// zero means none.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/memory.h"

namespace vell::platform {

// Two 16-bit arguments in, a 32-bit result out (a far pointer for errorProc,
// nothing for eventProc).
using Procedure = std::function<uint32_t(uint16_t, uint16_t)>;

class Procedures {
 public:
  FarPtr Register(Procedure procedure);
  bool IsProcedure(FarPtr address) const;
  // Pre: IsProcedure(address).
  uint32_t Call(FarPtr address, uint16_t first, uint16_t second = 0) const;

 private:
  std::vector<Procedure> table_;
};

}  // namespace vell::platform
