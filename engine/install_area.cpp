// The InstallationArea as initialised data of the program image: the
// signature, the default key bindings of both tables, the word delimiters
// and the dispatch table. The block is built at compile time and lands in
// the data section whole, so that an installation tool finds the signature
// exactly once in the executable and can patch the tables in place.
#include "engine/install_area.h"

#include <cassert>
#include <iterator>

#include "engine/engine.h"

namespace vell::engine {

namespace {

// The default key sequences by command number.
namespace spelled {
using namespace key_spelling;
constexpr CommandKeys kDefaults[] = {
#define VELL_COMMAND_KEYS(command, handler, primary, secondary) {primary, secondary},
    VELL_COMMANDS(VELL_COMMAND_KEYS)
#undef VELL_COMMAND_KEYS
};
}  // namespace spelled
using spelled::kDefaults;
static_assert(std::size(kDefaults) == kCommandCount);

constexpr const char* kNames[] = {
#define VELL_COMMAND_NAME(command, handler, primary, secondary) #handler,
    VELL_COMMANDS(VELL_COMMAND_NAME)
#undef VELL_COMMAND_NAME
};
static_assert(std::size(kNames) == kCommandCount);

// One table: each sequence as its length byte and its bytes, then zeros.
template <size_t N>
constexpr void WriteTable(uint8_t (&table)[N], KeySequence CommandKeys::*which) {
  size_t at = 0;
  for (const CommandKeys& keys : kDefaults) {
    const KeySequence& sequence = keys.*which;
    table[at++] = sequence.length;
    for (uint8_t i = 0; i < sequence.length; ++i) table[at++] = sequence.bytes[i];
  }
  while (at < N) table[at++] = 0;
}

constexpr void WriteKeyTables(InstallationArea& area) {
  WriteTable(area.primaryKeys, &CommandKeys::primary);
  WriteTable(area.secondaryKeys, &CommandKeys::secondary);
}

// The word delimiters, then TAB, space and NUL; the first "A" ends the list.
constexpr char kDelimiterText[] = "<>,[].*+-/$:=(){}^#\\';";
constexpr uint16_t kDelimiterCount = sizeof(kDelimiterText) - 1;
static_assert(kDelimiterCount == 22);
constexpr uint16_t kBlankSetIndex = kDelimiterCount + 1;  // the space after TAB

consteval InstallationArea MakeInstallationArea() {
  InstallationArea area{};
  // Spelled once here and nowhere else in the program, so that the program
  // image holds it exactly once: in this block.
  constexpr char kSignature[] = "TARVELONDRIKE INSTALLATION AREA,";
  static_assert(sizeof(kSignature) - 1 == sizeof(area.signature));
  for (size_t i = 0; i < sizeof(area.signature); ++i) area.signature[i] = kSignature[i];
  area.version = 0x01;

  // The zero length byte after the last sequence ends each table.
  WriteKeyTables(area);

  size_t d = 0;
  for (uint16_t i = 0; i < kDelimiterCount; ++i) area.delimiters[d++] = static_cast<uint8_t>(kDelimiterText[i]);
  area.delimiters[d++] = 0x09;
  area.delimiters[d++] = ' ';
  area.delimiters[d++] = 0x00;
  while (d < sizeof(area.delimiters)) area.delimiters[d++] = 'A';

  for (uint16_t i = 0; i < kCommandCount; ++i) area.dispatch[i] = i;
  return area;
}

}  // namespace

constinit InstallationArea installationArea = MakeInstallationArea();

const InstallationArea& InstalledArea(Engine& e) {
  const FarPtr block = e.wa.options.installationArea;
  assert(!block.IsNull() && "the engine's initialisation names the block in force");
  return *reinterpret_cast<const InstallationArea*>(e.Far(block, sizeof(InstallationArea)));
}

const char* CommandName(uint8_t index) {
  return index < kCommandCount ? kNames[index] : "NoOperation";
}

const CommandKeys& DefaultBindings(uint8_t index) {
  assert(index < kCommandCount);
  return kDefaults[index];
}

void ResetKeyTables(InstallationArea& area) { WriteKeyTables(area); }

uint16_t DelimiterListOffset() { return offsetof(InstallationArea, delimiters); }
uint16_t BlankSetOffset() { return offsetof(InstallationArea, delimiters) + kBlankSetIndex; }

}  // namespace vell::engine
