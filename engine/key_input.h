// Key input: the start-command queue in front of the BIOS keyboard, lock-state
// polling with the event procedure, and reading a key sequence matched
// against the caller's exit table and the two key tables of the
// InstallationArea.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace vell::engine {

// What GetCommand read.
struct KeyCommand {
  enum class Kind { Nothing, Character, Command, Paste };
  Kind kind = Kind::Nothing;
  uint8_t value = 0;  // the character, or the command index
};

struct TableMatch {
  enum class Kind { None, Prefix, Full };
  Kind kind = Kind::None;
  uint16_t index = 0;  // of the full match
};

// Key sequences longer than this do not fit `keyBuffer`; a table entry that
// is longer keeps its index but never matches.
constexpr uint8_t kMaxSequence = 3;

bool KeyReady(Engine& e);       // start queue not empty, else PollKeyboard
uint8_t ReadKeyByte(Engine& e); // front of the start queue, else ReadKeyboard
bool PollKeyboard(Engine& e);   // shift state, event procedure, key waiting
uint8_t ReadKeyboard(Engine& e);
KeyCommand GetCommand(Engine& e);
// Matches `keyBuffer` (count, then the bytes) against a KeySequenceTable
// that lies within `limit` bytes; an entry reaching past the limit ends it.
TableMatch MatchTable(const uint8_t* keyBuffer, const uint8_t* table, uint32_t limit = 0xFFFF);
// Shows the keys of a sequence read so far at the start of the status row,
// unless output is off or another key is already waiting.
bool ShowPendingKeys(Engine& e);

}  // namespace vell::engine
