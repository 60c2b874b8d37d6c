// The comparisons of find and replace, over bytes in place: the character
// classes with their sound codes, exact, case-blind and sound-alike matching,
// and one search step over a range with the whole-word test. No engine
// state: the range and the find string come in, a match goes out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vell::engine {

// Option bits (`searchOptions`).
constexpr uint8_t SO_WHOLE_WORD = 0x01;   // W
constexpr uint8_t SO_NO_ASK = 0x02;       // N
constexpr uint8_t SO_IGNORE_CASE = 0x04;  // U
constexpr uint8_t SO_GLOBAL = 0x08;       // G
constexpr uint8_t SO_BACKWARD = 0x10;     // B
constexpr uint8_t SO_IN_BLOCK = 0x20;     // L
constexpr uint8_t SO_SOUNDS_LIKE = 0x40;  // S
constexpr uint8_t SO_REPLACE = 0x80;      // set by Replace

// Bits of a `charClass` entry; the low four bits are the byte's sound code.
constexpr uint8_t CC_LETTER = 0x10;
constexpr uint8_t CC_UPPER = 0x20;
constexpr uint8_t CC_DIGIT = 0x40;
constexpr uint8_t CC_SPACE = 0x80;
constexpr uint8_t CC_SOUND_CODE = 0x0F;

extern const std::array<uint8_t, 256> charClass;

inline uint8_t SoundCode(uint8_t b) { return charClass[b] & CC_SOUND_CODE; }

// The bytes searched: `bytes` indexed by offset; the range is begin..end-1.
// Nothing outside the range is read.
struct SearchRange {
  const uint8_t* bytes;
  uint16_t begin;
  uint16_t end;
};

// The find string.
struct Pattern {
  const uint8_t* chars;
  uint8_t length;
};

// Each compares the find string with the range's bytes from offset c
// (begin <= c < end) and gives the offset just after the match, or nothing.
// A match never reaches past the range's end.
std::optional<uint16_t> MatchExact(const SearchRange& range, const Pattern& p, uint16_t c);
// Letters compare without regard to case; no other byte folds.
std::optional<uint16_t> MatchIgnoreCase(const SearchRange& range, const Pattern& p, uint16_t c);
// The first bytes compare as letters without regard to case; then both sides
// compare as sequences of sound codes, skipping silent letters and repeats.
std::optional<uint16_t> MatchSoundsLike(const SearchRange& range, const Pattern& p, uint16_t c);

struct SearchHit {
  uint16_t start;         // the match's first byte
  uint16_t continuation;  // where the next step starts: its end forward, its start backward
  uint16_t end;           // just after the match's last byte
};

// One search from `from`: forward over from..end-1, backward over
// from-1 down to begin, comparing as `options` say (S, U, else exact; W and
// S reject a match with a letter or digit beside it inside the range). An
// empty find string matches at `from` at once.
std::optional<SearchHit> SearchStep(const SearchRange& range, const Pattern& p, uint8_t options, uint16_t from);

}  // namespace vell::engine
