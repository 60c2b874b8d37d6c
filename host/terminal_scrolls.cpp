// The renderer's scrolls: the band of rows that moved, and moving it.
#include "host/terminal_screen.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "host/terminal_sequences.h"

namespace vell::platform {

using namespace sequences;

void TerminalScreen::ScrollRows(std::string& out, Ink& ink, int first, int last, int lines, bool pair,
                                Rows& shown, const Picture& picture) const {
  const int n = std::abs(lines);
  if (pair) {
    // Deleting lines pulls the rows below the band up, inserting as many
    // pushes them back: only the band moves.
    const bool below = last < terminalRows_ - 1;
    if (lines > 0) {
      MoveTo(out, ink, first, 0, picture, nullptr);
      out += Csi(n, 'M');
      ink.column = 0;
      if (below) {
        MoveTo(out, ink, last + 1 - n, 0, picture, nullptr);
        out += Csi(n, 'L');
      }
    } else {
      if (below) {
        MoveTo(out, ink, last + 1 - n, 0, picture, nullptr);
        out += Csi(n, 'M');
        ink.column = 0;
      }
      MoveTo(out, ink, first, 0, picture, nullptr);
      out += Csi(n, 'L');
    }
    ink.column = 0;
  } else {
    const bool region = first != 0 || last != terminalRows_ - 1;
    if (region) {
      out += "\x1b[";
      Append(out, first + 1);
      out += ';';
      Append(out, last + 1);
      out += 'r';
      ink.row = ink.column = 0;  // setting the margins homes the cursor
    }
    MoveTo(out, ink, first, 0, picture, nullptr);
    out += Csi(n, lines > 0 ? 'M' : 'L');
    ink.column = 0;
    if (region) {
      out += "\x1b[r";
      ink.row = ink.column = 0;
    }
  }
  const Look erased = ErasedLook(ink);
  if (lines > 0) {
    std::copy(shown.begin() + first + n, shown.begin() + last + 1, shown.begin() + first);
    for (int r = last + 1 - n; r <= last; ++r) shown[r].fill(erased);
  } else {
    std::copy_backward(shown.begin() + first, shown.begin() + last + 1 - n, shown.begin() + last + 1);
    for (int r = first; r < first + n; ++r) shown[r].fill(erased);
  }
}

std::optional<TerminalScreen::Move> TerminalScreen::FindMove(const Rows& target, const Picture& picture) const {
  // The longest run of rows that the terminal shows `lines` rows lower (or
  // higher), where they are not shown already.
  const int shownRows = std::min(terminalRows_, visibleRows_);
  const int shownColumns = std::min(terminalColumns_, visibleColumns_);
  // Rows compared by a hash first.
  IntIndexed<uint64_t, kMaxRows> targetHash, shownHash;
  auto hash = [shownColumns](const Row& row) {
    uint64_t h = 14695981039346656037ull;
    for (int c = 0; c < shownColumns; ++c) h = (h ^ row[c]) * 1099511628211ull;
    return h;
  };
  for (int r = 0; r < shownRows; ++r) targetHash[r] = hash(target[r]), shownHash[r] = hash(shown_[r]);
  auto sameRow = [&](int t, int s) {
    return targetHash[t] == shownHash[s] &&
           std::memcmp(target[t].data(), shown_[s].data(), sizeof(Look) * static_cast<size_t>(shownColumns)) == 0;
  };
  int bestGain = 0;
  Move move;
  for (int lines = 1 - shownRows; lines < shownRows; ++lines) {
    if (lines == 0) continue;
    int gain = 0, runStart = -1;
    for (int r = std::max(0, -lines); r <= std::min(shownRows, shownRows - lines); ++r) {
      const bool moved = r < shownRows && r + lines >= 0 && r + lines < shownRows && sameRow(r, r + lines);
      if (moved) {
        if (runStart < 0) runStart = r, gain = 0;
        gain += !sameRow(r, r);
        continue;
      }
      if (runStart >= 0 && gain > bestGain) {
        bestGain = gain;
        move.lines = lines;
        // The band holds the moved rows and the rows they open.
        move.first = lines > 0 ? runStart : runStart + lines;
        move.last = lines > 0 ? r - 1 + lines : r - 1;
      }
      runStart = -1;
    }
  }
  if (bestGain < 2) return std::nullopt;
  move.gain = bestGain;
  // The rows it opens are erased in the colour of their first blank; past
  // the shown part, erases keep the default colours.
  const bool beyond = shownRows < terminalRows_ || shownColumns < terminalColumns_;
  if (ink_.penKnown) move.pen = ink_.pen;
  if (beyond) {
    move.pen = Pen{};
    return move;
  }
  const int opened = move.lines > 0 ? move.last + 1 - move.lines : move.first;
  for (int r = opened; r < opened + std::abs(move.lines); ++r) {
    for (int c = 0; c < shownColumns; ++c) {
      const Pen& candidate = pens_[picture.cells[r][2 * c + 1]];
      if ((target[r][c] & kBlankLook) && !candidate.reverse && !candidate.underline) {
        move.pen = candidate;
        return move;
      }
    }
  }
  return move;
}

}  // namespace vell::platform
