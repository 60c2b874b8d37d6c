// BIOS video services (int 10h: 00h, 02h, 03h, 06h, 07h, 09h, 0Eh, 0Fh), the
// display status port 3DAh and direct stores into text-mode video memory.
// Modes 0 and 1 have 40 columns, 2, 3 and 7 have 80; mode 7 lives at B000h,
// the others at B800h. Only page 0 is used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/memory.h"
#include "platform/probes.h"

namespace vell::platform {

// A rectangle of the screen, in screen cells, its edges included.
struct ScreenArea {
  uint8_t left = 0;
  uint8_t top = 0;
  uint8_t right = 0;
  uint8_t bottom = 0;
};

class Video {
 public:
  Video(Memory& memory, Host& host, Probes& probes);

  uint8_t GetMode() const;       // 0Fh
  uint8_t Columns() const;       // 0Fh, AH
  void SetMode(uint8_t mode);    // 00h: clears the screen, cursor to 0,0
  void SetCursor(uint8_t row, uint8_t column);             // 02h
  void GetCursor(uint8_t& row, uint8_t& column) const;     // 03h
  // 09h: `count` copies at the cursor; the cursor does not move.
  void WriteCharAttr(uint8_t character, uint8_t attribute, uint16_t count = 1);
  // 0Eh: Teletype over the whole screen, each byte written with the
  // attribute already in its cell.
  void Teletype(uint8_t character);
  // Teletype output inside `area`, at the cursor: CR goes to the area's left
  // column; LF one row down, and below the area's bottom row the area
  // scrolls up one row and the cursor stays on the bottom row; BS one column
  // left, unless in the area's left column; BEL beeps. Any other byte is
  // written at the cursor (as 09h does), and the cursor moves one column
  // right, past the area's right column to the left column of the next row,
  // scrolling as for LF. `attribute` is that of the written cell and of the
  // row a scroll opens; without one the cell keeps its attribute and the new
  // row takes the attribute of the cell at the cursor, as 0Eh does. The
  // service 0Eh, the runtime console and the engine's character output all
  // write through here.
  void Teletype(uint8_t character, ScreenArea area, std::optional<uint8_t> attribute);
  ScreenArea WholeScreen() const;
  // 06h / 07h: scroll the window (rows top..bottom, columns left..right) up or
  // down by `lines`, filling with blanks in `attribute`; 0 lines clears it.
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right);
  void ScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                  uint8_t bottom, uint8_t right);

  // in al, 3DAh: bit 0 (display enable / horizontal retrace) alternates on
  // every read, so loops that wait for either state end.
  uint8_t ReadStatusPort();

  // Direct store of one cell into video memory (segment:offset).
  void StoreCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute);

  uint16_t Segment() const;  // of the current mode
  uint8_t Rows() const { return 25; }
  ScreenView View() const;

  // Reading the screen (tests and hosts): the characters and the attributes
  // of one row, 0-based.
  std::string RowText(int row) const;
  std::vector<uint8_t> RowAttributes(int row) const;

 private:
  uint32_t CellAddress(int row, int column) const;
  // The attribute of the cell that 09h at this cursor writes (07h off the screen).
  uint8_t AttributeAt(uint8_t row, uint8_t column) const;
  // Scrolls the window up or down; 0 lines, or more than it has rows, clears it.
  void MoveWindow(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                  uint8_t bottom, uint8_t right, bool up);

  Memory& memory_;
  Host& host_;
  Probes& probes_;
  uint8_t statusPort_ = 0;  // the value last read
  uint32_t statusReads_ = 0;
};

}  // namespace vell::platform
