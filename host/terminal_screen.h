// The terminal's screen renderer: turns the virtual PC's text screen (a
// ScreenView) into the bytes that draw it on a terminal. It keeps a shadow
// of what the terminal shows, cell by cell as the user sees it, and sends
// the least it can find that makes the terminal show the screen: rows that
// moved go by a scroll region and insert/delete line, a row whose tail
// shifted by insert/delete character, runs of blanks by erase character or
// erase line, the pen by only the SGR parts that change, the cursor by the
// shortest of the absolute, relative and column- or row-only moves. The
// characters go out as CP437 glyphs in UTF-8 (never as raw bytes), or, on a
// terminal without UTF-8, as the line-drawing set and ASCII stand-ins, the
// attributes as SGR colours or, on mode 7 and without colour, as bold,
// underline and reverse. On a terminal smaller than the screen it shows the
// part that fits, moved so that the cursor stays in it.
//
// A blank looks the same in every pen of one background (and underline and
// reverse): such cells are taken as equal. Erased cells take the pen's
// background where the terminal erases in the current colour (`bce`), else
// the terminal's default colours, which no colour attribute shows.
//
// Pre: the terminal's autowrap is off (DECAWM reset), so writing a row's last
// cell never scrolls; its scroll region is the whole screen between frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "host/terminal_pen.h"

namespace vell::platform {

class TerminalScreen {
 public:
  static constexpr int kMaxColumns = 80;
  static constexpr int kMaxRows = 25;

  bool colour = true;         // false under NO_COLOR
  bool synchronized = false;  // wrap each frame in DEC private mode 2026
  bool bce = true;            // erasing fills with the pen's background
  // false: the terminal's character set is not UTF-8. Each frame then leaves
  // the terminal in its ASCII set.
  bool unicode = true;
  // In UTF-8, a run of single-line box pieces may go out in the terminal's
  // line-drawing set (one byte a glyph, three for each switch) where that
  // is shorter; each frame then leaves the terminal in its ASCII set too.
  bool lineDrawingRuns = false;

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
  // What one terminal cell shows: its glyph and pen, for a blank only what
  // a blank shows of the pen; kUnknown when the renderer cannot tell.
  using Look = uint32_t;
  static constexpr Look kUnknown = 0xFFFFFFFF;
  // Rows and columns are counted in int throughout the renderer (a place
  // not known is -1): its arrays of rows and cells are indexed by int.
  template <typename T, size_t N>
  struct IntIndexed : std::array<T, N> {
    T& operator[](int i) { return std::array<T, N>::operator[](static_cast<size_t>(i)); }
    const T& operator[](int i) const { return std::array<T, N>::operator[](static_cast<size_t>(i)); }
  };
  using Row = IntIndexed<Look, kMaxColumns>;

  using Rows = IntIndexed<Row, kMaxRows>;

  // What DECSC saved besides the cursor's place.
  struct SavedPen {
    bool penKnown = false;
    Pen pen;
    bool lineDrawing = false;
  };
  // The terminal's cursor and pen while a frame is built.
  struct Ink {
    int row = -1;     // -1: not known
    int column = -1;  // -1: not known
    bool penKnown = false;
    Pen pen;
    bool lineDrawing = false;  // the terminal's set is the line-drawing set
    // A way that saves the cursor (DECSC) on the frame's final cursor place,
    // the first time the drawing moves on from there, so that a restore
    // ends the frame: `saveOnLeaving` while it may still, `leftSaved` once it
    // has, with what it saved.
    bool saveOnLeaving = false;
    std::optional<SavedPen> leftSaved;
  };
  // What the frame draws: the target rows and the screen's cells of each
  // (from the first shown column), the cursor, and the cursor and pen saved
  // with DECSC at the start of the drawing, if they were.
  struct Picture {
    const Rows* target;
    const uint8_t* cells[kMaxRows];
    int cursorRow, cursorColumn;
    const Ink* saved = nullptr;
  };

