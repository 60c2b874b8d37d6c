// BIOS video services over text-mode video memory and the BIOS data area.
// A mode number other than 0, 1, 2, 3 and 7 is taken as mode 3.
#include "platform/video.h"

#include <algorithm>
#include <cassert>

#include "platform/memory_map.h"

namespace vell::platform {

namespace {
// Carries out the services directly on the PC's memory: mode, column count and cursor sit in the
// BIOS data area, the character and attribute pairs in video memory. They are read afresh when
// needed, so a change made there by other code takes effect on the next call. SetMode lays down
// the values the other methods work from. Teletype is built on WriteCharAttr and ScrollUp, and
// both scrolls on MoveWindow.
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kDefaultAttribute = 0x07;

uint32_t BdaAddress(uint16_t offset) { return Linear(bda::kSegment, offset); }
}  // namespace

Video::Video(Memory& memory, Host& host, Probes& probes)
    : memory_(memory), host_(host), probes_(probes) {}

uint8_t Video::GetMode() const { return memory_.Byte(BdaAddress(bda::kVideoMode)); }

uint8_t Video::Columns() const {
  return static_cast<uint8_t>(memory_.Word(BdaAddress(bda::kColumns)));
}

uint16_t Video::Segment() const {
  return GetMode() == 7 ? kMonoVideoSegment : kColourVideoSegment;
}

void Video::SetMode(uint8_t mode) {
  if (mode > 3 && mode != 7) mode = 3;
  const uint16_t columns = mode <= 1 ? 40 : 80;
  // The mode has to be stored before the cells are cleared below, since Segment() reads it back to
  // choose between the two video segments.
  memory_.SetByte(BdaAddress(bda::kVideoMode), mode);
  memory_.SetWord(BdaAddress(bda::kColumns), columns);
  memory_.SetWord(BdaAddress(bda::kPageSize), mode <= 1 ? 2048 : 4096);
  // All eight cursor words are reset, though the cursor methods use just the first.
  for (uint16_t page = 0; page < 8; ++page) {
    memory_.SetWord(BdaAddress(static_cast<uint16_t>(bda::kCursorPos + 2 * page)), 0);
  }
  memory_.SetByte(BdaAddress(bda::kActivePage), 0);
  memory_.SetWord(BdaAddress(bda::kCrtcPort), mode == 7 ? 0x3B4 : 0x3D4);
  memory_.SetByte(BdaAddress(bda::kRowsMinusOne), static_cast<uint8_t>(Rows() - 1));
  uint8_t* cells = memory_.At(Linear(Segment(), 0), Rows() * columns * 2u);
  for (uint32_t i = 0; i < Rows() * columns; ++i) {
    cells[2 * i] = kBlank;
    cells[2 * i + 1] = kDefaultAttribute;
  }
}

void Video::SetCursor(uint8_t row, uint8_t column) {
  // The low byte of the cursor word is the column, the high byte the row. Neither is limited to
  // the screen, so code that reads the cursor must cope with a place outside it.
  memory_.SetByte(BdaAddress(bda::kCursorPos), column);
  memory_.SetByte(BdaAddress(bda::kCursorPos + 1), row);
}

void Video::GetCursor(uint8_t& row, uint8_t& column) const {
  column = memory_.Byte(BdaAddress(bda::kCursorPos));
  row = memory_.Byte(BdaAddress(bda::kCursorPos + 1));
}

// Address of the cell at row, column of the current mode's page.
uint32_t Video::CellAddress(int row, int column) const {
  // Two bytes a cell: row 24, column 79 in 80 columns is cell 1999, offset 3998.
  return Linear(Segment(), static_cast<uint16_t>((row * Columns() + column) * 2));
}

void Video::WriteCharAttr(uint8_t character, uint8_t attribute, uint16_t count) {
  uint8_t row, column;
  GetCursor(row, column);
  const int cells = Rows() * Columns();
  // The position is taken as one running cell number, so with 80 columns row 0, column 85 means
  // row 1, column 5. A cursor past the last cell, or a count of 0, writes nothing.
  int first = row * Columns() + column;
  // The copies run on into the following cells, up to the end of the screen.
  for (int i = first; i < first + count && i < cells; ++i) {
    uint8_t* cell = memory_.At(CellAddress(i / Columns(), i % Columns()), 2);
    cell[0] = character;
    cell[1] = attribute;
    ++probes_.biosCellsWritten;
  }
}

ScreenArea Video::WholeScreen() const {
  return ScreenArea{0, 0, static_cast<uint8_t>(Columns() - 1), static_cast<uint8_t>(Rows() - 1)};
}

uint8_t Video::AttributeAt(uint8_t row, uint8_t column) const {
  // Uses the same running number as WriteCharAttr, so the attribute comes from the very cell that
  // would be written.
  const int cell = row * Columns() + column;
  if (cell >= Rows() * Columns()) return kDefaultAttribute;
  return memory_.Byte(CellAddress(cell / Columns(), cell % Columns()) + 1);
}

void Video::Teletype(uint8_t character) { Teletype(character, WholeScreen(), std::nullopt); }

void Video::Teletype(uint8_t character, ScreenArea area, std::optional<uint8_t> attribute) {
  if (character == '\a') {
    host_.Beep();
    ++probes_.beeps;
    return;
  }
  uint8_t row, column;
  GetCursor(row, column);
  // Changes only the local row; the cursor in memory is set once, at the end. A row already below
  // the area also scrolls it and comes back to the bottom row.
  auto lineFeed = [&] {
    if (row < area.bottom) {
      ++row;
      return;
    }
    // Read before the scroll moves the cells. After a wrap `column` is already the left column, so
    // the new row takes the attribute of the bottom row's leftmost cell, not of the character just
    // written.
    const uint8_t fill = attribute ? *attribute : AttributeAt(area.bottom, column);
    ScrollUp(1, fill, area.top, area.left, area.bottom, area.right);
    row = area.bottom;
  };
  switch (character) {
    case '\r':
      column = area.left;
      break;
    case '\n':
      lineFeed();
      break;
    case '\b':
      if (column > area.left) --column;
      break;
    default:
      // WriteCharAttr fetches the cursor from memory itself, which still holds this row and column
      // because SetCursor has not run yet.
      WriteCharAttr(character, attribute ? *attribute : AttributeAt(row, column), 1);
      if (column < area.right) {
        ++column;
      } else {
        column = area.left;
        lineFeed();
      }
      break;
  }
  SetCursor(row, column);
}

void Video::MoveWindow(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                       uint8_t bottom, uint8_t right, bool up) {
  bottom = static_cast<uint8_t>(std::min<int>(bottom, Rows() - 1));
  right = static_cast<uint8_t>(std::min<int>(right, Columns() - 1));
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // With `lines` equal to the height no row has a source left, so the loop below blanks them all.
  if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
  const uint32_t width = (right - left + 1) * 2u;
  for (int i = 0; i < height; ++i) {
    // Rows are taken from the side the text moves towards, so each source is copied before it is
    // overwritten. Moving rows 0 to 4 down by 2 copies 2 to 4, 1 to 3 and 0 to 2, then blanks rows
    // 1 and 0. `source` may fall outside the window, but is used only while rows remain to copy.
    const int row = up ? top + i : bottom - i;
    const int source = up ? row + lines : row - lines;
    uint8_t* target = memory_.At(CellAddress(row, left), width);
    if (i + lines < height) {
      const uint8_t* from = memory_.At(CellAddress(source, left), width);
      std::copy(from, from + width, target);
    } else {
      for (uint32_t b = 0; b < width; b += 2) {
        target[b] = kBlank;
        target[b + 1] = attribute;
      }
    }
  }
}

void Video::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                     uint8_t bottom, uint8_t right) {
  ++probes_.rowsScrolled;
  MoveWindow(lines, attribute, top, left, bottom, right, true);
}

