// The application's edit window as the window tests read it: a row's text
// and its attributes as role letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "support/harness.h"

namespace vell::engine {

// The application's window: screen rows 1 to 22, columns 1 to 78; window
// row 0 is the status row.
constexpr int kCells = 78;

inline std::string Row(const test::Harness& h, int row) { return h.ScreenRow(1 + row).substr(1, kCells); }

// The attributes of a window row as role letters: N normal, L low, B block.
inline std::string Roles(test::Harness& h, int row) {
  const uint8_t* set = h.CurrentEngine().wa.video.attributeSet;
  std::string roles;
  const std::vector<uint8_t> attrs = h.ScreenAttrs(1 + row);
  for (int i = 1; i <= kCells; ++i) {
    const uint8_t a = attrs[i];
    roles += a == set[ATTR_NORMAL] ? 'N' : a == set[ATTR_LOW] ? 'L' : a == set[ATTR_BLOCK] ? 'B' : '?';
  }
  return roles;
}

}  // namespace vell::engine
