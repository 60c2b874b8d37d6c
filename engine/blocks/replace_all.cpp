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

namespace {

// One pass from a continuation: the text replaced so far (from `origin_`
// to the read point `p_` of the text as it stands) and what the fetches
// for its matches would have left of the cursor.
class OnePass {
 public:
  OnePass(Engine& e, WorkOffset c)
      : e_(e),
        wa_(e.wa),
        find_{wa_.findString.chars, wa_.findString.length},
        n_(find_.length),
        r_(wa_.replaceString.length),
        delta_(int32_t{r_} - int32_t{n_}),
        end_(e.TextEnd()),
        text_(e.Span(WorkOffset{0}, uint32_t{end_} + 1)),
        origin_(c),
        p_(origin_),
        // While a key waits, one match at a time goes to no match's line,
        // and so changes nothing but the text; a key that waits now waits
        // until the command ends.
        visits_(!KeyReady(e)),
        line_(FactsOf(text_, p_, end_)),
        lastLine_(line_.start),
        column_(Advance(0, text_ + line_.start, p_ - line_.start)),
        leftColumn_(wa_.leftColumn),
        cursorColumn_(wa_.cursorColumn),
        lineCursor_(wa_.lineCursor) {}

  // Replaces matches while each takes nothing more; the continuation after
  // the last, or the one it began with.
  WorkOffset Run() {
    while (const std::optional<uint16_t> s = NextMatch()) {
      if (!Takes(*s)) break;
      if (visits_) Visit(*s);
      out_.insert(out_.end(), text_ + p_, text_ + *s);
      out_.insert(out_.end(), wa_.replaceString.chars, wa_.replaceString.chars + r_);
      p_ = static_cast<uint16_t>(*s + n_);
      grown_ += delta_;
      starts_.push_back(*s);
    }
    if (starts_.empty()) return WorkOffset{origin_};
    Commit();
    return WorkOffset{static_cast<uint16_t>(origin_ + out_.size())};
  }

 private:
  // The next match in the text as replaced: the bytes from p on are those
  // of the text as it stands; only the byte before p, which a whole-word
  // test reads, is the replaced text's, and stands there while it looks.
  std::optional<uint16_t> NextMatch() {
    const bool patch = (wa_.searchOptions & SO_WHOLE_WORD) != 0 && !out_.empty();
    const uint8_t kept = patch ? text_[p_ - 1] : 0;
    if (patch) text_[p_ - 1] = out_.back();
    const std::optional<SearchHit> hit =
        SearchStep({text_, uint16_t{wa_.searchBegin}, uint16_t{wa_.searchEnd}}, find_, wa_.searchOptions, p_);
    if (patch) text_[p_ - 1] = kept;
    if (!hit) return std::nullopt;
    return hit->start;
  }

  // Whether the match at s needs nothing but its replacement: room to spare
  // in the text, and a line that its fetches leave as it is.
  bool Takes(uint16_t s) {
    if (delta_ > 0) {
      const int32_t left = static_cast<int32_t>(Wide(wa_.control.textLimit)) - (int32_t{end_} + grown_ + delta_);
      if (left < kLowSpace) return false;
    }
    if (!visits_) return true;
    if (s > line_.cr) line_ = FactsOf(text_, s, end_);
    const int32_t widest = std::max<int32_t>(0, delta_ * static_cast<int32_t>(line_.replaced + 1));
    return line_.plain && line_.width + static_cast<uint32_t>(widest) <= kWidestLine;
  }

  // The cursor's visit just after the match at s, before it is replaced:
  // the window column follows it as the cursor's column does.
  void Visit(uint16_t s) {
    const uint32_t atMatch = Advance(column_, text_ + p_, s - p_);
    const auto visit = static_cast<uint8_t>(Advance(atMatch, text_ + s, n_));
    const int shown = int{visit} - leftColumn_;
    if (shown < 0) {
      leftColumn_ = visit;
      cursorColumn_ = 0;
    } else if (shown >= wa_.lastColumn) {
      leftColumn_ = static_cast<uint8_t>(leftColumn_ + (shown - wa_.lastColumn + 1));
      cursorColumn_ = static_cast<uint8_t>(wa_.lastColumn - 1);
    } else {
      cursorColumn_ = static_cast<uint8_t>(shown);
    }
    lineCursor_ = visit;
    column_ = Advance(atMatch, wa_.replaceString.chars, r_);
    ++line_.replaced;
    lastLine_ = line_.start;
  }

  // The text after the last match moves once, with its sentinel, and the
  // replaced part is put before it. The cursor line is the last match's, as
  // its fetch left it; every stored position then moves as each replacement
  // in turn moved it.
  void Commit() {
    const uint32_t tail = uint32_t{end_} - p_ + 1;
    std::memmove(e_.Span(WorkOffset{static_cast<uint16_t>(origin_ + out_.size())}, tail), text_ + p_, tail);
    std::memcpy(text_ + origin_, out_.data(), out_.size());
    wa_.control.textLength = WorkOffset{static_cast<uint16_t>(end_ + grown_)};
    ++e_.machine.probes.textMoves;
    wa_.editFlags &= static_cast<uint8_t>(~(EF_LINE_LOADED | EF_LINE_PARTIAL));
    if (visits_) {
      wa_.lineStart = WorkOffset{lastLine_};
      wa_.leftColumn = leftColumn_;
      wa_.cursorColumn = cursorColumn_;
      wa_.lineCursor = Column{lineCursor_};
    }
    if (delta_ != 0) {
      for (size_t i = 0; i < starts_.size(); ++i) {
        const auto at = static_cast<uint16_t>(starts_[i] + static_cast<int32_t>(i) * delta_);
        FixPositions(e_, WorkOffset{at}, delta_);
      }
    }
    e_.SetModified();
    RequestRedraw(e_);
  }

  Engine& e_;
  WorkArea& wa_;
  const Pattern find_;
  const uint16_t n_, r_;
  const int32_t delta_;
  const uint16_t end_;
  uint8_t* const text_;
  const uint16_t origin_;
  uint16_t p_;
  const bool visits_;
  std::vector<uint8_t> out_;
  std::vector<uint16_t> starts_;  // the matches' first bytes in the text as it stands
  int32_t grown_ = 0;
  LineFacts line_;
  uint16_t lastLine_;
  uint32_t column_;  // the display column at p_ in the text as replaced
  uint8_t leftColumn_, cursorColumn_;
  uint16_t lineCursor_;
};

}  // namespace

WorkOffset ReplaceInOnePass(Engine& e, WorkOffset c) { return OnePass(e, c).Run(); }

}  // namespace vell::engine