void Video::ScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                       uint8_t bottom, uint8_t right) {
  ++probes_.rowsScrolled;
  MoveWindow(lines, attribute, top, left, bottom, right, false);
}

uint8_t Video::ReadStatusPort() {
  // Counted before use: the first read gives 1, the second 0. The 64th gives 08h, as multiples of
  // 64 are even and leave bit 0 clear.
  ++statusReads_;
  // Bit 0 alternates; bit 3 (vertical retrace) shows on one read in 64.
  uint8_t value = static_cast<uint8_t>(statusReads_ & 1);
  if (statusReads_ % 64 == 0) value |= 0x08;
  statusPort_ = value;
  return value;
}

// The caller gives the address; the current mode and the cursor play no part and stay as they are.
void Video::StoreCell(uint16_t segment, uint16_t offset, uint8_t character, uint8_t attribute) {
  uint8_t* cell = memory_.At(Linear(segment, offset), 2);
  cell[0] = character;
  cell[1] = attribute;
  ++probes_.videoCellsStored;
}

ScreenView Video::View() const {
  ScreenView view;
  view.columns = Columns();
  view.rows = Rows();
  // Points into video memory rather than at a copy, so later writes show through the view, while
  // its size and cursor stay as they were when it was made.
  view.cells = memory_.At(Linear(Segment(), 0), view.rows * view.columns * 2u);
  GetCursor(view.cursorRow, view.cursorColumn);
  view.monochrome = GetMode() == 7;
  return view;
}

std::string Video::RowText(int row) const {
  assert(row >= 0 && row < Rows());
  std::string text;
  const uint8_t* cells = memory_.At(CellAddress(row, 0), Columns() * 2u);
  // Characters are the even bytes, as raw PC-set codes; trailing blanks are kept, so the text is
  // as long as the row, 40 or 80.
  for (int c = 0; c < Columns(); ++c) text.push_back(static_cast<char>(cells[2 * c]));
  return text;
}

std::vector<uint8_t> Video::RowAttributes(int row) const {
  assert(row >= 0 && row < Rows());
  std::vector<uint8_t> attributes;
  const uint8_t* cells = memory_.At(CellAddress(row, 0), Columns() * 2u);
  for (int c = 0; c < Columns(); ++c) attributes.push_back(cells[2 * c + 1]);
  return attributes;
}

}  // namespace vell::platform
