// The runtime's text console that the application uses: text at the BIOS
// cursor in the console attribute (07h), line input with echo, key bytes
// (an extended key gives 00h, then its scan code), the cursor by 1-based
// column and row, clearing, and timed waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace vell::platform {

class Console {
 public:
  Console(Video& video, Keyboard& keyboard, Host& host);

  void Write(std::string_view text);  // wraps at the right edge, scrolls at the bottom
  void WriteLine();                   // CR LF
  std::string ReadLine();             // echo, Backspace, Enter; at most 255 kept
  uint8_t ReadKey();
  bool KeyPressed();
  void GotoXY(uint8_t column, uint8_t row);  // 1-based
  void ClearToEndOfLine();
  void ClearScreen();
  void Delay(unsigned milliseconds);

  uint8_t attribute = 0x07;

 private:
  void Put(uint8_t character);
  Video& video_;
  Keyboard& keyboard_;
  Host& host_;
  std::optional<uint8_t> pendingScan_;
};

}  // namespace vell::platform
