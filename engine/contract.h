// Contracts that hold in every build. A call that breaks one would corrupt
// the text or reach memory outside the WorkArea, so the program ends
// instead: ContractViolation unwinds like the program's other fatal ends,
// the host restores the terminal, and main shows the message and ends with
// exit code 1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "engine/positions.h"

namespace vell::engine {

struct ContractViolation : std::logic_error {
  using std::logic_error::logic_error;
};

// A number or a position, as a broken contract's message shows it.
struct ContractValue {
  constexpr ContractValue(int64_t number) : value(number) {}
  template <typename Kind>
  constexpr ContractValue(AddressPosition<Kind> p) : value(uint16_t{p}) {}
  template <typename Kind>
  constexpr ContractValue(CountPosition<Kind> p) : value(uint16_t{p}) {}
  int64_t value;
};

// Throws ContractViolation with "engine contract broken: <contract>", then
// the values in decimal: `contract` names the operation and the condition,
// `values` the numbers it was given, in the order the condition names them.
[[noreturn]] void BreakContract(const char* contract, std::initializer_list<ContractValue> values = {});

//   Require(p + n <= end, "TextDelete(p, n): p + n <= text end", {p, n, end});
inline void Require(bool holds, const char* contract, std::initializer_list<ContractValue> values = {}) {
  if (!holds) [[unlikely]] BreakContract(contract, values);
}

}  // namespace vell::engine
