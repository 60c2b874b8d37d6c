// The host seam: everything outside the virtual PC. Keys come in as BIOS key
// words (scan code << 8 | character), the screen goes out when the program
// waits, and time, lock state, printer bytes and delays cross here too.
// Two hosts implement it: the terminal host and the scripted host of the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vell::platform {

// What the screen looks like now: the text page and the cursor.
struct ScreenView {
  const uint8_t* cells = nullptr;  // rows * columns pairs of (character, attribute)
  uint8_t columns = 80;            // 40 or 80
  uint8_t rows = 25;
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
  bool monochrome = false;  // mode 7: attributes mean intensity, underline, reverse
  bool blink = true;        // attribute bit 7 blinks (else: bright background)
  // The program waits for a key and has drawn all it draws until one comes
  // (its event procedure aside): the host presents the screen and may sleep
  // until a key arrives.
  bool waiting = false;
};

struct TimeOfDay {
  uint8_t hours = 0;       // 0..23
  uint8_t minutes = 0;     // 0..59
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};

// Thrown by a host's PollKey or Delay once the program has been asked from
// outside to end (its terminal hung up, or a termination, interrupt or quit
// signal came), when the host was told to deliver such requests: the program
// keeps what would be lost, then ends.
struct EndRequest {
  int signal;  // SIGHUP for a terminal that went away
};

class Host {
 public:
  virtual ~Host() = default;

  // Is a key waiting? Returns it without removing it. When none is waiting the
  // program is idle: `screen` is complete and the host shows it; the host may
  // also wait a little for input, so that a polling program costs no CPU.
  virtual std::optional<uint16_t> PollKey(const ScreenView& screen) = 0;
  // Removes the key that PollKey just returned. Pre: PollKey returned a key.
  virtual void TakeKey() = 0;
  // The text of the paste whose mark (keys::kPasteMark) TakeKey has just
  // removed: PC-set bytes, each line end a CR, tabs and other control bytes
  // as pasted.
  virtual std::string TakePaste() { return {}; }
  // The shift-state byte: lock bits 10h/20h/40h, shift/ctrl/alt bits 01h-08h.
  virtual uint8_t ShiftState() = 0;

  virtual TimeOfDay Now() = 0;
  // Printer bytes make up one print job until EndPrintJob hands it over.
  virtual void PrintByte(uint8_t byte) = 0;
  // Ends the print job; false when it reached no printer. A host without a
  // printer reaches none.
  virtual bool EndPrintJob() { return false; }
  virtual void Delay(unsigned milliseconds) = 0;
  virtual void Beep() = 0;
  // The next wait for a key lasts at most `milliseconds` from now (once):
  // the program has work due then although no key comes.
  virtual void WakeWithin(unsigned milliseconds) { (void)milliseconds; }
  // The program is ending; `screen` is its last screen.
  virtual void Finish(const ScreenView& screen) { (void)screen; }
};

}  // namespace vell::platform
