// Positions are checked: every access to WorkArea bytes stays inside the
// WorkArea, and a text primitive asked to break its contract ends the
// program with a message that names the contract instead of corrupting the
// text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/editor_instance.h"
#include "engine/contract.h"
#include "engine/engine.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

// The message of the ContractViolation that `call` throws ("" for none).
template <typename Call>
std::string Violation(Call call) {
  try {
    call();
  } catch (const ContractViolation& broken) {
    return broken.what();
  }
  return "";
}

// A second instance with a small WorkArea; the heap block obtained right
// after it (the file-name buffer) is the memory a stray write would reach.
class SmallWorkArea : public ::testing::Test {
 protected:
  static constexpr uint16_t kWorkSize = 2000;
  void SetUp() override {
    ASSERT_EQ(editor::EditorInit(h.api, cb, kWorkSize, 2, 2, 79, 23, false, 3, ".TXT", h.app->exitCommands,
                                 platform::FarPtr{}),
              editor::kInitReady);
    toNext = platform::Linear(cb.fileName) - platform::Linear(cb.workSegment, 0);
    ASSERT_GE(toNext, kWorkSize + 15u);
    ASSERT_LT(toNext, 0xFFFFu);
    next = h.machine->memory.At(cb.fileName, 16);
    std::memset(next, 0x5A, 16);
  }

  Harness h;
  editor::EditorControlBlock cb{};
  uint32_t toNext = 0;  // from the WorkArea's start
  uint8_t* next = nullptr;
};

TEST_F(SmallWorkArea, TheEngineReachesOffsetsUpToWorkSizeAndNoFurther) {
  Engine e = editor::InstanceEngine(h.api, cb);
  e.At(kWorkSize) = 'x';  // the extra byte, the LF sentinel of a full text
  EXPECT_EQ(Violation([&] { e.At(kWorkSize + 1) = 'x'; }),
            "engine contract broken: Engine::Span(offset, length): offset + length <= workSize + 1 (2001, 1, 2001)");
  EXPECT_NE(Violation([&] { e.At(static_cast<uint16_t>(toNext)) = 'x'; }), "") << "the next heap block";
  EXPECT_NE(Violation([&] { e.Span(kWorkSize - 9, 11); }), "") << "a span that runs past the end";
  EXPECT_NE(Violation([&] { e.Span(kWorkSize, 0xFFFFFFFFu); }), "") << "a length that wraps";
  EXPECT_EQ(e.Span(kWorkSize - 9, 10), &e.At(kWorkSize - 9));
  EXPECT_EQ(next[0], 0x5A);
}

// A text that claims more bytes than the TextBuffer holds cannot make a run
// write its line end into the next block.
TEST_F(SmallWorkArea, ARunOnATextLongerThanTheBufferEndsTheProgram) {
  cb.textLength = static_cast<uint16_t>(cb.textLimit + 2);
  editor::EditorReset(h.api, cb);
  EXPECT_NE(Violation([&] { editor::EditorRun(h.api, cb, ""); }), "");
  EXPECT_EQ(next[0], 0x5A);
}

}  // namespace
}  // namespace vell::engine
