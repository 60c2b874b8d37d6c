// The status row between commands (line, column, modes, file name), kept up
// to date by rewriting only what changed, and the prompt input that reads an
// answer into a PromptBuffer on the same row.
#include "engine/status_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/ascii.h"
#include "engine/install_area.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/text/window.h"
#include "platform/keys.h"

namespace vell::engine {

namespace {

constexpr uint8_t kDrawn = 0xFF;
constexpr uint8_t kFirstKeyPending = 0xFF;
constexpr uint8_t kCtrlR = platform::keys::ControlCode('R');
constexpr uint8_t kCtrlU = platform::keys::ControlCode('U');
constexpr uint16_t kFileNameBuffer = 72;
// The line count looks at the keyboard after this many line ends.
constexpr uint16_t kLinesBetweenKeyChecks = 256;

// Columns of the status row and the window widths (as `lastColumn`) below
// which the optional parts are left out.
constexpr uint8_t kLineLabelColumn = 6;
constexpr uint8_t kLineNumberColumn = 11;
constexpr uint8_t kColumnLabelColumn = 16;
constexpr uint8_t kColumnNumberColumn = 20;
constexpr uint8_t kInsertColumn = 24;
constexpr uint8_t kIndentColumn = 31;
constexpr uint8_t kTabColumn = 38;
constexpr uint8_t kFileNameColumn = 42;
constexpr uint8_t kIndentMinLastColumn = 36;
constexpr uint8_t kTabMinLastColumn = 40;
constexpr uint8_t kFileNameMinLastColumn = 55;

// The file name as drive and name: "C:\TEXTS\NOTES.TXT" shows as C:NOTES.TXT.
// A name longer than the row has room for (the host's names can exceed 8.3)
// ends before the window's last column instead of running onto the text.
void WriteFileName(Engine& e) {
  const char* name = reinterpret_cast<const char*>(e.Far(e.wa.control.fileName, kFileNameBuffer));
  const size_t length = strnlen(name, kFileNameBuffer);
  std::string shown;
  if (length >= 1) shown += static_cast<char>(UpperCase(static_cast<uint8_t>(name[0])));
  if (length >= 2) shown += name[1];
  size_t rest = 2;
  for (size_t i = 2; i < length; ++i) {
    if (name[i] == '\\') rest = i + 1;
  }
  for (size_t i = rest; i < length; ++i) shown += static_cast<char>(UpperCase(static_cast<uint8_t>(name[i])));
  shown.resize(std::min<size_t>(shown.size(), e.wa.lastColumn - kFileNameColumn));
  for (char c : shown) WriteChar(e, static_cast<uint8_t>(c));
}

void WriteFixedTexts(Engine& e) {
  const uint16_t modes = e.wa.control.modeFlags;
  const uint8_t lastColumn = e.wa.lastColumn;
  StatusText(e, kLineLabelColumn, "Line ");
  StatusText(e, kColumnLabelColumn, "Col ");
  if (modes & MF_INSERT) StatusText(e, kInsertColumn, "Insert");
  const bool roomForIndent = lastColumn >= kIndentMinLastColumn;
  if ((modes & MF_INDENT) && roomForIndent) StatusText(e, kIndentColumn, "Indent");
  if ((modes & MF_TAB) && roomForIndent && lastColumn >= kTabMinLastColumn) {
    StatusText(e, kTabColumn, "Tab");
  }
  if (lastColumn >= kFileNameMinLastColumn) {
    SetCursor(e, kFileNameColumn, 0);
    WriteFileName(e);
  }
}

// The number of the line that starts at `lineStart`, or nothing when a key
// became ready during the count.
bool CountLines(Engine& e, uint16_t& number) {
  uint16_t lineEnds = 0;
  uint16_t untilCheck = kLinesBetweenKeyChecks;
  const uint16_t before = static_cast<uint16_t>(e.wa.lineStart - e.TextStart());
  const uint8_t* text = e.Span(e.TextStart(), before);
  for (uint16_t i = 0; i < before; ++i) {
    if (text[i] != ascii::kLf) continue;
    ++lineEnds;
    if (--untilCheck == 0) {
      if (KeyReady(e)) return false;
      untilCheck = kLinesBetweenKeyChecks;
    }
  }
  number = static_cast<uint16_t>(lineEnds + 1);
  return true;
}

// ---- Prompt input -------------------------------------------------------

// A PromptBuffer of any capacity, seen through its first bytes.
struct Answer {
  uint8_t* buffer;
  uint8_t& capacity() { return buffer[0]; }
  uint8_t& length() { return buffer[1]; }
  uint8_t& at(uint8_t i) { return buffer[2 + i]; }
};

void ShowAnswerChar(Engine& e, uint8_t c) {
  SelectAttribute(e, ATTR_NORMAL);
  if (c < 0x20) {
    WriteChar(e, '^');
    WriteChar(e, static_cast<uint8_t>(c + 0x40));
  } else {
    WriteChar(e, c);
  }
}

// Drops the last character of the answer from the screen; it stays in the
// buffer for recall.
void EraseLast(Engine& e, Answer& a) {
  if (a.length() == 0) return;
  --a.length();
  SelectAttribute(e, ATTR_NORMAL);
  const int cells = a.at(a.length()) < 0x20 ? 2 : 1;
  for (int i = 0; i < cells; ++i) WriteText(e, "\b \b");
}

void EraseAll(Engine& e, Answer& a) {
  while (a.length() != 0) EraseLast(e, a);
}

void TakeBackOne(Engine& e, Answer& a, uint8_t recall) {
  if (a.length() >= recall) return;
  ShowAnswerChar(e, a.at(a.length()));
  ++a.length();
}

void TakeBackAll(Engine& e, Answer& a, uint8_t recall) {
  while (a.length() < recall) TakeBackOne(e, a, recall);
}

// A character or Right as the first key erases the offered answer from the
// screen (it stays recallable) before it acts.
void FirstKeyErases(Engine& e, Answer& a) {
  if (e.wa.promptFirstKey != kFirstKeyPending) return;
  e.wa.promptFirstKey = 0;
  EraseAll(e, a);
}

void AddChar(Engine& e, Answer& a, uint8_t& recall, uint8_t c) {
  FirstKeyErases(e, a);
  if (a.length() >= a.capacity()) return;
  a.at(a.length()) = c;
  ++a.length();
  ShowAnswerChar(e, c);
  if (a.length() > recall) recall = a.length();
}

// GetCommand with the engine's screen output off, so that pending prefix
// keys are not shown on the prompt row.
KeyCommand GetCommandQuietly(Engine& e) {
  ScopedScreenOutput quiet(e, false);
  return GetCommand(e);
}

}  // namespace

void UpdateStatusLine(Engine& e) {
  WorkArea& wa = e.wa;
  if (KeyReady(e)) return;
  SelectAttribute(e, ATTR_LOW);
  if (wa.statusDrawn != kDrawn) {
    wa.statusDrawn = kDrawn;
    wa.statusLineStart = WorkOffset{0};
    wa.statusColumnShown = 0;
    SetCursor(e, 0, 0);
    ClearRow(e);
    WriteFixedTexts(e);
  }
  const auto column = static_cast<uint8_t>(wa.leftColumn + wa.cursorColumn + 1);
  if (column != wa.statusColumnShown) {
    wa.statusColumnShown = column;
    StatusText(e, kColumnNumberColumn, "");
    WriteStatusNumber(e, column, 3);
  }
  PlaceCursor(e);
  if (wa.lineStart == wa.statusLineStart) return;
  if (KeyReady(e)) return;

  uint16_t number = 0;
  if (!CountLines(e, number)) return;
  StatusText(e, kLineNumberColumn, "");
  WriteStatusNumber(e, number, 5);
  wa.statusLineStart = wa.lineStart;
  PlaceCursor(e);
}

void InvalidateStatusLine(Engine& e) { e.wa.statusDrawn = 0; }

void WriteStatusNumber(Engine& e, uint16_t value, uint8_t width) {
  uint8_t written = 0;
  uint16_t rest = value;
  for (uint16_t divisor = 10000; divisor != 0; divisor /= 10) {
    const auto digit = static_cast<uint8_t>(rest / divisor);
    rest = static_cast<uint16_t>(rest % divisor);
    if (digit == 0 && written == 0 && divisor != 1) continue;
    WriteChar(e, static_cast<uint8_t>('0' + digit));
    ++written;
  }
  for (; written < width; ++written) WriteChar(e, ' ');
}

void StatusText(Engine& e, uint8_t column, const char* text) {
  SetCursor(e, column, 0);
  SelectAttribute(e, ATTR_LOW);
  WriteText(e, text);
}

void PromptText(Engine& e, const char* text) {
  SelectAttribute(e, ATTR_LOW);
  WriteText(e, text);
}

void MessageText(Engine& e, const char* text) {
  SelectAttribute(e, ATTR_MESSAGE);
  WriteText(e, text);
}

void ReadAnswer(Engine& e, uint8_t* buffer) {
  Answer a{buffer};
  PromptText(e, ": ");
  e.wa.promptFirstKey = kFirstKeyPending;
  uint8_t recall = a.length();
  a.length() = 0;
  TakeBackAll(e, a, recall);

  for (;;) {
    const KeyCommand key = GetCommandQuietly(e);
    const bool command = key.kind == KeyCommand::Kind::Command;
    if (key.kind == KeyCommand::Kind::Character) {
      AddChar(e, a, recall, key.value);
      continue;
    }
    if (command && key.value == kLiteralChar) {
      // The ^P itself is no first key: the literal byte is. An extended key
      // has no byte to give (a NUL would end the answer); its scan code goes
      // with it.
      const uint8_t literal = ReadKeyboard(e);
      if (literal == 0x00) {
        ReadKeyboard(e);
        continue;
      }
      AddChar(e, a, recall, literal);
      continue;
    }
    if (command && key.value == kCharRight) FirstKeyErases(e, a);
    e.wa.promptFirstKey = 0;
    if (!command) {
      CheckAbort(e, e.wa.keyBuffer[1]);
      continue;
    }
    switch (key.value) {
      case kNewLine:
        a.at(a.length()) = 0;
        return;
      case kCharRight:
        TakeBackOne(e, a, recall);
        break;
      case kWordRight:
        TakeBackAll(e, a, recall);
        break;
      case kWordLeft:
        EraseAll(e, a);
        break;
      case kCharLeft:
      case kDeleteCharLeft:
      case kMarkBlockBegin:
        EraseLast(e, a);
        break;
      default:
        if (e.wa.keyBuffer[1] == kCtrlR) TakeBackAll(e, a, recall);
        break;
    }
  }
}

void CheckAbort(Engine& e, uint8_t key) {
  if (key != kCtrlU) return;
  ShowMessageAndWait(e, {"*** INTERRUPTED"});
  throw AbandonCommand{};
}

}  // namespace vell::engine
