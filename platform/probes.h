// Counters that tests read to show that the program does no more work than it
// must (cells stored to video memory, text moves, beeps).
#pragma once

#include <cstdint>

namespace vell::platform {

struct Probes {
  uint64_t videoCellsStored = 0;  // direct stores into video memory
  uint64_t biosCellsWritten = 0;  // cells written by video services 09h and 0Eh
  uint64_t rowsScrolled = 0;      // video services 06h and 07h, per call
  uint64_t textMoves = 0;         // block moves of the text tail (engine)
  uint64_t rowsDrawn = 0;         // window rows the engine built from the text
  uint64_t beeps = 0;
  uint64_t keyPolls = 0;          // keyboard service 01h calls
  uint64_t keysTaken = 0;         // keys read with keyboard service 00h
};

}  // namespace vell::platform
