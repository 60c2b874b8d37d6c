// The comparisons of find and replace: the character-class table and the
// three ways of comparing the find string with the text, and the search
// step with its first-byte quick test and whole-word test.
#include "engine/blocks/search_match.h"

namespace vell::engine {

// One entry per byte value: CC_LETTER, CC_UPPER, CC_DIGIT, CC_SPACE and the
// sound code. Letter codes: 0 A E H I O Q U W Y (the silent group, Q with
// them), 1 B F P V, 2 C G J K S X Z, 3 D T, 4 L, 5 M N, 6 R; digits 7,
// blanks and punctuation 8, control and high bytes 9.
const std::array<uint8_t, 256> charClass = {
    /* 00 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* 10 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* 20   sp !  "  #  $  %  &  '  (  )  *  +  ,  -  .  / */
    /* 20 */ 0x88, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    /* 30   0..9, then :  ;  <  =  >  ? */
    /* 30 */ 0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x47, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    /* 40   @  A  B  C  D  E  F  G  H  I  J  K  L  M  N  O */
    /* 40 */ 0x08, 0x30, 0x31, 0x32, 0x33, 0x30, 0x31, 0x32, 0x30, 0x30, 0x32, 0x32, 0x34, 0x35, 0x35, 0x30,
    /* 50   P  Q  R  S  T  U  V  W  X  Y  Z  [  \  ]  ^  _ */
    /* 50 */ 0x31, 0x30, 0x36, 0x32, 0x33, 0x30, 0x31, 0x30, 0x32, 0x30, 0x32, 0x08, 0x08, 0x08, 0x08, 0x08,
    /* 60   `  a  b  c  d  e  f  g  h  i  j  k  l  m  n  o */
    /* 60 */ 0x08, 0x10, 0x11, 0x12, 0x13, 0x10, 0x11, 0x12, 0x10, 0x10, 0x12, 0x12, 0x14, 0x15, 0x15, 0x10,
    /* 70   p  q  r  s  t  u  v  w  x  y  z  {  |  }  ~  DEL */
    /* 70 */ 0x11, 0x10, 0x16, 0x12, 0x13, 0x10, 0x11, 0x10, 0x12, 0x10, 0x12, 0x08, 0x08, 0x08, 0x08, 0x08,
    /* 80 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* 90 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* A0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* B0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* C0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* D0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* E0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
    /* F0 */ 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
};
static_assert(sizeof(charClass) == 256);

namespace {

constexpr uint8_t kCaseBit = 0x20;

bool IsLetter(uint8_t b) { return (charClass[b] & CC_LETTER) != 0; }
bool IsWordByte(uint8_t b) { return (charClass[b] & (CC_LETTER | CC_DIGIT)) != 0; }

// The quick test of a candidate: its byte equals the find string's first
// byte or differs from it only in the case bit.
bool FirstByteMayMatch(uint8_t text, uint8_t first) { return ((text ^ first) & ~kCaseBit & 0xFF) == 0; }

// A match from c to e stands alone as a word: no letter or digit directly
// before or after it, as far as the range reaches.
bool StandsAlone(const SearchRange& r, uint16_t c, uint16_t e) {
  if (e < r.end && IsWordByte(r.bytes[e])) return false;
  if (c > r.begin && IsWordByte(r.bytes[c - 1])) return false;
  return true;
}

}  // namespace

std::optional<uint16_t> MatchExact(const SearchRange& r, const Pattern& p, uint16_t c) {
  if (uint32_t{c} + p.length > r.end) return std::nullopt;
  for (uint8_t i = 0; i < p.length; ++i) {
    if (r.bytes[c + i] != p.chars[i]) return std::nullopt;
  }
  return static_cast<uint16_t>(c + p.length);
}

std::optional<uint16_t> MatchIgnoreCase(const SearchRange& r, const Pattern& p, uint16_t c) {
  uint16_t t = c;
  for (uint8_t i = 0; i < p.length; ++i, ++t) {
    if (t >= r.end) return std::nullopt;
    const uint8_t want = p.chars[i];
    const uint8_t have = r.bytes[t];
    if (have == want) continue;
    if ((have ^ want) == kCaseBit && IsLetter(want)) continue;
    return std::nullopt;
  }
  return t;
}

std::optional<uint16_t> MatchSoundsLike(const SearchRange& r, const Pattern& p, uint16_t c) {
  if (p.length == 0 || c >= r.end) return std::nullopt;
  const uint8_t first = p.chars[0];
  const uint8_t have = r.bytes[c];
  if (have != first && !((have ^ first) == kCaseBit && IsLetter(first))) return std::nullopt;

  uint8_t last = 0;  // the sound code matched last
  auto skipped = [&last](uint8_t code) { return code == 0 || code == last; };
  uint8_t i = 1;
  uint16_t t = static_cast<uint16_t>(c + 1);
  for (;;) {
    while (i < p.length && skipped(SoundCode(p.chars[i]))) ++i;
    if (i == p.length) break;
    const uint8_t want = SoundCode(p.chars[i++]);
    uint8_t code = 0;
    do {
      if (t >= r.end) return std::nullopt;
      code = SoundCode(r.bytes[t++]);
    } while (skipped(code));
    if (code != want) return std::nullopt;
    last = want;
  }
  // The find string is used up: the silent letters and repeats that follow
  // belong to the match.
  while (t < r.end && skipped(SoundCode(r.bytes[t]))) ++t;
  return t;
}

std::optional<SearchHit> SearchStep(const SearchRange& r, const Pattern& p, uint8_t options, uint16_t from) {
  if (p.length == 0) return SearchHit{from, from, from};
  auto compare = MatchExact;
  if (options & SO_SOUNDS_LIKE) {
    compare = MatchSoundsLike;
  } else if (options & SO_IGNORE_CASE) {
    compare = MatchIgnoreCase;
  }
  const bool wholeWord = (options & (SO_WHOLE_WORD | SO_SOUNDS_LIKE)) != 0;
  const bool backward = (options & SO_BACKWARD) != 0;
  const uint8_t first = p.chars[0];

  // Candidates in order, each inside the range.
  auto tryAt = [&](uint16_t c) -> std::optional<SearchHit> {
    if (!FirstByteMayMatch(r.bytes[c], first)) return std::nullopt;
    const std::optional<uint16_t> e = compare(r, p, c);
    if (!e || (wholeWord && !StandsAlone(r, c, *e))) return std::nullopt;
    return SearchHit{c, backward ? c : *e, *e};
  };
  if (backward) {
    for (uint32_t c = from < r.end ? from : r.end; c > r.begin; --c) {
      if (auto hit = tryAt(static_cast<uint16_t>(c - 1))) return hit;
    }
  } else {
    for (uint32_t c = from > r.begin ? from : r.begin; c < r.end; ++c) {
      if (auto hit = tryAt(static_cast<uint16_t>(c))) return hit;
    }
  }
  return std::nullopt;
}

}  // namespace vell::engine