  void Restyle(const AttributeStyle& style);
  Look LookOf(uint8_t character, uint8_t attribute) const;
  // Appends the glyph that shows `character` in `attribute`, switching the
  // terminal's character set (held in `lineDrawing`) as the glyph needs;
  // `openRun`: a box piece that starts a run worth the line-drawing set.
  void AppendGlyph(std::string& out, uint8_t character, uint8_t attribute, bool& lineDrawing,
                   bool openRun = false) const;
  // The cells from `column` on that the row's drawing writes in a row as box
  // pieces the line-drawing set has.
  int LineRun(int row, int column, const Row& shown, const Picture& picture) const;
  // What a cell that the terminal erases with `ink`'s pen shows.
  Look ErasedLook(const Ink& ink) const;
  // Sets `ink`'s pen to `pen`, sending the change.
  void SetPen(std::string& out, Ink& ink, const Pen& pen) const;
  // Saves the cursor with DECSC where `ink` is armed to (saveOnLeaving) and
  // stands on the frame's final cursor place, about to move on.
  void SaveOnLeaving(std::string& out, Ink& ink, const Picture& picture) const;
  // Moves the cursor to (row, column); `shown`, when given, is what the
  // terminal shows on `row`, so that unchanged cells may be written over.
  // `final`: the frame's last move, after which the pen does not matter.
  void MoveTo(std::string& out, Ink& ink, int row, int column, const Picture& picture,
              const Row* shown, bool final = false) const;
  // The unchanged cells from `ink`'s column up to `column` of `row`, written
  // again in `ink`'s pen, while they take fewer than `limit` bytes; empty
  // where a cell differs or needs another pen. `lineDrawing`: the set after.
  std::string Rewrite(const Ink& ink, int row, int column, const Picture& picture, const Row& shown, size_t limit,
                      bool& lineDrawing) const;
  // Writes the target's cell (row, column); `sweptPieces`: the box pieces
  // of a sweep down the last column that this cell is part of.
  void WriteCell(std::string& out, Ink& ink, int row, int column, Row& shown, const Picture& picture,
                 int sweptPieces = 0) const;
  // Brings terminal row `row` from `shown` to the target in columns before
  // `end`, shifting its tail with insert/delete character where shorter.
  void DrawRow(std::string& out, Ink& ink, int row, int end, Row& shown, const Picture& picture) const;
  void DrawCells(std::string& out, Ink& ink, int row, int end, Row& shown, const Picture& picture) const;
  // One way to draw a frame: its bytes, and the cursor and pen after them.
  // (Every way leaves the shown part showing the target.)
  struct Drawing {
    std::string bytes;
    Ink ink;
  };
  // The ways to draw every row that differs and put the cursor, from
  // `start` (its bytes already in it) and the terminal showing `shown`:
  // each order of a few rows, or top to bottom with and without a sweep
  // down the last column.
  void Paint(const Drawing& start, const Rows& shown, const Picture& picture, std::vector<Drawing>& ways) const;
  // Every way to draw the frame from `ink`: with the rows that moved
  // scrolled or not, with the cursor saved at the start, on its final place
  // (SaveOnLeaving) or not at all.
  void Ways(const Ink& ink, const Picture& picture, std::vector<Drawing>& ways) const;
  void PaintInOrder(std::string& out, Ink& ink, Rows& shown, const Picture& picture,
                    const std::vector<int>& order, bool sweep) const;
  // The band of rows that moved, if any: rows [first, last] up by `lines`
  // (down where negative), and the pen that erases the rows it opens.
  struct Move {
    int first = 0, last = 0, lines = 0;
    Pen pen;
    int gain = 0;  // the rows it brings to what they are to show
  };
  std::optional<Move> FindMove(const Rows& target, const Picture& picture) const;
  // The frame's steps: the part of the screen shown and whether all of it
  // is drawn anew, the target rows, the clear of a full frame, the choice
  // among the ways to draw.
  struct Viewport {
    int rows = 0, columns = 0;            // the screen's, as far as the renderer goes
    int shownRows = 0, shownColumns = 0;  // the part that fits on the terminal
    int top = 0, left = 0;                // the screen's cell on the terminal's first
    int cursorRow = 0, cursorColumn = 0;
    bool full = false;
  };
  Viewport ViewportFor(const ScreenView& view) const;
  void BuildTarget(const ScreenView& view, const Viewport& v, Rows& target, Picture& picture) const;
  void ClearAll(std::string& out, const Viewport& v, const Rows& target, const Picture& picture, bool beyond);
  size_t ChooseWay(const std::vector<Drawing>& ways, const Picture& picture, bool full, int shownRows) const;
  // Moves rows [first, last] of the terminal up (`lines` > 0) or down by
  // `lines`, in the shadow too: through a scroll region, or (`pair`) by a
  // delete and an insert of lines that leave the rows below as they were.
  void ScrollRows(std::string& out, Ink& ink, int first, int last, int lines, bool pair, Rows& shown,
                  const Picture& picture) const;

  int terminalRows_ = kMaxRows;
  bool drawnUnicode_ = true;  // `unicode` as the shadow was drawn
  int terminalColumns_ = kMaxColumns;

  // The last screen presented, to tell a change by a memory compare.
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

  // The shadow: what the terminal's shown part shows, in terminal rows and
  // columns, and the terminal's cursor and pen after the last frame.
  Rows shown_{};
  Ink ink_;
  std::optional<Move> move_;  // found for the frame being built
  mutable Rows moved_{};      // the shadow after the move, while ways are tried
  mutable Rows work_{};       // the shadow of one way while it is drawn

  // Attribute tables for the style in use.
  AttributeStyle style_{};
  bool styled_ = false;
  IntIndexed<Pen, 256> pens_{};
  IntIndexed<uint8_t, 256> penClassOf_{};  // attributes with the same pen share a class
  IntIndexed<uint16_t, 256> blankOf_{};    // what a blank of the attribute shows
  IntIndexed<bool, 256> hides_{};
};

}  // namespace vell::platform
