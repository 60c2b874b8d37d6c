// The one-pass replace of every match. Replacing one match at a time moves
// the cursor to each match (fetching its line), replaces it in place (the
// text's tail moved once per match), and fetches the line again. For a
// match on a line that fetching leaves as it is (no trailing blanks to drop,
// no NUL or lone CR, narrow enough never to be broken), in a text with room
// to spare, all of that changes the text by the replacement alone and moves
// the window column by the cursor's column there; this pass does just that
// for a run of such matches, building the text after them in one buffer and
// moving the stored positions as each replacement would have.
//
// The window's top line needs no following: a forward run leaves the cursor
// line where a single jump from the run's first line to its last puts it
// (a line below the window lands on the last-but-one row either way).
#include "engine/blocks/replace_all.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/ascii.h"
#include "engine/blocks/search_match.h"
#include "engine/key_input.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"

namespace vell::engine {

namespace {

// The widest a line may get, its bytes counted with eight columns for each
// tab, for the pass to take a match on it: fetched, it is never broken and
// never loaded in part.
constexpr uint32_t kWidestLine = 240;

bool Holds(const uint8_t* bytes, size_t n, uint8_t b) { return n != 0 && std::memchr(bytes, b, n) != nullptr; }

// Bytes that would make a line's fetch or its columns other than one per byte.
bool HoldsLineBytes(const uint8_t* bytes, size_t n) {
  return Holds(bytes, n, ascii::kCr) || Holds(bytes, n, ascii::kLf) || Holds(bytes, n, ascii::kNul) ||
         Holds(bytes, n, ascii::kTab);
}

// The display column after `n` bytes that continue a line from `column`: a
// tab runs on to the next stop of eight, an LF starts the next line.
uint32_t Advance(uint32_t column, const uint8_t* bytes, size_t n) {
  if (const void* lf = n != 0 ? memrchr(bytes, ascii::kLf, n) : nullptr) {
    const size_t after = static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes) + 1;
    column = 0;
    bytes += after;
    n -= after;
  }
  if (!Holds(bytes, n, ascii::kTab)) return column + static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) column = bytes[i] == ascii::kTab ? (column / 8 + 1) * 8 : column + 1;
  return column;
}

// The line of a match, as the text holds it before the pass replaces on it.
struct LineFacts {
  uint16_t start = 0;  // its first byte
  uint16_t cr = 0;     // the CR before its LF
  uint32_t width = 0;  // its bytes, tabs counted as eight columns
  bool plain = false;  // fetched and stored as it is: no NUL, lone CR or trailing blank
  uint32_t replaced = 0;
};

// The facts of the line holding offset s of `text` (whose LF sentinel
// stands at `end`).
LineFacts FactsOf(const uint8_t* text, uint16_t s, uint16_t end) {
  LineFacts line;
  const uint16_t first{kTextStart};
  const void* lf = memrchr(text + first, ascii::kLf, s - first);
  line.start = lf ? static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - text + 1) : first;
  const auto* next = static_cast<const uint8_t*>(std::memchr(text + s, ascii::kLf, uint32_t{end} + 1 - s));
  const auto at = static_cast<uint16_t>(next - text);
  if (at == 0 || at - 1 < s || text[at - 1] != ascii::kCr) return line;
  line.cr = static_cast<uint16_t>(at - 1);
  const uint8_t* content = text + line.start;
  const size_t length = line.cr - line.start;
  const auto tabs = static_cast<uint32_t>(std::count(content, content + length, ascii::kTab));
  line.width = static_cast<uint32_t>(length) + 7 * tabs;
  line.plain = length != 0 && !Holds(content, length, ascii::kCr) && !Holds(content, length, ascii::kNul) &&
               content[length - 1] != ascii::kSpace;
  return line;
}

}  // namespace

bool CanReplaceInOnePass(const Engine& e) {
  const WorkArea& wa = e.wa;
  const uint8_t options = wa.searchOptions;
  const bool every = (options & (SO_GLOBAL | SO_IN_BLOCK)) != 0;
  const bool plainCompare = (options & (SO_BACKWARD | SO_SOUNDS_LIKE)) == 0;
  return e.machine.onePassReplace && (options & SO_REPLACE) && (options & SO_NO_ASK) && every && plainCompare &&
         wa.findString.length != 0 && !HoldsLineBytes(wa.findString.chars, wa.findString.length) &&
         !HoldsLineBytes(wa.replaceString.chars, wa.replaceString.length);
}

