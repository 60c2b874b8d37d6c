// The end of the program on a broken contract.
#include "engine/contract.h"

#include <string>

namespace vell::engine {

void BreakContract(const char* contract, std::initializer_list<ContractValue> values) {
  std::string message = std::string("engine contract broken: ") + contract;
  const char* separator = " (";
  for (const ContractValue& value : values) {
    message += separator + std::to_string(value.value);
    separator = ", ";
  }
  if (values.size() != 0) message += ")";
  throw ContractViolation(message);
}

}  // namespace vell::engine
