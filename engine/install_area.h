// The InstallationArea: all key bindings, the word-delimiter list and the
// command dispatch table in one 804-byte block of initialised data inside
// the program image. An installation tool finds it by its signature and
// patches it. The engine's initialisation puts the image's block into
// machine memory and hands its address to the caller; the engine reads the
// bindings from that block, the block in force.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/commands.h"

namespace vell::engine {

struct Engine;

#pragma pack(push, 1)
struct InstallationArea {
  char signature[32];           // "TARVELONDRIKE INSTALLATION AREA,"
  uint8_t version;              // 01h; not read
  uint8_t primaryKeys[300];     // KeySequenceTable, 63 sequences, then 0
  uint8_t delimiters[32];       // delimiter bytes, ended by the first 41h
  uint8_t secondaryKeys[300];   // KeySequenceTable, 63 sequences, then 0
  uint16_t dispatch[kCommandCount];  // handler number of each command
  uint8_t reserved[13];
};
#pragma pack(pop)
static_assert(sizeof(InstallationArea) == 804);
static_assert(offsetof(InstallationArea, primaryKeys) == 33);
static_assert(offsetof(InstallationArea, delimiters) == 333);
static_assert(offsetof(InstallationArea, secondaryKeys) == 365);
static_assert(offsetof(InstallationArea, dispatch) == 665);
static_assert(offsetof(InstallationArea, reserved) == 791);

// The block in the program image. Not const: it must stay patchable data.
extern InstallationArea installationArea;

// The block in force: the one at the address that the engine's
// initialisation wrote into the caller's options (and so into their copy).
const InstallationArea& InstalledArea(Engine& e);

// Writes the two default key tables (each the 63 default sequences, then
// zeros) into `area`, as the program image holds them: the reset of a key
// installer.
void ResetKeyTables(InstallationArea& area);

// Offsets within the InstallationArea of the full delimiter list and of its
// blank set (the tail that starts at its space entry), for `delimiterSet`.
uint16_t DelimiterListOffset();
uint16_t BlankSetOffset();
// The bytes of the program image's block, and of the block in force.
inline const uint8_t* InstallBytes() { return reinterpret_cast<const uint8_t*>(&installationArea); }
inline const uint8_t* InstallBytes(Engine& e) { return reinterpret_cast<const uint8_t*>(&InstalledArea(e)); }

}  // namespace vell::engine
