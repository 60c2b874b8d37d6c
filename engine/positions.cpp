// Positions shown as the numbers they hold.
#include "engine/positions.h"

#include <ostream>

namespace vell::engine {

template <typename Kind>
std::ostream& operator<<(std::ostream& out, AddressPosition<Kind> p) {
  return out << uint16_t{p};
}

template std::ostream& operator<<(std::ostream&, WorkOffset);

}  // namespace vell::engine
