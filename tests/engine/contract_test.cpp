// Positions are checked: every access to WorkArea bytes stays inside the
// WorkArea, and a text primitive asked to break its contract ends the
// program with a message that names the contract instead of corrupting the
// text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "editor/editor_instance.h"
#include "engine/contract.h"
#include "engine/engine.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"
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
  const WorkOffset last{kWorkSize};
  e.At(last) = 'x';  // the extra byte, the LF sentinel of a full text
  EXPECT_EQ(Violation([&] { e.At(last + 1) = 'x'; }),
            "engine contract broken: Engine::Span(offset, length): offset + length <= workSize + 1 (2001, 1, 2001)");
  EXPECT_NE(Violation([&] { e.At(WorkOffset{static_cast<uint16_t>(toNext)}) = 'x'; }), "") << "the next heap block";
  EXPECT_NE(Violation([&] { e.Span(last - 9, 11); }), "") << "a span that runs past the end";
  EXPECT_NE(Violation([&] { e.Span(last, 0xFFFFFFFFu); }), "") << "a length that wraps";
  EXPECT_EQ(e.Span(last - 9, 10), &e.At(last - 9));
  EXPECT_EQ(next[0], 0x5A);
}

// A text that claims more bytes than the TextBuffer holds cannot make a run
// write its line end into the next block.
TEST_F(SmallWorkArea, ARunOnATextLongerThanTheBufferEndsTheProgram) {
  cb.textLength = static_cast<uint16_t>(cb.textLimit + 2);
  editor::EditorReset(h.api, cb);
  EXPECT_EQ(Violation([&] { editor::EditorRun(h.api, cb, ""); }).substr(0, 34),
            "engine contract broken: BeginRun: ");
  EXPECT_EQ(next[0], 0x5A);
}

// Before any instance has entered the engine there is no WorkArea to reach:
// segment 0 holds the interrupt vectors.
TEST(BrokenContractOutsideAnInstance, NoEngineBeforeTheFirstCall) {
  test::Harness h;
  editor::Interface fresh(*h.machine);
  EXPECT_EQ(Violation([&] { fresh.CurrentEngine(); }),
            "engine contract broken: CurrentEngine: an instance entered the engine before");
}

// A call that breaks a primitive's contract, made inside a run on a short
// text whose first line is loaded.
struct BrokenCall {
  const char* name;
  std::function<void(Engine&)> call;
  const char* contract;  // how the message goes on after "engine contract broken: "
};

void PrintTo(const BrokenCall& c, std::ostream* out) { *out << c.name; }

class BrokenContract : public ::testing::TestWithParam<BrokenCall> {
 protected:
  void SetUp() override {
    h.SetText("0123456789\r\nabc\r\n");
    e.emplace(h.BeginTestRun());
  }
  // The text with its sentinel.
  std::string RunText() {
    const uint32_t length = (e->TextEnd() - kTextStart) + 1u;
    return std::string(reinterpret_cast<const char*>(e->Span(kTextStart, length)), length);
  }

  Harness h;
  std::optional<Engine> e;
};

