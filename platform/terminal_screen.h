// The terminal's screen renderer: turns the virtual PC's text screen (a
// ScreenView) into the bytes that draw it on a terminal. It keeps a shadow
// of what the terminal shows and sends only the cells that changed; the
// characters go out as CP437 glyphs in UTF-8 (never as raw bytes), or, on a
// terminal without UTF-8, as the line-drawing set and ASCII stand-ins, the
// attributes as SGR colours or, on mode 7 and without colour, as bold,
// underline and reverse. On a terminal smaller than the screen it shows the
// part that fits, moved so that the cursor stays in it.
//
// Pre: the terminal's autowrap is off (DECAWM reset), so writing a row's last
// cell never scrolls.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host.h"

namespace vell::platform {

// How the renderer draws attributes.
struct AttributeStyle {
  bool colour = true;       // false under NO_COLOR: bold and reverse only
  bool monochrome = false;  // mode 7: intensity, underline, reverse
  bool blink = true;        // attribute bit 7 blinks (else: bright background)

  bool operator==(const AttributeStyle&) const = default;
};

// The SGR sequence that sets the terminal's pen for `attribute`; it begins
// with a reset, so it does not depend on the pen before it.
std::string AttributeSgr(uint8_t attribute, const AttributeStyle& style);
// Cells of this attribute show nothing (MDA's non-display attributes, and
// foreground equal to background when drawn without colour).
bool AttributeHidesText(uint8_t attribute, const AttributeStyle& style);

class TerminalScreen {
 public:
  static constexpr int kMaxColumns = 80;
  static constexpr int kMaxRows = 25;

  bool colour = true;         // false under NO_COLOR
  bool synchronized = false;  // wrap each frame in DEC private mode 2026
  // false: the terminal's character set is not UTF-8. Each frame then leaves
  // the terminal in its ASCII set.
  bool unicode = true;

  // The terminal's size; a change redraws everything on the next frame.
  void SetTerminalSize(int rows, int columns);
  // The next frame clears the terminal and draws every cell.
  void Invalidate() { valid_ = false; }
  // Does `view` differ from what the terminal shows? (A memory compare.)
  bool Changed(const ScreenView& view) const;
  // The bytes that bring the terminal from the last frame to `view`; empty
  // when nothing changed.
  std::string Frame(const ScreenView& view);
  // The terminal row (1-based) below which the screen ends.
  int BottomRow() const;
  // The screen row shown on the terminal's first row.
  int TopRow() const { return top_; }

 private:
  void Restyle(const AttributeStyle& style);
  void MoveTo(std::string& out, int row, int column, const ScreenView& view, int top, int left);
  void Cell(std::string& out, uint8_t character, uint8_t attribute);
  // Appends the glyph that shows `character` in `attribute`, switching the
  // terminal's character set (held in `lineDrawing`) as the glyph needs.
  void AppendGlyph(std::string& out, uint8_t character, uint8_t attribute, bool& lineDrawing) const;

  int terminalRows_ = kMaxRows;
  int terminalColumns_ = kMaxColumns;

  // The shadow: what the terminal shows.
  bool valid_ = false;
  std::array<uint8_t, kMaxColumns * kMaxRows * 2> cells_{};
  uint8_t columns_ = 0;
  uint8_t rows_ = 0;
  uint8_t cursorRow_ = 0;
  uint8_t cursorColumn_ = 0;
  int top_ = 0;   // the screen row shown on the terminal's first row
  int left_ = 0;  // the screen column shown in the terminal's first column
  int visibleRows_ = kMaxRows;
  int visibleColumns_ = kMaxColumns;

  // The terminal's cursor and pen while a frame is built; -1: not known.
  int penClass_ = -1;
  int atRow_ = -1;
  int atColumn_ = -1;
  bool lineDrawing_ = false;  // the terminal's set is the line-drawing set
  bool drawnUnicode_ = true;  // `unicode` as the shadow was drawn

  // Attribute tables for the style in use.
  AttributeStyle style_{};
  bool styled_ = false;
  std::array<std::string, 256> sgr_;
  std::array<uint8_t, 256> penClassOf_{};  // attributes with the same SGR share a class
  std::array<bool, 256> hides_{};
};

}  // namespace vell::platform
