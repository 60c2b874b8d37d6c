// When the terminal host presents a screen that the program keeps changing:
// made-up times and screens in, ready or not out.
#include "host/terminal_settle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vell::platform {
namespace {

using namespace std::chrono_literals;
using Clock = ScreenSettle::Clock;

class Settle : public ::testing::Test {
 protected:
  ScreenView View() {
    ScreenView v;
    v.cells = cells.data();
    v.cursorRow = cursorRow;
    v.cursorColumn = 3;
    return v;
  }
  std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2, 0x20);
  uint8_t cursorRow = 1;
  ScreenSettle settle;
  const Clock::time_point t0 = Clock::time_point{} + 1h;
};

TEST_F(Settle, ReadyOnceTheScreenStopsChanging) {
  EXPECT_FALSE(settle.Ready(View(), t0)) << "just changed";
  EXPECT_FALSE(settle.Ready(View(), t0 + 999us));
  EXPECT_TRUE(settle.Ready(View(), t0 + 1ms));
  settle.Presented();
  EXPECT_TRUE(settle.Ready(View(), t0 + 2ms)) << "unchanged: nothing new to show";

  cursorRow = 2;  // the cursor alone moving is a change
  EXPECT_FALSE(settle.Ready(View(), t0 + 3ms));
  EXPECT_TRUE(settle.Ready(View(), t0 + 4ms));
}

TEST_F(Settle, AScreenThatKeepsChangingIsShownEvery100Ms) {
  std::vector<int> shownAt;  // milliseconds
  for (int us = 0; us < 350'000; us += 50) {
    cells[us / 50 % cells.size()] ^= 1;
    if (settle.Ready(View(), t0 + std::chrono::microseconds(us))) {
      shownAt.push_back(us / 1000);
      settle.Presented();
    }
  }
  EXPECT_EQ(shownAt, (std::vector<int>{100, 200, 300}));
  EXPECT_TRUE(settle.Ready(View(), t0 + 351ms)) << "and when it stops, at once";
}

}  // namespace
}  // namespace vell::platform
