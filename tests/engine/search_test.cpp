// Find and replace: the comparisons on their own, then the commands through
// the scripted host: a text and keys in; the text, the cursor and the
// messages that the status row showed out.
#include "engine/blocks/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/blocks/search_match.h"
#include "engine/screen.h"
#include "support/harness.h"

namespace vell::engine {
namespace {

using test::Harness;

// ---- The comparisons ------------------------------------------------------

enum class Compare { Exact, IgnoreCase, SoundsLike };

struct MatchCase {
  Compare compare;
  const char* text;  // the whole range
  const char* find;
  uint16_t at;
  std::optional<uint16_t> end;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.find << "\" at " << c.at << " in \"" << c.text << '"'; }

TEST(SearchMatch, ComparesFromACandidate) {
  const MatchCase cases[] = {
      {Compare::Exact, "xabc", "abc", 1, 4},
      {Compare::Exact, "xabC", "abc", 1, std::nullopt},
      {Compare::Exact, "xab", "abc", 1, std::nullopt},  // would run past the range
      {Compare::IgnoreCase, "ABC", "abc", 0, 3},
      {Compare::IgnoreCase, "aBc", "abc", 0, 3},
      {Compare::IgnoreCase, "A1b", "a1B", 0, 3},
      {Compare::IgnoreCase, "`x", "@x", 0, std::nullopt},  // differ in bit 20h, but no letters
      {Compare::IgnoreCase, "{", "[", 0, std::nullopt},
      {Compare::IgnoreCase, "\x11", "1", 0, std::nullopt},
      {Compare::IgnoreCase, "AB", "abc", 0, std::nullopt},
      {Compare::SoundsLike, "SMYTHE ", "SMITH", 0, 6},  // the silent letters after it belong to it
      {Compare::SoundsLike, "SMITT ", "SMITH", 0, 5},   // a repeated code is one sound
      {Compare::SoundsLike, "SMITHS", "SMITH", 0, 5},   // ends before the S
      {Compare::SoundsLike, "smith", "SMITH", 0, 5},
      {Compare::SoundsLike, "SNITH", "SMITH", 0, 5},    // M and N share a code
      {Compare::SoundsLike, "SMIDH", "SMITH", 0, 5},    // D and T too
      {Compare::SoundsLike, "SLITH", "SMITH", 0, std::nullopt},
      {Compare::SoundsLike, "AB", "AQB", 0, 2},  // Q is silent
      {Compare::SoundsLike, "AB", "AKB", 0, std::nullopt},
      {Compare::SoundsLike, "R7D9", "R2D2", 0, 4},  // digits are one sound
      {Compare::SoundsLike, "a,b", "a.b", 0, 3},    // and punctuation another
      {Compare::SoundsLike, "a\x01" "b", "a\xe9" "b", 0, 3},  // and control and high bytes a third
      {Compare::SoundsLike, "a b", "a.b", 0, 3},
      {Compare::SoundsLike, "a1b", "a.b", 0, std::nullopt},
      {Compare::SoundsLike, "SMI", "SMITH", 0, std::nullopt},  // the range ends first
      {Compare::SoundsLike, "`MITH", "@MITH", 0, std::nullopt},
  };
  for (const MatchCase& c : cases) {
    const SearchRange range{reinterpret_cast<const uint8_t*>(c.text), 0, static_cast<uint16_t>(std::strlen(c.text))};
    const Pattern p{reinterpret_cast<const uint8_t*>(c.find), static_cast<uint8_t>(std::strlen(c.find))};
    std::optional<uint16_t> end;
    switch (c.compare) {
      case Compare::Exact: end = MatchExact(range, p, c.at); break;
      case Compare::IgnoreCase: end = MatchIgnoreCase(range, p, c.at); break;
      case Compare::SoundsLike: end = MatchSoundsLike(range, p, c.at); break;
    }
    EXPECT_EQ(end, c.end) << ::testing::PrintToString(c);
  }
}

TEST(SearchMatch, CharacterClasses) {
  EXPECT_EQ(charClass['Q'], 0x30);
  EXPECT_EQ(charClass['q'], 0x10);
  EXPECT_EQ(charClass['R'], 0x36);
  EXPECT_EQ(charClass['5'], 0x47);
  EXPECT_EQ(charClass[' '], 0x88);
  EXPECT_EQ(charClass['@'], 0x08);
  EXPECT_EQ(charClass['\r'], 0x09);
  EXPECT_EQ(charClass[0xE9], 0x09);
}

struct StepCase {
  const char* name;
  const char* bytes;
  uint16_t begin, end;  // the range within the bytes
  const char* find;
  uint8_t options;
  uint16_t from;
  std::optional<uint16_t> start;
  uint16_t continuation = 0;
};

TEST(SearchMatch, SearchStep) {
  const StepCase cases[] = {
      {"ForwardFromTheStart", "ab ab", 0, 5, "ab", 0, 0, 0, 2},
      {"ForwardFromInsideAMatch", "ab ab", 0, 5, "ab", 0, 1, 3, 5},
      {"BackwardFromAMatchFirstByte", "ab ab", 0, 5, "ab", SO_BACKWARD, 3, 0, 0},
      {"BackwardMayReachPastTheStart", "ab ab", 0, 5, "ab", SO_BACKWARD, 4, 3, 3},
      {"BackwardNothingBeforeTheRange", "ab ab", 2, 5, "ab", SO_BACKWARD, 3, std::nullopt},
      {"NotPastTheRangeEnd", "ab ab", 0, 4, "ab", 0, 1, std::nullopt},
      {"CaseBitAloneIsNoExactMatch", "Ab", 0, 2, "ab", 0, 0, std::nullopt},
      {"WordInsideTheRangeLimits", "xcatx", 1, 4, "cat", SO_WHOLE_WORD, 1, 1, 4},
      {"WordNeighboursInsideTheRange", "xcatx", 0, 5, "cat", SO_WHOLE_WORD, 0, std::nullopt},
      {"WordDigitNeighbour", "cat1 cat", 0, 8, "cat", SO_WHOLE_WORD, 0, 5, 8},
      {"WordPunctuationNeighbours", "(cat)", 0, 5, "cat", SO_WHOLE_WORD, 0, 1, 4},
      {"WordHighByteNeighbour", "\xe9" "cat", 0, 4, "cat", SO_WHOLE_WORD, 0, 1, 4},
      {"SoundsLikeTestsWords", "SMITHS SMYTHE", 0, 13, "SMITH", SO_SOUNDS_LIKE, 0, 7, 13},
      {"EmptyFindMatchesAtOnce", "ab", 0, 2, "", SO_BACKWARD, 2, 2, 2},
  };
  for (const StepCase& c : cases) {
    const SearchRange range{reinterpret_cast<const uint8_t*>(c.bytes), c.begin, c.end};
    const Pattern p{reinterpret_cast<const uint8_t*>(c.find), static_cast<uint8_t>(std::strlen(c.find))};
    const std::optional<SearchHit> hit = SearchStep(range, p, c.options, c.from);
    ASSERT_EQ(hit.has_value(), c.start.has_value()) << c.name;
    if (!hit) continue;
    EXPECT_EQ(hit->start, *c.start) << c.name;
    EXPECT_EQ(hit->continuation, c.continuation) << c.name;
  }
}

// ---- The commands -----------------------------------------------------------

std::string FindKeys(const std::string& find, const std::string& options) {
  return "^Q^F" + find + "<Enter>" + options + "<Enter>";
}
std::string ReplaceKeys(const std::string& find, const std::string& with, const std::string& options) {
  return "^Q^A" + find + "<Enter>" + with + "<Enter>" + options + "<Enter>";
}

// Records the status row (window row 0) each time the editor waits for a
// key, once per change.
class StatusRows {
 public:
  explicit StatusRows(Harness& h) {
    h.api.applicationEventProc = h.machine->procedures.Register([this, &h](uint16_t, uint16_t) -> uint32_t {
      const std::string row = h.ScreenRow(h.cb.windowTop).substr(h.cb.windowLeft, 78);
      if (rows.empty() || rows.back() != row) rows.push_back(row);
      return 0;
    });
  }
  bool Showed(const std::string& start) const {
    for (const std::string& row : rows) {
      if (row.compare(0, start.size(), start) == 0) return true;
    }
    return false;
  }
  // A message that waited for ESC, or a warning.
  std::optional<std::string> AnyMessage() const {
    for (const std::string& row : rows) {
      if (row.find("Press <ESC>") != std::string::npos || row.rfind("WARNING", 0) == 0) return row;
    }
    return std::nullopt;
  }
  std::vector<std::string> rows;
};

struct SearchCase {
  const char* name;
  std::string text;
  uint16_t start;  // text offset of the cursor when the run begins
  std::string keys;
  std::string after;  // the text afterwards
  uint16_t cursor;    // its text offset afterwards
  const char* message = "";  // the start of a message shown; "" for none at all
  uint16_t blockBegin = 0;
  uint16_t blockEnd = 0;
  std::optional<bool> modified = {};  // else: whether the text changed
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, TextCursorAndMessages) {
  const SearchCase& c = GetParam();
  Harness h;
  StatusRows status(h);
  h.SetText(c.text);
  h.cb.cursorOffset = c.start;
  h.cb.blockBegin = c.blockBegin;
  h.cb.blockEnd = c.blockEnd;
  // The run's end waits, so that a command's key tests find no key.
  ASSERT_EQ(h.Run(c.keys + "<idle:500>^K^D"), -1);
  EXPECT_EQ(h.Text(), c.after);
  EXPECT_EQ(h.cb.cursorOffset, c.cursor) << "cursor offset";
  EXPECT_EQ((h.cb.statusFlags & SF_MODIFIED) != 0, c.modified.value_or(c.after != c.text)) << "modified flag";
  if (*c.message != '\0') {
    EXPECT_TRUE(status.Showed(c.message)) << "expected " << c.message;
  } else {
    EXPECT_EQ(status.AnyMessage(), std::nullopt);
  }
  EXPECT_TRUE(h.host.ScriptDone());
}

const std::string kNotFound = "Search string not found. Press <ESC>";
const std::string kInterrupted = "*** INTERRUPTED. Press <ESC>";
const std::string k30 = "abcdefghijklmnopqrstuvwxyzABCD";
const std::string kTooLong = "Line too long - CR inserted. Press <ESC>";
// A second line too long for the LineBuffer: fetching it breaks it after
// column 242, which moves the match.
const std::string kLongLine = "top\r\n" + std::string(250, 'x') + "ab" + std::string(8, 'y');
const std::string kLongLineBroken = "top\r\n" + std::string(242, 'x') + "\r\n" + std::string(8, 'x');

INSTANTIATE_TEST_SUITE_P(
    Find, Search,
    ::testing::Values(
        SearchCase{"Count3", "ab ab ab ab", 0, FindKeys("ab", "3"), "ab ab ab ab", 8},
        SearchCase{"Count0", "ab ab ab ab", 0, FindKeys("ab", "0"), "ab ab ab ab", 2},
        SearchCase{"Count1", "ab ab ab ab", 0, FindKeys("ab", "1"), "ab ab ab ab", 2},
        SearchCase{"CountEmpty", "ab ab ab ab", 0, FindKeys("ab", ""), "ab ab ab ab", 2},
        SearchCase{"AMatchUnderTheCursorCounts", "ab ab ab ab", 3, FindKeys("ab", ""), "ab ab ab ab", 5},
        SearchCase{"DigitsAnywhereFormOneCount", std::string(15, 'a'), 0, FindKeys("a", "1x2"), std::string(15, 'a'), 12},
        SearchCase{"CountWrapsIn16Bits", "ab ab ab", 0, FindKeys("ab", "65538"), "ab ab ab", 5},
        SearchCase{"FewerMatchesThanTheCount", "ab ab", 0, FindKeys("ab", "3") + "<Esc>", "ab ab", 5, kNotFound.c_str()},
        SearchCase{"NotFoundLeavesTheCursor", "ab ab", 1, FindKeys("zz", "") + "x<Esc>", "ab ab", 1, kNotFound.c_str()},
        SearchCase{"PreviousAnswersOffered", "ab ab", 0, FindKeys("ab", "") + "^Q^F<Enter><Enter>", "ab ab", 5},
        SearchCase{"GlobalAfterTheLastMatch", "xab ab x", 7, FindKeys("ab", "G"), "xab ab x", 6},
        SearchCase{"GlobalNoMatchAtTheTextStart", "hello world", 5, FindKeys("zz", "G"), "hello world", 0},
        SearchCase{"GlobalBackwardNoMatchAtTheTextEnd", "hello", 2, FindKeys("zz", "GB"), "hello", 5},
        SearchCase{"GlobalBackwardOnTheFirstMatch", "x ab ab x", 8, FindKeys("ab", "gb"), "x ab ab x", 2},
        SearchCase{"InBlockHidden", "ab ab ab ab", 0, FindKeys("ab", "L"), "ab ab ab ab", 5, "", 3, 7},
        SearchCase{"InBlockClearsGlobal", "ab ab ab ab", 0, FindKeys("ab", "GL"), "ab ab ab ab", 5, "", 3, 7},
        SearchCase{"InBlockEmpty", "ab ab ab ab", 0, FindKeys("ab", "L"), "ab ab ab ab", 4, "", 4, 4},
        SearchCase{"InBlockReversed", "ab ab ab ab", 0, FindKeys("ab", "L"), "ab ab ab ab", 6, "", 6, 2},
        SearchCase{"BackwardFromAMatchFirstByte", "ab ab ab", 3, FindKeys("ab", "B"), "ab ab ab", 0},
        SearchCase{"BackwardCount2", "ab ab ab", 8, FindKeys("ab", "B2"), "ab ab ab", 3},
        SearchCase{"WordNotInsideCatsOrConcat", "cats concat cat", 0, FindKeys("cat", "W"), "cats concat cat", 15},
        SearchCase{"WordInASentence", "a cat.", 0, FindKeys("cat", "w"), "a cat.", 5},
        SearchCase{"WordAtTheTextStartAndEnd", "cat", 0, FindKeys("cat", "W"), "cat", 3},
        SearchCase{"WordOnlyInside", "cats concat", 0, FindKeys("cat", "W") + "<Esc>", "cats concat", 0, kNotFound.c_str()},
        SearchCase{"WordAtTheBlockLimits", "xcatx", 0, FindKeys("cat", "LW"), "xcatx", 4, "", 1, 4},
        SearchCase{"IgnoreCase", "xx ABC aBc", 0, FindKeys("abc", "U"), "xx ABC aBc", 6},
        SearchCase{"IgnoreCaseSecond", "xx ABC aBc", 0, FindKeys("abc", "2u"), "xx ABC aBc", 10},
        SearchCase{"CaseCountsWithoutU", "xx ABC aBc", 0, FindKeys("abc", "") + "<Esc>", "xx ABC aBc", 0, kNotFound.c_str()},
        SearchCase{"OnlyLettersFold", "`x @x", 0, FindKeys("@x", "U"), "`x @x", 5},
        SearchCase{"SoundsLikeSmythe", "SMITHS SMYTHE SMITT", 0, FindKeys("SMITH", "S"), "SMITHS SMYTHE SMITT", 13},
        SearchCase{"SoundsLikeSmitt", "SMITHS SMYTHE SMITT", 0, FindKeys("SMITH", "2S"), "SMITHS SMYTHE SMITT", 19},
        SearchCase{"SoundsLikeNotSmiths", "SMITHS", 0, FindKeys("SMITH", "S") + "<Esc>", "SMITHS", 0, kNotFound.c_str()},
        SearchCase{"AcrossALineEnd", "ab\r\ncd", 0, FindKeys("b^P^M^P^Jc", ""), "ab\r\ncd", 5},
        SearchCase{"ThirtyCharacters", "x" + k30 + "!", 0, FindKeys(k30 + "!", ""), "x" + k30 + "!", 31},
        SearchCase{"CtrlUAtThePrompt", "ab ab", 0, "^Q^Fab^U<Esc>", "ab ab", 0, kInterrupted.c_str()},
        SearchCase{"CtrlUAtTheOptions", "ab ab", 0, "^Q^Fab<Enter>G^U<Esc>", "ab ab", 0, kInterrupted.c_str()},
        SearchCase{"RepeatFindAfterFind", "ab ab", 0, FindKeys("ab", "") + "^L", "ab ab", 5},
        SearchCase{"RepeatFindBeforeAnyFind", "abc  \r\nxyz", 0, "<End><Right><Right><Right>^L", "abc\r\nxyz", 3, "", 0, 0, false},
        SearchCase{"LongLineBrokenBeforeTheMatch", kLongLine, 0, FindKeys("ab", "") + "<Esc>",
                   kLongLineBroken + "ab" + std::string(8, 'y'), 259, kTooLong.c_str(), 0, 0, false},
        SearchCase{"LongLineBrokenAtABackwardMatch", "top\r\n" + std::string(242, 'x') + "ab" + std::string(10, 'y') + "\r\nend",
                   261, FindKeys("ab", "B") + "<Esc>", "top\r\n" + std::string(242, 'x') + "\r\nab" + std::string(10, 'y') + "\r\nend",
                   249, kTooLong.c_str(), 0, 0, false},
        SearchCase{"EmptyGlobalFind", "ab ab", 3, FindKeys("", "G"), "ab ab", 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Replace, Search,
    ::testing::Values(
        SearchCase{"AnsweredY", "a a", 0, ReplaceKeys("a", "b", "") + "Y", "b a", 1},
        SearchCase{"AnsweredLowerY", "a a", 0, ReplaceKeys("a", "b", "") + "y", "b a", 1},
        SearchCase{"AnsweredCtrlY", "a a", 0, ReplaceKeys("a", "b", "") + "^Y", "b a", 1},
        SearchCase{"AnsweredN", "a a", 0, ReplaceKeys("a", "b", "") + "n", "a a", 1},
        SearchCase{"AnsweredEsc", "a a", 0, ReplaceKeys("a", "b", "") + "<Esc>", "a a", 1},
        SearchCase{"AnsweredAnotherKey", "a a", 0, ReplaceKeys("a", "b", "") + "x", "a a", 1},
        SearchCase{"AnsweredAnExtendedKey", "a a", 0, ReplaceKeys("a", "b", "") + "<Down>", "a a", 1},
        SearchCase{"GlobalAskingEach", "a a a", 0, ReplaceKeys("a", "b", "G") + "yny", "b a b", 5},
        SearchCase{"CtrlUAtTheQuestion", "a a a", 0, ReplaceKeys("a", "b", "G") + "y^U<Esc>", "b a a", 3, kInterrupted.c_str()},
        SearchCase{"CtrlUAtTheReplacementPrompt", "a a", 0, "^Q^Aa<Enter>b^U<Esc>", "a a", 0, kInterrupted.c_str()},
        SearchCase{"NoAskTwo", "a a a a", 0, ReplaceKeys("a", "b", "N2"), "b b a a", 3},
        SearchCase{"GlobalNoAskDoublesOnce", "aXa\r\naa", 0, ReplaceKeys("a", "aa", "GN"), "aaXaa\r\naaaa", 11},
        SearchCase{"EmptyReplacementDeletes", "foo bar foo\r\nfoo\r\nx", 0, ReplaceKeys("foo", "", "GN"), " bar \r\n\r\nx", 7},
        SearchCase{"BackwardStaysOnTheReplacement", "a a a", 5, ReplaceKeys("a", "bb", "BN"), "a a bb", 4},
        SearchCase{"BackwardGlobal", "a a a", 0, ReplaceKeys("a", "bb", "BGN"), "bb bb bb", 0},
        // A match that would run on into the replacement after it is no match.
        SearchCase{"BackwardNotIntoAReplacement", "aab", 0, ReplaceKeys("ab", "b", "BGN"), "ab", 1},
        SearchCase{"BackwardGrowingNotIntoAReplacement", "aaaa", 0, ReplaceKeys("aa", "aaa", "BGN"), "aaaaaa", 0},
        SearchCase{"AcrossALineEnd", "ab\r\ncd\r\n", 0, ReplaceKeys("b^P^M^P^Jc", "-", "N"), "a-d\r\n", 2},
        SearchCase{"ThirtyCharacters", k30 + "!", 0, ReplaceKeys(k30 + "!", std::string(31, 'X'), "") + "y", std::string(30, 'X') + "!", 30},
        SearchCase{"EmptyFindCount3", "ab", 1, ReplaceKeys("", "x", "3") + "yyy", "axxxb", 4},
        SearchCase{"EmptyFindGlobal", "ab", 1, ReplaceKeys("", "x", "G"), "ab", 0},
        SearchCase{"EmptyFindGlobalNoAsk", "ab", 1, ReplaceKeys("", "x", "GN"), "ab", 0},
        SearchCase{"EmptyFindInBlock", "abcd", 3, ReplaceKeys("", "x", "LN"), "abcd", 1, "", 1, 3},
        SearchCase{"RepeatFindReplacesAgain", "a a", 0, ReplaceKeys("a", "aa", "GN") + "^L", "aaaa aaaa", 9},
        SearchCase{"LongLineBrokenBeforeTheMatch", kLongLine, 0, ReplaceKeys("ab", "cd", "N") + "<idle:100><Esc>",
                   kLongLineBroken + "cd" + std::string(8, 'y'), 259, kTooLong.c_str()},
        SearchCase{"LongLineBrokenByTheReplacement", "top\r\n" + std::string(244, 'x') + "ab", 0,
                   ReplaceKeys("a", "aaaa", "GN") + "<idle:100><Esc>",
                   "top\r\n" + std::string(242, 'x') + "\r\nxxaaaab", 255, kTooLong.c_str()},
        // A line shown at the question loses its trailing blanks, answered
        // or not; a line whose blanks hold the match or a range limit keeps
        // them while the search runs.
        SearchCase{"ShownLinesLoseTrailingBlanks", "q\r\nb a  \r\nc a  \r\nd", 0, ReplaceKeys("a", "X", "GN"),
                   "q\r\nb X\r\nc X\r\nd", 11},
        SearchCase{"PassedOverLineLosesTrailingBlanks", "q\r\na  \r\nb a", 0, ReplaceKeys("a", "X", "G") + "ny", "q\r\na\r\nb X", 9},
        SearchCase{"BackwardShownLinesLoseTrailingBlanks", "q\r\na\r\nb a  ", 0, ReplaceKeys("a", "X", "BGN"), "q\r\nX\r\nb X", 3},
        SearchCase{"AMatchEndingInBlanks", "z\r\nxa  \r\ny a ", 0, ReplaceKeys("a ", "-", "GN"), "z\r\nx- \r\ny -", 11},
        SearchCase{"ARangeEndInTheBlanks", "a a  \r\nz", 7, ReplaceKeys("a", "X", "LN"), "X X\r\nz", 3, "", 0, 4},
        // A sound-alike match is replaced for the find string's length, but
        // never past the range: the text's end, the block's end.
        SearchCase{"SoundAlikeForTheFindStringsLength", "SMYTHE x", 0, ReplaceKeys("SMITH", "JONES", "SN"), "JONESE x", 5},
        SearchCase{"SoundAlikeNotPastTheTextEnd", "SMIT", 0, ReplaceKeys("SMITHHH", "", "SN"), "", 0},
        SearchCase{"SoundAlikeBackwardNotIntoAReplacement", "SMIT SMIT", 0, ReplaceKeys("SMITHHH", "X", "BGSN"), "SMIT X", 5},
        SearchCase{"SoundAlikeNotPastTheBlock", "xSMIT yz", 0, ReplaceKeys("SMITHH", "Q", "LSN"), "xQ yz", 2, "", 1, 5},
        SearchCase{"TypedAheadRunsAfterwards", "a a\r\na", 0, ReplaceKeys("a", "b", "GN") + "z", "b b\r\nbz", 7}),
    [](const auto& instance) { return std::string(instance.param.name); });


// The question: "Replace (Y/N): " with Y and N in the normal attribute, and
// the hardware cursor four key tests in each place, on the match (just past
// it) and in column 15, pausing after each test, until a key comes.
TEST(SearchQuestion, AlternatesTheCursorUntilAKey) {
  Harness h;
  struct Poll {
    uint8_t row, column;
  };
  std::vector<Poll> polls;
  std::vector<uint8_t> attributes;
  h.api.applicationEventProc = h.machine->procedures.Register([&](uint16_t, uint16_t) -> uint32_t {
    // Until the answer is taken ('y', ^K and ^D wait).
    if (h.ScreenRow(h.cb.windowTop).compare(h.cb.windowLeft, 15, "Replace (Y/N): ") != 0 || h.host.KeysLeft() != 3) {
      return 0;
    }
    Poll p{};
    h.machine->video.GetCursor(p.row, p.column);
    polls.push_back(p);
    attributes = h.ScreenAttrs(h.cb.windowTop);
    return 0;
  });
  h.SetText("xa a");
  h.Run(ReplaceKeys("a", "b", "") + "<idle:24>y^K^D");
  EXPECT_EQ(h.Text(), "xb a");

  // The last two polls found the key: the question's test and the read.
  const Poll match{static_cast<uint8_t>(h.cb.windowTop + 1), static_cast<uint8_t>(h.cb.windowLeft + 2)};
  const Poll answer{h.cb.windowTop, static_cast<uint8_t>(h.cb.windowLeft + 15)};
  ASSERT_GE(polls.size(), 22u);
  const size_t waited = polls.size() - 2;
  for (size_t i = 0; i < polls.size(); ++i) {
    const Poll want = (std::min(i, waited) / 4) % 2 == 0 ? match : answer;
    EXPECT_EQ(polls[i].row, want.row) << "key test " << i;
    EXPECT_EQ(polls[i].column, want.column) << "key test " << i;
  }
  EXPECT_EQ(h.host.delayedMilliseconds(), waited * 50u) << "Pause(100) after each test that found no key";

  const uint8_t* set = h.CurrentEngine().wa.video.attributeSet;
  for (int column = 0; column < 15; ++column) {
    const bool letter = column == 9 || column == 11;
    EXPECT_EQ(attributes[h.cb.windowLeft + column], set[letter ? ATTR_NORMAL : ATTR_LOW]) << "column " << column;
  }
}

// While the question is asked the window shows the match, also after a
// match far to the right scrolled it sideways, in the full window and in a
// narrow one; forward and backward.
TEST(SearchQuestion, TheWindowShowsTheMatchItAsksAbout) {
  const std::string text = "row 001 " + std::string(120, '-') + "needle here\r\nrow 002 needle\r\nrow 003\r\n";
  const struct {
    const char* name;
    uint8_t right;  // the window's last screen column
    const char* options;
    uint16_t start;  // the cursor
  } cases[] = {
      {"full window", 79, "G", 0},
      {"narrow window", 30, "G", 0},
      {"backward", 79, "BG", static_cast<uint16_t>(text.size())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.cb.windowRight = c.right;
    h.SetText(text);
    h.cb.cursorOffset = TextOffset{c.start};
    // The window's rows of the text at each question, by the keys left.
    std::map<size_t, std::vector<std::string>> asked;
    h.api.applicationEventProc = h.machine->procedures.Register([&](uint16_t, uint16_t) -> uint32_t {
      if (h.ScreenRow(h.cb.windowTop).compare(h.cb.windowLeft, 15, "Replace (Y/N): ") != 0) return 0;
      std::vector<std::string> rows;
      for (int row = 1; row <= 3; ++row) rows.push_back(h.ScreenRow(h.cb.windowTop + row).substr(h.cb.windowLeft, c.right - h.cb.windowLeft));
      asked[h.host.KeysLeft()] = rows;
      return 0;
    });
    // Each answer waits, so that the window is drawn whole before it.
    h.Run(ReplaceKeys("needle", "PIN", c.options) + "<idle:20>n<idle:20>n^K^D");
    EXPECT_EQ(h.Text(), text);
    // The first two questions, by the keys they leave.
    ASSERT_GE(asked.size(), 2u);
    const bool backward = c.start != 0;
    const std::vector<std::string>& second = std::next(asked.rbegin())->second;
    EXPECT_NE(second[backward ? 0 : 1].find("needle"), std::string::npos)
        << second[0] << "|" << second[1] << "|" << second[2];
  }
}

// While the search runs the hardware cursor waits in the status row's last
// column; the edit loop puts it back on the cursor afterwards.
TEST(SearchQuestion, TheCursorWaitsInTheLastColumn) {
  Harness h;
  h.SetText("ab ab");
  Engine e = h.BeginTestRun();
  h.host.Append(FindKeys("ab", "2"));
  Find(e);
  const CellPos cursor = CursorInArea(e);
  EXPECT_EQ(cursor.column, e.wa.lastColumn);
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(e.wa.lineCursor, 5);
  h.EndTestRun();
}

// 40 lines of "X line", X = `first`: the text of the no-ask replace tests.
std::string FortyLines(char first) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(1, first) + " line\r\n";
  return text;
}

// Runs a no-ask replace of every "a" by "b" over FortyLines('a'), then the
// keys `after`; gives `probe` as it stood at each keyboard poll while
// `keysLeft` keys were left.
std::vector<uint64_t> ProbeNoAskReplace(Harness& h, const std::string& after, size_t keysLeft,
                                        const uint64_t& probe) {
  h.SetText(FortyLines('a'));
  std::vector<uint64_t> seen;
  h.api.applicationEventProc = h.machine->procedures.Register([&, keysLeft](uint16_t, uint16_t) -> uint32_t {
    if (h.host.KeysLeft() == keysLeft) seen.push_back(probe);
    return 0;
  });
  h.Run(ReplaceKeys("a", "b", "GN") + after);
  h.api.applicationEventProc = {};  // it would outlive `seen`
  return seen;
}

// A key typed during a no-ask replace switches its screen updates off; the
// key waits and runs as a command afterwards.
TEST(SearchQuestion, NoAskSkipsTheScreenWhileKeysWait) {
  Harness h;
  // Video cells stored, seen at each keyboard poll while 'z' and ^K^D wait:
  // from the replace's first key test to the loop reading 'z'.
  const std::vector<uint64_t> stored = ProbeNoAskReplace(h, "z^K^D", 3, h.machine->probes.videoCellsStored);
  std::string after = FortyLines('b');
  after.insert(after.size() - 8 + 1, "z");
  EXPECT_EQ(h.Text(), after);
  ASSERT_GE(stored.size(), 2u);
  // Only the cursor row, drawn when the cursor arrives after the last match.
  EXPECT_LE(stored.back() - stored.front(), 78u);
}

// With no key waiting either, a no-ask replace draws the window once, when
// it ends, not after each match: fewer rows are built while it runs than the
// window has, for 40 matches on 40 rows.
TEST(SearchQuestion, NoAskDrawsTheWindowOnceWhenItEnds) {
  Harness h;
  // No key waits while it runs.
  const std::vector<uint64_t> drawn = ProbeNoAskReplace(h, "<idle:1000>^K^D", 2, h.machine->probes.rowsDrawn);
  EXPECT_EQ(h.Text(), FortyLines('b'));
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_LE(drawn.back() - drawn.front(), 22u);
}

// Near the end of the room: the low-space warning, then the replacement
// that does not fit ends the command; the one made before it stays.
TEST(SearchSpace, WarningThenOutOfSpace) {
  struct Case {
    const char* options;
    uint16_t leftAfterOne;
    std::string expected;   // the start of the text afterwards
    const char* shown[2];
  };
  const Case cases[] = {
      {"N", 499, "aaaa a\r\n", {"WARNING: 499 byte(s) left", nullptr}},
      {"GN", 1, "aaaa a\r\n", {"WARNING: 1 byte(s) left", "ERROR: Out of space. Press <ESC>"}},
  };
  for (const Case& c : cases) {
    Harness h;
    StatusRows status(h);
    // The sentinel after the run's final CR stands at text offset L + 1.
    const size_t length = h.cb.textLimit - 1u - 3u - c.leftAfterOne;
    std::string text = "a a\r\n";
    while (text.size() + 72 <= length) text += std::string(70, 'x') + "\r\n";
    text += std::string(length - text.size(), 'x');
    h.SetText(text);
    h.Run(ReplaceKeys("a", "aaaa", c.options) + "<Esc>^K^D");
    EXPECT_EQ(h.Text().substr(0, 8), c.expected) << c.options;
    EXPECT_EQ(h.Text().size(), length + 3) << c.options;
    EXPECT_TRUE(h.cb.statusFlags & SF_MODIFIED) << c.options;
    for (const char* message : c.shown) {
      if (message) {
        EXPECT_TRUE(status.Showed(message)) << c.options << ": " << message;
      }
    }
  }
}

}  // namespace
}  // namespace vell::engine