TEST_P(BrokenContract, EndsTheProgramAndLeavesTheTextAsItWas) {
  const BrokenCall& c = GetParam();
  const std::string before = RunText();
  const WorkOffset end = e->TextEnd();
  const std::string message = Violation([&] { c.call(*e); });
  EXPECT_EQ(message.substr(0, message.find(" (")), std::string("engine contract broken: ") + c.contract);
  EXPECT_EQ(e->TextEnd(), end);
  EXPECT_EQ(RunText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, BrokenContract,
    ::testing::Values(
        BrokenCall{"TextDeletePastTheTextEnd", [](Engine& e) { TextDelete(e, e.TextEnd() - 2, 3); },
                   "TextDelete(p, n): kTextStart <= p and p + n <= text end"},
        BrokenCall{"TextDeleteWrappingAround", [](Engine& e) { TextDelete(e, kTextStart + 2, 0xFFFF); },
                   "TextDelete(p, n): kTextStart <= p and p + n <= text end"},
        BrokenCall{"TextDeleteBeforeTheText", [](Engine& e) { TextDelete(e, kTextStart - 1, 1); },
                   "TextDelete(p, n): kTextStart <= p and p + n <= text end"},
        BrokenCall{"TextInsertPastTheTextEnd", [](Engine& e) { TextInsert(e, e.TextEnd() + 1, 1); },
                   "TextInsert(p, n): kTextStart <= p <= text end <= textLimit + 1"},
        BrokenCall{"TextInsertBeforeTheText", [](Engine& e) { TextInsert(e, kTextStart - 2, 2); },
                   "TextInsert(p, n): kTextStart <= p <= text end <= textLimit + 1"},
        BrokenCall{"TextInsertWithTheEndPastTheLimit",
                   [](Engine& e) {
                     e.wa.control.textLimit = e.TextEnd() - 2;
                     TextInsert(e, kTextStart, 1);
                   },
                   "TextInsert(p, n): kTextStart <= p <= text end <= textLimit + 1"},
        BrokenCall{"FixPositionsBeforeTheText", [](Engine& e) { FixPositions(e, kTextStart - 1, 1); },
                   "FixPositions(p, d): kTextStart <= p <= text end, |d| < 64 KiB"},
        BrokenCall{"FixPositionsByMoreThanTheWorkArea", [](Engine& e) { FixPositions(e, kTextStart, 0x10000); },
                   "FixPositions(p, d): kTextStart <= p <= text end, |d| < 64 KiB"},
        BrokenCall{"StoreLinePastTheBuffer", [](Engine& e) { StoreLine(e, 251); }, "StoreLine(end): end <= 250"},
        BrokenCall{"StoreLineThatTheTextNoLongerHolds",
                   [](Engine& e) {
                     e.wa.lineLength = 20;  // as if the text had lost bytes under the loaded line
                     StoreLine(e, 10);
                   },
                   "StoreLine: kTextStart <= lineStart and lineStart + lineLength <= text end"},
        BrokenCall{"FetchLineBeforeTheText",
                   [](Engine& e) {
                     e.wa.lineStart = kTextStart - 1;
                     FetchLine(e);
                   },
                   "FetchLine: kTextStart <= lineStart <= text end"},
        BrokenCall{"LineInsertAtPastTheBuffer", [](Engine& e) { LineInsertAt(e, 250); }, "LineInsertAt(i): i < 250"},
        BrokenCall{"LineDeleteAtPastTheBuffer", [](Engine& e) { LineDeleteAt(e, 250); }, "LineDeleteAt(i): i < 250"},
        BrokenCall{"LineIndexToOffsetPastTheBuffer", [](Engine& e) { LineIndexToOffset(e, 251); },
                   "LineIndexToOffset(i): i <= 250"},
        BrokenCall{"DrawRowBeforeTheText", [](Engine& e) { DrawRow(e, 1, kTextStart - 1); },
                   "DrawRow(row, p): kTextStart <= p"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Entered without a run, an empty text has no line end to stand on.
TEST(BrokenContractOutsideARun, TheCursorNeedsTheRunsLineEnd) {
  Harness h;
  h.SetText("");
  Engine e = editor::EnterEngine(h.api, h.cb);
  EXPECT_EQ(Violation([&] { MoveToOffset(e, kTextStart); }),
            "engine contract broken: MoveToOffset(p): the run's text ends in its CR (1251)");
  EXPECT_EQ(Violation([&] { EndRun(e, -1); }), "engine contract broken: EndRun: the run's text ends in its CR (1251)");
  editor::LeaveEngine(h.api, h.cb);
  EXPECT_EQ(h.cb.textLength, 0);
}

}  // namespace
}  // namespace vell::engine
