// An edit run as the interface layer starts it: the run-time line end and LF
// sentinel, the window fitted to the screen, the cursor handed back as a
// text offset, and a text that fills the TextBuffer to its last byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/editor_instance.h"
#include "engine/engine.h"
#include "support/harness.h"

namespace vell::editor {
namespace {

using test::Harness;

TEST(EditRunTest, AnEmptyTextRunsAsOneLineAndEndsWithCtrlZ) {
  Harness h;
  h.SetText("");
  engine::Engine e = h.BeginTestRun();
  EXPECT_EQ(e.TextEnd(), engine::kTextStart + 1);
  EXPECT_EQ(e.At(engine::kTextStart), '\r');
  EXPECT_EQ(e.At(engine::kTextStart + 1), '\n');
  h.EndTestRun();
  EXPECT_EQ(h.cb.textLength, 0);
  EXPECT_EQ(h.ByteAfterText(), 0x1A);
  EXPECT_EQ(h.cb.cursorOffset, 0);
}

TEST(EditRunTest, TwoRunsKeepTextBlockMarkersAndCursor) {
  Harness h;
  h.SetText("first line\r\nsecond\r\nthird\r\n");
  h.cb.blockBegin = 2;
  h.cb.blockEnd = 9;
  EXPECT_EQ(h.Run("<Down><End>^K^Q"), 0);
  EXPECT_EQ(h.cb.cursorOffset, 18);
  EXPECT_EQ(h.Run("^K^Q"), 0);
  EXPECT_EQ(h.cb.cursorOffset, 18);
  EXPECT_EQ(h.Text(), "first line\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(h.ByteAfterText(), 0x1A);
  EXPECT_EQ(h.cb.blockBegin, 2);
  EXPECT_EQ(h.cb.blockEnd, 9);
  EXPECT_FALSE(EditorModified(h.cb));
}

TEST(EditRunTest, ACursorPastTheLineEndComesBackAtTheLineEnd) {
  Harness h;
  h.SetText("0123456789\r\nnext\r\n");
  h.Run("<End><Right><Right><Right>^K^Q");
  EXPECT_EQ(h.cb.cursorOffset, 10);
  h.Run("^K^Q");
  EXPECT_EQ(h.cb.cursorOffset, 10);
}

TEST(EditRunTest, FitsTheWindowAndRestoresTheOutputAreaAfterwards) {
  Harness h;
  engine::Engine e = h.BeginTestRun();
  EXPECT_EQ(e.wa.textRows, 21);
  EXPECT_EQ(e.wa.lastColumn, 77);
  EXPECT_EQ(e.wa.video.windowOrigin, 1 * 160 + 2 * 1);
  EXPECT_EQ(e.wa.video.areaOrigin.column, 1);
  EXPECT_EQ(e.wa.video.areaExtent.row, 22);
  h.EndTestRun();
  EXPECT_EQ(e.wa.video.areaOrigin.column, 0);
  EXPECT_EQ(e.wa.video.areaOrigin.row, 0);
  EXPECT_EQ(e.wa.video.areaExtent.column, 79);
  EXPECT_EQ(e.wa.video.areaExtent.row, 23);
}

TEST(EditRunTest, AWindowWiderThanTheScreenEndsAtTheScreensLastColumn) {
  Harness h;
  h.cb.windowLeft = 0;
  h.cb.windowRight = 120;
  engine::Engine e = h.BeginTestRun();
  EXPECT_EQ(e.wa.lastColumn, 79);
  h.EndTestRun();
}

// A text of textLimit bytes has its run-time CR on the WorkArea's offset
// workSize - 1 and its LF sentinel one past it, inside the WorkArea's block:
// the block obtained after it stays untouched.
TEST(EditRunTest, ATextFillingTheBufferKeepsItsSentinelInsideTheWorkArea) {
  Harness h;
  const FarPtr next = *h.machine->heap.Obtain(16);
  uint8_t* neighbour = h.machine->memory.At(next, 16);
  std::memset(neighbour, 0xAA, 16);
  std::string text;
  while (text.size() + 62 <= h.cb.textLimit) text += std::string(60, 'x') + "\r\n";
  text.resize(h.cb.textLimit, 'a');
  h.SetText(text);

  engine::Engine e = h.BeginTestRun();
  EXPECT_EQ(e.TextEnd(), engine::WorkOffset{65504});
  EXPECT_EQ(e.At(engine::WorkOffset{65503}), '\r');
  EXPECT_EQ(e.At(engine::WorkOffset{65504}), '\n');
  h.EndTestRun();

  EXPECT_EQ(h.cb.textLength, 64252);
  EXPECT_EQ(h.ByteAfterText(), 0x1A);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(neighbour[i], 0xAA) << i;
}

}  // namespace
}  // namespace vell::editor
