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
// WorkOffset and LinePos are places in the WorkArea (AddressPosition): one
// is made from a number and read as one only explicitly (WorkOffset{n},
// uint16_t{p}), and never from a position of another kind. Their arithmetic
// is a position plus or minus a count (a position), the count from one
// position to another of the kind, stepping and comparing; all of it wraps
// around in 16 bits, as the fields that hold positions do.
//
// TextOffset and Column are counts from the start of the text and of the
// line, which their users (the application, the load and save, the
// LineBuffer's indexing) read as plain numbers (CountPosition): each
// converts to and from uint16_t without ceremony, but a value of one kind
// never passes for another, since that would take two conversions.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

namespace vell::engine {

#pragma pack(push, 1)

template <typename Kind>
class CountPosition {
 public:
  CountPosition() = default;
  constexpr CountPosition(uint16_t value) : value_(value) {}
  constexpr operator uint16_t() const { return value_; }

 private:
  uint16_t value_;
};

template <typename Kind>
class AddressPosition {
 public:
  AddressPosition() = default;
  constexpr explicit AddressPosition(uint16_t value) : value_(value) {}
  // A count position is converted by its own function (ToWorkOffset,
  // LineBufferPos), never just taken as a number.
  template <typename OtherKind>
  AddressPosition(CountPosition<OtherKind>) = delete;
  constexpr explicit operator uint16_t() const { return value_; }

  template <std::integral Count>
  friend constexpr AddressPosition operator+(AddressPosition p, Count n) {
    return AddressPosition(static_cast<uint16_t>(p.value_ + n));
  }
  template <std::integral Count>
  friend constexpr AddressPosition operator-(AddressPosition p, Count n) {
    return AddressPosition(static_cast<uint16_t>(p.value_ - n));
  }
  // The count from `from` to `to`.
  friend constexpr uint16_t operator-(AddressPosition to, AddressPosition from) {
    return static_cast<uint16_t>(to.value_ - from.value_);
  }
  constexpr AddressPosition& operator++() { return *this = *this + 1; }
  constexpr AddressPosition& operator--() { return *this = *this - 1; }
  constexpr AddressPosition operator++(int) {
    const AddressPosition before = *this;
    ++*this;
    return before;
  }
  constexpr AddressPosition operator--(int) {
    const AddressPosition before = *this;
    --*this;
    return before;
  }

  friend constexpr bool operator==(AddressPosition, AddressPosition) = default;
  friend constexpr auto operator<=>(AddressPosition, AddressPosition) = default;

 private:
  uint16_t value_;
};

#pragma pack(pop)

using WorkOffset = AddressPosition<struct WorkOffsetKind>;
using LinePos = AddressPosition<struct LinePosKind>;
using TextOffset = CountPosition<struct TextOffsetKind>;
using Column = CountPosition<struct ColumnKind>;

static_assert(sizeof(WorkOffset) == 2 && alignof(WorkOffset) == 1 && std::is_trivial_v<WorkOffset>);
static_assert(sizeof(TextOffset) == 2 && alignof(TextOffset) == 1 && std::is_trivial_v<TextOffset>);
static_assert(!std::is_convertible_v<TextOffset, WorkOffset> && !std::is_convertible_v<WorkOffset, TextOffset>);
static_assert(!std::is_convertible_v<Column, LinePos> && !std::is_convertible_v<LinePos, Column>);
static_assert(!std::is_convertible_v<TextOffset, Column> && !std::is_convertible_v<Column, TextOffset>);
static_assert(!std::is_constructible_v<WorkOffset, TextOffset> && !std::is_constructible_v<LinePos, Column>);

// The number a position holds, widened, for sums that must not wrap around
// (an end that an insertion would put past the WorkArea).
template <typename Kind>
constexpr uint32_t Wide(AddressPosition<Kind> p) {
  return uint16_t{p};
}

// As the number it holds (for test output and messages).
template <typename Kind>
std::ostream& operator<<(std::ostream& out, AddressPosition<Kind> p);

}  // namespace vell::engine
