// A small model of a terminal, for the tests of what the terminal host sends:
// it plays the bytes and keeps the cells they leave, and fails the test on
// anything it does not understand.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vell::test {

// The pen of a cell: colours as SGR numbers (-1 the default), and the styles.
struct ModelPen {
  int foreground = -1, background = -1;
  bool bold = false, underline = false, reverse = false, blink = false;
  bool operator==(const ModelPen&) const = default;
};

// What an erase in a reversed or underlined pen leaves.
constexpr char32_t kUndefined = U'\uFFFD';
// A character shown from the line-drawing set is kept as this + its code.
constexpr char32_t kLineDrawing = 0x110000;

// The pen that an SGR sequence leaves, from `pen`.
ModelPen ApplySgr(ModelPen pen, const std::vector<int>& parameters);

// The numbers of a CSI sequence's parameters ("1;5" is 1, 5; "" is 0).
std::vector<int> Parameters(const std::string& params);

// A terminal with autowrap off that understands what the renderer sends,
// and nothing else (anything else fails the test): CUP, CUU, CUD, CUF, CUB,
// CHA, VPA, ED 2, EL, ECH, ICH, DCH, IL, DL, DECSTBM, SGR (kept per cell as
// the pen it sets), DEC private modes (ignored), DECSC and DECRC (the cursor
// and the pen, and the character set), the G0 designations of ASCII and of
// the line-drawing set, CR, LF, BS and UTF-8 text.
// Erasing fills with the pen's background where `bce`, else with the
// default colours; an erase in a reversed or underlined pen leaves cells
// that no screen shows, as terminals differ there.
struct ModelTerminal {
  int rows, columns;
  bool bce = true;
  std::vector<char32_t> glyphs;
  std::vector<ModelPen> pens;
  int row = 0, column = 0;
  int marginTop = 0, marginBottom;
  ModelPen pen;
  bool lineDrawing = false;
  struct {
    int row = 0, column = 0;
    ModelPen pen;
    bool lineDrawing = false;
  } saved;  // by DECSC
  std::set<char> used;  // the final bytes of the sequences played

  ModelTerminal(int r, int c)
      : rows(r), columns(c), glyphs(r * c, U' '), pens(r * c), marginBottom(r - 1) {}

  void Play(const std::string& bytes);

 private:
  void Erase(int r, int c);
  void EraseRow(int r);
  void CopyRow(int to, int from);
  // Lines [first, marginBottom] move up (n > 0) or down by -n.
  void ShiftLines(int first, int n);
  void Csi(const std::string& sequence);
};

}  // namespace vell::test
