// Find, Replace and RepeatFind: the three prompts, the option letters and
// the count, the search loop over the text in place (forward or backward,
// the whole text or the block, the n-th match or every match), and the
// replacement with its question and alternating cursor.
//
// The search fetches lines only to show where it is; it never edits them.
// A line shown at the question loses its trailing blanks, as any line the
// cursor passes through does, but only where that moves nothing the search
// holds; otherwise, and for every other line it fetched, the copy is
// dropped, not stored: storing would drop the line's trailing blanks and NUL
// bytes and so move the text under the match positions (a match may itself
// end in blanks, a replacement may leave blanks at a line's end). Fetching a
// line too long for the LineBuffer breaks it, which moves the text too; the
// search keeps its positions in step with that break.
#include "engine/blocks/search.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/ascii.h"
#include "engine/blocks/replace_all.h"
#include "engine/blocks/search_match.h"
#include "engine/key_input.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_buffer.h"
#include "engine/text/window.h"
#include "platform/keys.h"

namespace vell::engine {

namespace {

constexpr uint8_t kCtrlY = platform::keys::ControlCode('Y');
// "Replace (Y/N): " with Y and N marked for the normal attribute; the
// output position is then column 15 of the status row.
constexpr char kReplaceQuestion[] = "Replace (\xD9/\xCE): ";
constexpr uint8_t kAnswerColumn = 15;
constexpr int kKeyTestsPerPlace = 4;
constexpr uint16_t kBlinkPause = 100;

bool Has(const Engine& e, uint8_t bits) { return (e.wa.searchOptions & bits) != 0; }
// G and L both take every match; they differ only in the range.
bool Global(const Engine& e) { return Has(e, SO_GLOBAL | SO_IN_BLOCK); }
bool Backward(const Engine& e) { return Has(e, SO_BACKWARD); }

// The text's final CR, the one appended for the run: it ends the range and
// is never searched.
WorkOffset FinalCr(const Engine& e) { return e.TextEnd() - 1; }

WorkOffset ClampToText(const Engine& e, WorkOffset p) {
  if (p < e.TextStart()) return e.TextStart();
  return p > FinalCr(e) ? FinalCr(e) : p;
}

// The search range for the comparisons, which index their bytes by number:
// here by WorkArea offset, the bytes up to the range's end checked to lie in
// the WorkArea.
SearchRange Range(Engine& e) {
  const WorkArea& wa = e.wa;
  return {e.Span(WorkOffset{0}, Wide(wa.searchEnd)), uint16_t{wa.searchBegin}, uint16_t{wa.searchEnd}};
}
Pattern FindPattern(const Engine& e) { return {e.wa.findString.chars, e.wa.findString.length}; }

// Digits anywhere form one count (16 bits, wrapping); W U N G B S set their
// bit; L sets the block as the range and clears G; anything else is ignored.
void ParseOptions(Engine& e) {
  WorkArea& wa = e.wa;
  const PromptBuffer<10>& options = wa.optionString;
  for (uint8_t i = 0; i < options.length; ++i) {
    const uint8_t ch = options.chars[i];
    if (ch >= '0' && ch <= '9') {
      wa.searchCount = static_cast<uint16_t>(wa.searchCount * 10u + (ch - '0'));
      continue;
    }
    switch (UpperCase(ch)) {
      case 'W': wa.searchOptions |= SO_WHOLE_WORD; break;
      case 'U': wa.searchOptions |= SO_IGNORE_CASE; break;
      case 'N': wa.searchOptions |= SO_NO_ASK; break;
      case 'G': wa.searchOptions |= SO_GLOBAL; break;
      case 'B': wa.searchOptions |= SO_BACKWARD; break;
      case 'S': wa.searchOptions |= SO_SOUNDS_LIKE; break;
      case 'L':
        wa.searchOptions = static_cast<uint8_t>((wa.searchOptions | SO_IN_BLOCK) & ~SO_GLOBAL);
        // The block's limits, shown or not; held inside the text so that
        // the search never reads past it.
        wa.searchEnd = ClampToText(e, wa.control.blockEnd);
        wa.searchBegin = ClampToText(e, wa.control.blockBegin);
        break;
      default: break;
    }
  }
}

// The bytes the replacement of the match at `start` takes: as many as the
// find string has (a sound-alike match can be shorter or longer than that),
// but never past the range's end, so that the text's final CR and the text
// after the block stay.
uint16_t ReplacedLength(const Engine& e, WorkOffset start) {
  const WorkOffset end = e.wa.searchEnd;
  const uint16_t room = start < end ? static_cast<uint16_t>(end - start) : 0;
  return std::min<uint16_t>(e.wa.findString.length, room);
}

// Forgets the LineBuffer's copy of the cursor line, which the search itself
// fetched and which equals the text.
void DropLine(Engine& e) { e.wa.editFlags &= static_cast<uint8_t>(~(EF_LINE_LOADED | EF_LINE_PARTIAL)); }

// The cursor line, just fetched to show the match at `searchPos`, stored
// without its trailing blanks when that removes only blanks after the match
// and not the start of the last replacement (`fence`); else dropped. The
// store removes the blanks where they stand, so that the match keeps its
// offset; the range limits move with the text, and `fence` is moved here.
void StoreShownLine(Engine& e, std::optional<WorkOffset>& fence) {
  WorkArea& wa = e.wa;
  // The line as the text has it: bytes up to its CR, none of them a NUL,
  // which the store would drop.
  WorkOffset cr = wa.lineStart;
  while (cr < e.TextEnd() && e.At(cr) != ascii::kCr && e.At(cr) != ascii::kLf && e.At(cr) != ascii::kNul) ++cr;
  WorkOffset content = cr;
  while (content > wa.lineStart && e.At(content - 1) == ascii::kSpace) --content;
  const uint16_t blanks = static_cast<uint16_t>(cr - content);
  const bool fenceClear = !fence || *fence <= content || *fence >= cr;
  const bool safe = blanks != 0 && cr < e.TextEnd() && e.At(cr) == ascii::kCr && !LinePartial(e) &&
                    Wide(wa.searchPos) + ReplacedLength(e, wa.searchPos) <= Wide(content) && fenceClear;
  if (!safe) {
    DropLine(e);
    return;
  }
  StoreLineTrimmed(e);
  if (fence && *fence >= cr) fence = *fence - blanks;
}

// A line break that fetching the cursor line has inserted since the text
// ended at `endBefore` (the line was too long for the LineBuffer): the
// offset of the inserted CR, the first of the cursor line, and how far the
// text after it moved.
struct LineBreak {
  WorkOffset at;
  uint16_t moved;
};
std::optional<LineBreak> BreakSince(Engine& e, WorkOffset endBefore) {
  if (e.TextEnd() == endBefore) return std::nullopt;
  WorkOffset q = e.wa.lineStart;
  while (q < e.TextEnd() && e.At(q) != ascii::kCr) ++q;
  return LineBreak{q, static_cast<uint16_t>(e.TextEnd() - endBefore)};
}

// Position p after the break: a byte (`onByte`) at the break moves with
// the text; a place between two bytes moves only when it lies after it.
WorkOffset Follow(WorkOffset p, bool onByte, const LineBreak& cut) {
  const bool moves = onByte ? p >= cut.at : p > cut.at;
  return moves ? p + cut.moved : p;
}

// MoveToOffset(p) from a line the search fetched; when p's line breaks and
// p moves with the break, again to where p went. `onByte`: p is a match's
// first byte (backward), else the place just after a match.
void MoveCursorTo(Engine& e, WorkOffset p, bool onByte) {
  for (;;) {
    DropLine(e);
    const WorkOffset before = e.TextEnd();
    MoveToOffset(e, p);
    const std::optional<LineBreak> cut = BreakSince(e, before);
    if (!cut || Follow(p, onByte, *cut) == p) return;
    p = Follow(p, onByte, *cut);
  }
}

// Scrolls the window sideways, when the match at `searchPos` begins on the
// cursor line (just fetched), so that the question shows what it asks about: the match's
// first byte at least, all of it when it fits beside the cursor, which
// stays in the window.
void ShowMatch(Engine& e) {
  WorkArea& wa = e.wa;
  if (wa.searchPos < wa.lineStart || !LineLoaded(e)) return;
  const int first = uint16_t{ColumnAfter(e, static_cast<uint16_t>(wa.searchPos - wa.lineStart))};
  const int last = uint16_t{ColumnAfter(e, static_cast<uint16_t>(wa.searchPos - wa.lineStart + ReplacedLength(e, wa.searchPos)))};
  const int cursor = wa.leftColumn + wa.cursorColumn;
  const int width = wa.lastColumn;
  int left = std::min<int>(wa.leftColumn, first);
  if (last - first <= width) left = std::max(left, last - width);
  left = std::clamp(left, std::max(0, cursor - width + 1), cursor);
  if (left == wa.leftColumn) return;
  wa.leftColumn = static_cast<uint8_t>(left);
  wa.cursorColumn = static_cast<uint8_t>(cursor - left);
  ShowCursorLine(e);
  RequestRedraw(e);
}

// Asks "Replace (Y/N): " with the cursor alternating between the match and
// the answer's place until a key comes. Yes for Y, y and ^Y; ^U abandons the
// command.
bool AskReplace(Engine& e) {
  OpenMessageRow(e);
  WriteMarkedText(e, kReplaceQuestion);
  // Four key tests and pauses in one place; false once a key is ready.
  auto waitAt = [&e](auto place) {
    place();
    for (int i = 0; i < kKeyTestsPerPlace; ++i) {
      if (KeyReady(e)) return false;
      Pause(e, kBlinkPause);
    }
    return true;
  };
  while (waitAt([&e] { PlaceCursor(e); }) && waitAt([&e] { SetCursor(e, kAnswerColumn, 0); })) {
  }
  const uint8_t key = ReadKeyByte(e);
  CheckAbort(e, key);
  // An extended key is one other key: its scan code goes with it.
  if (key == 0x00) {
    ReadKeyByte(e);
    return false;
  }
  return UpperCase(key) == 'Y' || key == kCtrlY;
}

// The match at `searchPos`, with continuation c: asks unless N, replaces,
// and gives the continuation after the replacement (forward: just past it,
// never inside it; backward: its start), or c when the match is passed
// over. Nothing when showing the match broke its line and so moved the
// text: `searchPos` has been moved along and the search looks again.
// `fence`: backward, the start of the last replacement, which later matches
// may not reach into; it is set here and moved with the text.
std::optional<WorkOffset> ReplaceMatch(Engine& e, WorkOffset c, std::optional<WorkOffset>& fence) {
  WorkArea& wa = e.wa;
  const bool noAsk = Has(e, SO_NO_ASK);
  DropLine(e);
  // While the user types ahead, a no-ask replace skips every screen update.
  if (!(noAsk && KeyReady(e))) {
    const WorkOffset before = e.TextEnd();
    MoveToOffset(e, c);
    if (const std::optional<LineBreak> cut = BreakSince(e, before)) {
      wa.searchPos = Follow(wa.searchPos, true, *cut);
      if (fence) fence = Follow(*fence, true, *cut);
      return std::nullopt;
    }
    if (!noAsk) ShowMatch(e);
    StoreShownLine(e, fence);
    // Only a question needs the window drawn now: a replace without one is
    // drawn once, when it ends, from the same window it leaves.
    if (!noAsk) {
      UpdateWindow(e);
      if (!AskReplace(e)) return c;
    }
  }

  const WorkOffset s = wa.searchPos;
  const uint16_t n = ReplacedLength(e, s);
  const uint16_t r = wa.replaceString.length;
  e.SetModified();
  if (n > r) TextDelete(e, s, static_cast<uint16_t>(n - r));
  if (n < r) TextInsert(e, s, static_cast<uint16_t>(r - n));
  std::memcpy(e.Span(s, r), wa.replaceString.chars, r);
  RequestRedraw(e);

  const bool backward = Backward(e);
  WorkOffset next = backward ? s : s + r;
  if (!KeyReady(e)) {
    const WorkOffset before = e.TextEnd();
    EnsureLine(e);
    if (const std::optional<LineBreak> cut = BreakSince(e, before)) next = Follow(next, backward, *cut);
  }
  if (backward) fence = next;
  return next;
}

// The body of the three commands, with `searchOptions` as the command set
// it and the strings as the prompts left them.
void RunSearch(Engine& e) {
  WorkArea& wa = e.wa;
  StoreLineTrimmed(e);
  wa.searchPos = CursorTextOffset(e);
  wa.searchCount = 0;
  wa.searchEnd = FinalCr(e);
  wa.searchBegin = e.TextStart();
  ParseOptions(e);
  if (wa.searchCount < 2) wa.searchCount = 1;

  const bool global = Global(e);
  const bool backward = Backward(e);
  if (global) wa.searchPos = backward ? wa.searchEnd : wa.searchBegin;
  // An empty find string matches where the search stands without moving
  // on, so a command that takes every match would take it without end: it
  // finds nothing.
  bool searching = !(global && wa.findString.length == 0);
  WorkOffset c = wa.searchPos;
  // Backward, a match that starts before a replacement could run on into
  // its bytes, or its own replacement could: such a match is passed over, so
  // that a replacement is never searched or replaced again in either
  // direction.
  std::optional<WorkOffset> fence;
  const bool onePass = CanReplaceInOnePass(e);
  auto reach = [&e](const SearchHit& h) {
    return std::max<uint32_t>(h.end, Wide(WorkOffset{h.start}) + ReplacedLength(e, WorkOffset{h.start}));
  };
  while (searching) {
    wa.searchPos = c;
    std::optional<SearchHit> hit = SearchStep(Range(e), FindPattern(e), wa.searchOptions, uint16_t{c});
    while (hit && fence && reach(*hit) > Wide(*fence)) {
      hit = SearchStep(Range(e), FindPattern(e), wa.searchOptions, hit->start);
    }
    if (!hit) break;
    wa.searchPos = WorkOffset{hit->start};
    c = WorkOffset{hit->continuation};
    if (Has(e, SO_REPLACE)) {
      const std::optional<WorkOffset> next = ReplaceMatch(e, c, fence);
      if (!next) {
        // The same match again, where the text has moved it.
        c = backward ? wa.searchPos + 1 : wa.searchPos;
        continue;
      }
      c = *next;
      if (onePass) c = ReplaceInOnePass(e, c);
    }
    if (global) continue;
    if (--wa.searchCount != 0) continue;
    MoveCursorTo(e, c, backward);
    return;
  }

  // No (further) match: the continuation of the last match, or the start.
  MoveCursorTo(e, ClampToText(e, wa.searchPos), backward);
  if (global) return;
  ShowMessageAndWait(e, {"Search string not found"});
}

// The "Options" prompt; the hardware cursor then waits in the status row's
// last column while the search runs.
void AskOptions(Engine& e) {
  OpenMessageRow(e);
  PromptText(e, "Options");
  ReadAnswer(e, &e.wa.optionString.capacity);
  SetCursor(e, e.wa.lastColumn, 0);
}

void AskFindString(Engine& e) {
  FinishAndOpenMessageRow(e);
  PromptText(e, "Find");
  ReadAnswer(e, &e.wa.findString.capacity);
}

}  // namespace

void Find(Engine& e) {
  AskFindString(e);
  AskOptions(e);
  e.wa.searchOptions = 0;
  RunSearch(e);
}

void Replace(Engine& e) {
  AskFindString(e);
  OpenMessageRow(e);
  PromptText(e, "Replace with");
  ReadAnswer(e, &e.wa.replaceString.capacity);
  AskOptions(e);
  e.wa.searchOptions = SO_REPLACE;
  RunSearch(e);
}

void RepeatFind(Engine& e) {
  ShowPendingKeys(e);
  RunSearch(e);
}

}  // namespace vell::engine