WorkOffset ReplaceInOnePass(Engine& e, WorkOffset c) {
  WorkArea& wa = e.wa;
  const Pattern find{wa.findString.chars, wa.findString.length};
  const uint8_t* replacement = wa.replaceString.chars;
  const uint16_t r = wa.replaceString.length;
  const uint16_t n = find.length;
  const int32_t delta = int32_t{r} - int32_t{n};
  const uint16_t end{e.TextEnd()};
  uint8_t* text = e.Span(WorkOffset{0}, uint32_t{end} + 1);
  const uint16_t begin{wa.searchBegin};
  const uint16_t rangeEnd{wa.searchEnd};
  const uint16_t origin{c};
  const bool wholeWord = (wa.searchOptions & SO_WHOLE_WORD) != 0;
  // While a key waits, one match at a time goes to no match's line, and so
  // changes nothing but the text; a key that waits now waits until the
  // command ends.
  const bool visits = !KeyReady(e);

  // The text replaced so far, from `origin` to the read point `p` of the
  // text as it stands; the matches' first bytes there.
  std::vector<uint8_t> out;
  std::vector<uint16_t> starts;
  uint16_t p = origin;
  LineFacts line = FactsOf(text, p, end);
  uint16_t lastLine = line.start;
  // The display column at p in the text as replaced, and the cursor's
  // columns as the fetches for the matches would leave them.
  uint32_t column = Advance(0, text + line.start, p - line.start);
  uint8_t leftColumn = wa.leftColumn;
  uint8_t cursorColumn = wa.cursorColumn;
  uint16_t lineCursor{wa.lineCursor};
  int32_t grown = 0;

  for (;;) {
    // The next match in the text as replaced: the bytes from p on are those
    // of the text as it stands; only the byte before p, which a whole-word
    // test reads, is the replaced text's, and stands there while it looks.
    uint8_t kept = 0;
    const bool patch = wholeWord && !out.empty();
    if (patch) {
      kept = text[p - 1];
      text[p - 1] = out.back();
    }
    const std::optional<SearchHit> hit = SearchStep({text, begin, rangeEnd}, find, wa.searchOptions, p);
    if (patch) text[p - 1] = kept;
    if (!hit) break;

    const uint16_t s = hit->start;
    if (delta > 0) {
      const int32_t left = static_cast<int32_t>(Wide(wa.control.textLimit)) - (int32_t{end} + grown + delta);
      if (left < kLowSpace) break;
    }
    if (visits) {
      if (s > line.cr) line = FactsOf(text, s, end);
      const int32_t widest = std::max<int32_t>(0, delta * static_cast<int32_t>(line.replaced + 1));
      if (!line.plain || line.width + static_cast<uint32_t>(widest) > kWidestLine) break;
      // The cursor's visit just after the match, before it is replaced.
      const uint32_t atMatch = Advance(column, text + p, s - p);
      const auto visit = static_cast<uint8_t>(Advance(atMatch, text + s, n));
      const int shown = int{visit} - leftColumn;
      if (shown < 0) {
        leftColumn = visit;
        cursorColumn = 0;
      } else if (shown >= wa.lastColumn) {
        leftColumn = static_cast<uint8_t>(leftColumn + (shown - wa.lastColumn + 1));
        cursorColumn = static_cast<uint8_t>(wa.lastColumn - 1);
      } else {
        cursorColumn = static_cast<uint8_t>(shown);
      }
      lineCursor = visit;
      column = Advance(atMatch, replacement, r);
      ++line.replaced;
      lastLine = line.start;
    }

    out.insert(out.end(), text + p, text + s);
    out.insert(out.end(), replacement, replacement + r);
    p = static_cast<uint16_t>(s + n);
    grown += delta;
    starts.push_back(s);
  }
  if (starts.empty()) return c;

  // The text after the last match moves once, with its sentinel, and the
  // replaced part is put before it.
  const uint32_t tail = uint32_t{end} - p + 1;
  std::memmove(e.Span(WorkOffset{static_cast<uint16_t>(origin + out.size())}, tail), text + p, tail);
  std::memcpy(text + origin, out.data(), out.size());
  wa.control.textLength = WorkOffset{static_cast<uint16_t>(end + grown)};
  ++e.machine.probes.textMoves;
  e.wa.editFlags &= static_cast<uint8_t>(~(EF_LINE_LOADED | EF_LINE_PARTIAL));

  // The cursor line is the last match's, as its fetch left it; every stored
  // position then moves as each replacement in turn moved it.
  if (visits) {
    wa.lineStart = WorkOffset{lastLine};
    wa.leftColumn = leftColumn;
    wa.cursorColumn = cursorColumn;
    wa.lineCursor = Column{lineCursor};
  }
  if (delta != 0) {
    for (size_t i = 0; i < starts.size(); ++i) {
      FixPositions(e, WorkOffset{static_cast<uint16_t>(starts[i] + static_cast<int32_t>(i) * delta)}, delta);
    }
  }
  e.SetModified();
  RequestRedraw(e);
  return WorkOffset{static_cast<uint16_t>(origin + out.size())};
}

}  // namespace vell::engine
