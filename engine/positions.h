// The four kinds of position, each its own 2-byte type, so that the compiler
// refuses one kind where another is meant:
//   WorkOffset  an offset from the start of the WorkArea: every position the
//               engine keeps (the text end, line starts, the block, the
//               markers, the search range) while it runs;
//   TextOffset  an offset from the start of the text, as the application,
//               the control block between engine calls and the error list
//               count it;
//   Column      a LineBuffer index, which is the cursor line's display column;
//   LinePos     a block boundary of the cursor line (lineBlockBegin/End):
//               the WorkArea offset of a LineBuffer byte, or BEFORE / AFTER.
// A value changes kind only through the named conversions of work_area.h and
// of EngineCall: entering and leaving the engine, fetching and storing the
// line, the error list's fix-up.
//
// A position is made from a number and read as one only explicitly
// (WorkOffset{n}, uint16_t{p}). Its arithmetic is a position plus or minus a
// count (a position), the count from one position to another of its kind,
// stepping and comparing; all of it wraps around in 16 bits, as the fields
// that hold positions do.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

namespace vell::engine {

#pragma pack(push, 1)
template <typename Kind>
class TypedPosition {
 public:
  TypedPosition() = default;
  constexpr explicit TypedPosition(uint16_t value) : value_(value) {}
  constexpr explicit operator uint16_t() const { return value_; }

  template <std::integral Count>
  friend constexpr TypedPosition operator+(TypedPosition p, Count n) {
    return TypedPosition(static_cast<uint16_t>(p.value_ + n));
  }
  template <std::integral Count>
  friend constexpr TypedPosition operator-(TypedPosition p, Count n) {
    return TypedPosition(static_cast<uint16_t>(p.value_ - n));
  }
  // The count from `from` to `to`.
  friend constexpr uint16_t operator-(TypedPosition to, TypedPosition from) {
    return static_cast<uint16_t>(to.value_ - from.value_);
  }
  constexpr TypedPosition& operator++() { return *this = *this + 1; }
  constexpr TypedPosition& operator--() { return *this = *this - 1; }
  constexpr TypedPosition operator++(int) {
    const TypedPosition before = *this;
    ++*this;
    return before;
  }
  constexpr TypedPosition operator--(int) {
    const TypedPosition before = *this;
    --*this;
    return before;
  }

  friend constexpr bool operator==(TypedPosition, TypedPosition) = default;
  friend constexpr auto operator<=>(TypedPosition, TypedPosition) = default;

 private:
  uint16_t value_;
};
#pragma pack(pop)

using WorkOffset = TypedPosition<struct WorkOffsetKind>;
using TextOffset = TypedPosition<struct TextOffsetKind>;
using Column = TypedPosition<struct ColumnKind>;
using LinePos = TypedPosition<struct LinePosKind>;

static_assert(sizeof(WorkOffset) == 2 && alignof(WorkOffset) == 1);
static_assert(std::is_trivial_v<WorkOffset>);

// The number a position holds, widened, for sums that must not wrap around
// (an end that an insertion would put past the WorkArea).
template <typename Kind>
constexpr uint32_t Wide(TypedPosition<Kind> p) {
  return uint16_t{p};
}

// As the number it holds (for test output and messages).
template <typename Kind>
std::ostream& operator<<(std::ostream& out, TypedPosition<Kind> p);

}  // namespace vell::engine
