// The edit loop and command dispatch: a pass keeps the window and the status
// line current, reads a command through key input and runs it through the
// dispatch table.
#include "engine/dispatch.h"

#include <iterator>

#include "engine/blocks/block_edit.h"
#include "engine/blocks/block_files.h"
#include "engine/blocks/block_marks.h"
#include "engine/blocks/error_list.h"
#include "engine/blocks/search.h"
#include "engine/install_area.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/editing.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

using Handler = void (*)(Engine&);

// Handler number -> handler; the default dispatch table names handler i for
// command i.
constexpr Handler kHandlers[] = {
#define VELL_COMMAND_HANDLER(command, handler, primary, secondary) handler,
    VELL_COMMANDS(VELL_COMMAND_HANDLER)
#undef VELL_COMMAND_HANDLER
};
static_assert(std::size(kHandlers) == kCommandCount);

// Moves the cursor off tab fill: it never rests on a NUL of the LineBuffer.
void SkipTabFill(Engine& e) {
  while (LineLoaded(e) && e.wa.lineCursor < kLastCursorColumn &&
         e.wa.lineBuffer[e.wa.lineCursor] == 0x00) {
    const Column before = e.wa.lineCursor;
    CharRight(e);
    if (e.wa.lineCursor == before) break;
  }
}

// Blanks the pending keys shown at the start of the status row.
void ClearPendingKeys(Engine& e) {
  SetCursor(e, 0, 0);
  SelectAttribute(e, ATTR_LOW);
  for (uint8_t i = 0; i < e.wa.prefixWidth; ++i) WriteChar(e, ' ');
  e.wa.prefixWidth = 0;
}

void LoopPass(Engine& e) {
  // The line comes in before the cursor leaves tab fill: until then the
  // LineBuffer may still hold another line.
  EnsureLine(e);
  SkipTabFill(e);
  UpdateWindow(e);
  if (e.wa.editFlags & EF_HOLD_MESSAGE) {
    e.wa.editFlags &= static_cast<uint8_t>(~EF_HOLD_MESSAGE);
    platform::Keyboard::Wait wait(e.machine.keyboard);
    while (!KeyReady(e)) {
    }
  }
  if (e.wa.prefixWidth != 0) ClearPendingKeys(e);
  UpdateStatusLine(e);

  if (e.wa.lineStart != e.TextStart() || e.wa.lineCursor != Column{0}) e.onErrorShownAtStart = false;

  const KeyCommand command = GetCommand(e);
  switch (command.kind) {
    case KeyCommand::Kind::Character:
      TypeChar(e, command.value);
      break;
    case KeyCommand::Kind::Nothing:
      break;
    case KeyCommand::Kind::Paste:
      PasteText(e, e.machine.keyboard.TakePaste());
      break;
    case KeyCommand::Kind::Command:
      e.wa.savedPos[1] = e.wa.savedPos[0];
      e.wa.savedPos[0] = SavedPosition{e.wa.lineStart, e.wa.lineCursor};
      RunCommand(e, command.value);
      break;
  }
}

}  // namespace

void RunCommand(Engine& e, uint8_t index) {
  Handler handler = NoOperation;
  if (index < kCommandCount) {
    const uint16_t number = InstalledArea(e).dispatch[index];
    if (number < std::size(kHandlers)) handler = kHandlers[number];
  }
  handler(e);
}

[[noreturn]] void EditLoop(Engine& e) {
  for (;;) {
    try {
      LoopPass(e);
    } catch (const AbandonCommand&) {
      // The command gave up; the loop starts afresh with output on.
      e.wa.screenOutput = 0xFF;
    }
  }
}

void EndEdit(Engine& e) { EndRun(e, -1); }

void LiteralChar(Engine& e) {
  ShowPendingKeys(e);
  const uint8_t b = ReadKeyByte(e);
  // An extended key has no byte to type; its scan code goes with it.
  if (b == 0x00) {
    ReadKeyByte(e);
    return;
  }
  if (b != ' ') TypeChar(e, b);
}

void NoOperation(Engine&) {}

}  // namespace vell::engine
