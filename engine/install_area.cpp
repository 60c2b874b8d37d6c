// The InstallationArea as initialised data of the program image: the
// signature, the default key bindings of both tables, the word delimiters
// and the dispatch table. The block is built at compile time and lands in
// the data section whole, so that an installation tool finds the signature
// exactly once in the executable and can patch the tables in place.
#include "engine/install_area.h"

#include <array>
#include <cassert>

#include "engine/engine.h"

namespace vell::engine {

namespace {

// One key sequence of the default tables: up to 3 key bytes. An extended key
// is 00h followed by its scan code; {1, {0xFF}} is the "no key" marker.
struct Binding {
  uint8_t length;
  uint8_t bytes[3];
};

constexpr Binding None() { return {1, {0xFF, 0, 0}}; }
constexpr Binding Key(uint8_t b) { return {1, {b, 0, 0}}; }
constexpr Binding Extended(uint8_t scan) { return {2, {0x00, scan, 0}}; }
constexpr Binding Pair(uint8_t first, uint8_t second) { return {2, {first, second, 0}}; }

constexpr uint8_t kCtrlK = 0x0B;
constexpr uint8_t kCtrlO = 0x0F;
constexpr uint8_t kCtrlQ = 0x11;

struct DefaultBinding {
  Binding primary;
  Binding secondary;
};

// Index = command number (see `Command`).
constexpr std::array<DefaultBinding, kCommandCount> kDefaults = {{
    /*  0 NewLine          */ {Key(0x0D), Key(0x0D)},
    /*  1 CharLeft         */ {Extended(0x4B), Key(0x13)},
    /*  2 CharRight        */ {Extended(0x4D), Key(0x04)},
    /*  3 WordLeft         */ {Extended(0x73), Key(0x01)},
    /*  4 WordRight        */ {Extended(0x74), Key(0x06)},
    /*  5 LineUp           */ {Extended(0x48), Key(0x05)},
    /*  6 LineDown         */ {Extended(0x50), Key(0x18)},
    /*  7 ScrollUp         */ {None(), Key(0x17)},
    /*  8 ScrollDown       */ {None(), Key(0x1A)},
    /*  9 PageUp           */ {Extended(0x49), Key(0x12)},
    /* 10 PageDown         */ {Extended(0x51), Key(0x03)},
    /* 11 LineBegin        */ {Extended(0x47), Pair(kCtrlQ, 0x13)},
    /* 12 LineEnd          */ {Extended(0x4F), Pair(kCtrlQ, 0x04)},
    /* 13 TopOfWindow      */ {Extended(0x77), Pair(kCtrlQ, 0x05)},
    /* 14 BottomOfWindow   */ {Extended(0x75), Pair(kCtrlQ, 0x18)},
    /* 15 TopOfText        */ {Extended(0x84), Pair(kCtrlQ, 0x12)},
    /* 16 EndOfText        */ {Extended(0x76), Pair(kCtrlQ, 0x03)},
    /* 17 NoOperation      */ {None(), None()},
    /* 18 NoOperation      */ {None(), None()},
    /* 19 PreviousError    */ {Extended(0x12), None()},
    /* 20 NextError        */ {Extended(0x2D), None()},
    /* 21 JumpToBlockBegin */ {None(), Pair(kCtrlQ, 0x02)},
    /* 22 JumpToBlockEnd   */ {None(), Pair(kCtrlQ, 0x0B)},
    /* 23 PreviousPosition */ {None(), Pair(kCtrlQ, 0x10)},
    /* 24 JumpToMarker0    */ {None(), Pair(kCtrlQ, '0')},
    /* 25 JumpToMarker1    */ {None(), Pair(kCtrlQ, '1')},
    /* 26 JumpToMarker2    */ {None(), Pair(kCtrlQ, '2')},
    /* 27 JumpToMarker3    */ {None(), Pair(kCtrlQ, '3')},
    /* 28 ToggleInsert     */ {Extended(0x52), Key(0x16)},
    /* 29 InsertLine       */ {None(), Key(0x0E)},
    /* 30 DeleteLine       */ {None(), Key(0x19)},
    /* 31 DeleteToLineEnd  */ {None(), Pair(kCtrlQ, 0x19)},
    /* 32 DeleteWord       */ {None(), Key(0x14)},
    /* 33 DeleteChar       */ {Extended(0x53), Key(0x07)},
    /* 34 DeleteCharLeft   */ {Key(0x08), Key(0x7F)},
    /* 35 MarkBlockBegin   */ {Extended(0x41), Pair(kCtrlK, 0x02)},
    /* 36 MarkBlockEnd     */ {Extended(0x42), Pair(kCtrlK, 0x0B)},
    /* 37 MarkWord         */ {None(), Pair(kCtrlK, 0x14)},
    /* 38 ToggleBlock      */ {None(), Pair(kCtrlK, 0x08)},
    /* 39 SetMarker0       */ {None(), Pair(kCtrlK, '0')},
    /* 40 SetMarker1       */ {None(), Pair(kCtrlK, '1')},
    /* 41 SetMarker2       */ {None(), Pair(kCtrlK, '2')},
    /* 42 SetMarker3       */ {None(), Pair(kCtrlK, '3')},
    /* 43 CopyBlock        */ {None(), Pair(kCtrlK, 0x03)},
    /* 44 MoveBlock        */ {None(), Pair(kCtrlK, 0x16)},
    /* 45 DeleteBlock      */ {None(), Pair(kCtrlK, 0x19)},
    /* 46 ReadBlock        */ {None(), Pair(kCtrlK, 0x12)},
    /* 47 WriteBlock       */ {None(), Pair(kCtrlK, 0x17)},
    /* 48 NoOperation      */ {None(), None()},
    /* 49 PrintBlock       */ {None(), Pair(kCtrlK, 0x10)},
    /* 50 EndEdit          */ {None(), Pair(kCtrlK, 0x04)},
    /* 51 Tab              */ {None(), Key(0x09)},
    /* 52 ToggleIndent     */ {None(), Pair(kCtrlQ, 0x09)},
    /* 53 ToggleTabMode    */ {None(), Pair(kCtrlO, 0x14)},
    /* 54 NoOperation      */ {None(), None()},
    /* 55 NoOperation      */ {None(), None()},
    /* 56 NoOperation      */ {None(), None()},
    /* 57 NoOperation      */ {None(), None()},
    /* 58 RestoreLine      */ {None(), Pair(kCtrlQ, 0x0C)},
    /* 59 Find             */ {None(), Pair(kCtrlQ, 0x06)},
    /* 60 Replace          */ {None(), Pair(kCtrlQ, 0x01)},
    /* 61 RepeatFind       */ {None(), Key(0x0C)},
    /* 62 LiteralChar      */ {None(), Key(0x10)},
}};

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

  size_t primary = 0;
  size_t secondary = 0;
  for (const DefaultBinding& d : kDefaults) {
    area.primaryKeys[primary++] = d.primary.length;
    for (uint8_t i = 0; i < d.primary.length; ++i) area.primaryKeys[primary++] = d.primary.bytes[i];
    area.secondaryKeys[secondary++] = d.secondary.length;
    for (uint8_t i = 0; i < d.secondary.length; ++i) {
      area.secondaryKeys[secondary++] = d.secondary.bytes[i];
    }
  }
  // The zero length byte that ends each table, and the rest, stay zero.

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

uint16_t DelimiterListOffset() { return offsetof(InstallationArea, delimiters); }
uint16_t BlankSetOffset() { return offsetof(InstallationArea, delimiters) + kBlankSetIndex; }

}  // namespace vell::engine
