// Far procedure pointers resolved to registered callables.
#include "platform/procedures.h"

#include <cassert>

#include "platform/memory_map.h"

namespace vell::platform {

FarPtr Procedures::Register(Procedure procedure) {
  assert(table_.size() < 0xFFFF);
  table_.push_back(std::move(procedure));
  // The size is read after the push, so the first procedure gets F000:0001 and offset 0 stays
  // invalid; entries are never removed, so an address keeps its meaning.
  return FarPtr{static_cast<uint16_t>(table_.size()), kProcedureSegment};
}

bool Procedures::IsProcedure(FarPtr address) const {
  return address.segment == kProcedureSegment && address.offset >= 1 &&
         address.offset <= table_.size();
}

uint32_t Procedures::Call(FarPtr address, uint16_t first, uint16_t second) const {
  assert(IsProcedure(address));
  // Offsets count from 1: F000:0001 is table_[0].
  return table_[address.offset - 1](first, second);
}

}  // namespace vell::platform
