// The runtime's text console on top of the BIOS video and keyboard services.
// Ctrl-Break read as a key byte gives 03h (^C); a line ends with Enter, which
// moves the cursor to the start of the next row.
#include "platform/console.h"

#include "platform/keys.h"

namespace vell::platform {

namespace {
// Runs a text console over the video, keyboard and host objects handed to it, which must outlive
// it. Output passes byte by byte through Put in the current attribute, and ReadLine echoes through
// the same path. ReadKey delivers a key without a character in two calls, holding the scan code in
// pendingScan_ between them; KeyPressed counts that code as a key, and ReadLine drops it.
constexpr size_t kLineLimit = 255;
constexpr uint8_t kCtrlC = 0x03;
}  // namespace

Console::Console(Video& video, Keyboard& keyboard, Host& host)
    : video_(video), keyboard_(keyboard), host_(host) {}

void Console::Put(uint8_t character) { video_.Teletype(character, video_.WholeScreen(), attribute); }

void Console::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void Console::WriteLine() { Write("\r\n"); }

std::string Console::ReadLine() {
  pendingScan_.reset();
  std::string line;
  for (;;) {
    const uint16_t key = keyboard_.ReadKey();
    const uint8_t character = keys::Char(key);
    if (character == '\r') break;
    if (character == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, blanks the character and steps back again.
        Write("\b \b");
      }
    } else if (character >= 0x20 && line.size() < kLineLimit) {
      // Other control characters, extended keys (character 0) and input beyond the limit are
      // dropped without echo.
      line.push_back(static_cast<char>(character));
      Put(character);
    }
  }
  WriteLine();
  return line;
}

uint8_t Console::ReadKey() {
  if (pendingScan_) {
    const uint8_t scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  const uint16_t key = keyboard_.ReadKey();
  // Tested on the whole key before it is split, so Ctrl-Break leaves no scan code pending.
  if (key == keys::kCtrlBreak) return kCtrlC;
  if (keys::Char(key) == 0) pendingScan_ = keys::Scan(key);
  return keys::Char(key);
}

bool Console::KeyPressed() { return pendingScan_.has_value() || keyboard_.PeekKey().has_value(); }

void Console::GotoXY(uint8_t column, uint8_t row) {
  // A position off the screen leaves the cursor where it was.
  if (column < 1 || column > video_.Columns() || row < 1 || row > video_.Rows()) return;
  video_.SetCursor(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void Console::ClearToEndOfLine() {
  uint8_t row, column;
  video_.GetCursor(row, column);
  if (column < video_.Columns()) {
    // From 0-based column 70 of 80 this writes 10 blanks, up to the right edge.
    video_.WriteCharAttr(' ', attribute, static_cast<uint16_t>(video_.Columns() - column));
  }
}

void Console::ClearScreen() {
  // A count of 0 blanks the whole window, as in the BIOS scroll service.
  video_.ScrollUp(0, attribute, 0, 0, static_cast<uint8_t>(video_.Rows() - 1),
                  static_cast<uint8_t>(video_.Columns() - 1));
  video_.SetCursor(0, 0);
}

void Console::Delay(unsigned milliseconds) { host_.Delay(milliseconds); }

}  // namespace vell::platform
