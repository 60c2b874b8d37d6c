// The control block and the blocks EditorInit obtains, EngineCall's
// conversions and the instance operations.
#include <gtest/gtest.h>

#include "editor/editor_instance.h"
#include "support/harness.h"

namespace vell::editor {
namespace {

using test::Harness;

TEST(EditorInitTest, StoresTheWindowZeroBasedAndTheTextLimit) {
  Harness h;
  EXPECT_EQ(h.cb.windowLeft, 1);
  EXPECT_EQ(h.cb.windowTop, 1);
  EXPECT_EQ(h.cb.windowRight, 78);
  EXPECT_EQ(h.cb.windowBottom, 22);
  EXPECT_EQ(h.cb.textLimit, 64252);
}

}  // namespace
}  // namespace vell::editor
