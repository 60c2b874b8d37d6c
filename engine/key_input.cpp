// Key input: the start-command queue, the BIOS keyboard with lock-state
// polling and the event procedure, and sequence matching over the exit
// table and the two key tables.
#include "engine/key_input.h"

#include <cassert>
#include <cstring>

#include "engine/ascii.h"
#include "engine/install_area.h"
#include "engine/screen.h"
#include "platform/keys.h"

namespace vell::engine {

namespace {

constexpr uint16_t kStartQueueSize = 256;
constexpr uint8_t kNoScan = 0xFF;
constexpr uint8_t kCtrlC = platform::keys::ControlCode('C');

uint8_t* StartQueue(Engine& e) { return e.Far(e.wa.control.startCommands, kStartQueueSize); }

bool HasEventProc(const Engine& e) { return e.wa.control.eventProc.segment != 0; }

// The typed byte as compared after an entry byte other than 00h: letters
// become their control codes, whatever their case.
uint8_t ControlForm(uint8_t b) {
  b = UpperCase(b);
  if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b - 0x40);
  return b;
}

TableMatch MatchExitTable(Engine& e) {
  const FarPtr table = e.wa.control.exitCommands;
  if (table.IsNull()) return {};
  const uint32_t limit = platform::Memory::kSize - platform::Linear(table);
  return MatchTable(e.wa.keyBuffer, e.Far(table), limit);
}

TableMatch MatchInstalledTables(Engine& e) {
  const InstallationArea& area = InstalledArea(e);
  TableMatch m = MatchTable(e.wa.keyBuffer, area.primaryKeys, sizeof(area.primaryKeys));
  if (m.kind != TableMatch::Kind::None) return m;
  return MatchTable(e.wa.keyBuffer, area.secondaryKeys, sizeof(area.secondaryKeys));
}

}  // namespace

bool KeyReady(Engine& e) {
  if (StartQueue(e)[0] != 0) return true;
  return SlotKeyReady(e);
}

// Takes the front byte of the start-command queue, which stays NUL-terminated.
uint8_t ReadKeyByte(Engine& e) {
  uint8_t* queue = StartQueue(e);
  if (queue[0] == 0) return SlotReadKey(e);
  const uint8_t b = queue[0];
  const size_t length = strnlen(reinterpret_cast<const char*>(queue), kStartQueueSize);
  std::memmove(queue, queue + 1, length - 1);
  queue[length - 1] = 0;
  return b;
}

bool PollKeyboard(Engine& e) {
  VideoState& v = e.wa.video;
  const uint8_t lock = e.machine.keyboard.ShiftState() & (LK_SCROLL | LK_NUM | LK_CAPS);
  uint16_t kind = EV_POLL;
  if (lock != v.lastLockBits) {
    v.lastLockBits = lock;
    kind = EV_LOCKS_CHANGED;
  }
  if (HasEventProc(e)) e.machine.procedures.Call(e.wa.control.eventProc, kind, lock);
  return v.pendingScan != kNoScan || e.machine.keyboard.PeekKey().has_value();
}

uint8_t ReadKeyboard(Engine& e) {
  VideoState& v = e.wa.video;
  if (HasEventProc(e)) {
    platform::Keyboard::Wait wait(e.machine.keyboard);
    while (!PollKeyboard(e)) {
    }
  }
  if (v.pendingScan != kNoScan) {
    const uint8_t scan = v.pendingScan;
    v.pendingScan = kNoScan;
    return scan;
  }
  const uint16_t key = e.machine.keyboard.ReadKey();
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(key >> 8);
  if (character != 0) return character;
  if (scan != 0) {
    v.pendingScan = scan;
    return 0x00;
  }
  return kCtrlC;  // Ctrl-Break
}

TableMatch MatchTable(const uint8_t* keyBuffer, const uint8_t* table, uint32_t limit) {
  const uint8_t typed = keyBuffer[0];
  const uint8_t* keys = keyBuffer + 1;
  uint32_t pos = 0;
  for (uint16_t index = 0; pos < limit && table[pos] != 0; ++index) {
    const uint8_t length = table[pos];
    const uint8_t* entry = table + pos + 1;
    if (uint32_t{pos} + 1 + length > limit) break;
    pos += 1u + length;
    if (length < typed || length > kMaxSequence) continue;
    bool agrees = keys[0] == entry[0];
    for (uint8_t i = 1; agrees && i < typed; ++i) {
      const uint8_t key = entry[i - 1] == 0x00 ? keys[i] : ControlForm(keys[i]);
      agrees = key == entry[i];
    }
    if (!agrees) continue;
    if (length == typed) return {TableMatch::Kind::Full, index};
    return {TableMatch::Kind::Prefix, 0};
  }
  return {};
}

bool ShowPendingKeys(Engine& e) {
  if (e.wa.screenOutput == 0 || KeyReady(e)) return false;
  e.wa.prefixWidth = 0;
  SetCursor(e, 0, 0);
  SelectAttribute(e, ATTR_NORMAL);
  for (uint8_t i = 1; i <= e.wa.keyBuffer[0]; ++i) {
    const uint8_t b = e.wa.keyBuffer[i];
    e.wa.prefixWidth = static_cast<uint8_t>(e.wa.prefixWidth + 2);
    if (b < 0x20) {
      WriteChar(e, '^');
      WriteChar(e, static_cast<uint8_t>(b + 0x40));
    } else {
      WriteChar(e, b);
    }
  }
  return true;
}

KeyCommand GetCommand(Engine& e) {
  uint8_t b = ReadKeyByte(e);
  if (b >= 0x20 && b < 0x7F) return {KeyCommand::Kind::Character, b};
  // A paste is text, never keys: it runs no command.
  if (b == 0x00 && e.wa.video.pendingScan == platform::keys::kPasteScan) {
    e.wa.video.pendingScan = kNoScan;
    return {KeyCommand::Kind::Paste};
  }
  uint8_t* keyBuffer = e.wa.keyBuffer;
  keyBuffer[0] = 1;
  keyBuffer[1] = b;
  for (;;) {
    const TableMatch exit = MatchExitTable(e);
    TableMatch match = exit;
    if (exit.kind == TableMatch::Kind::Full) {
      e.wa.screenOutput = 0xFF;  // the run's end steps draw the screen
      EndRun(e, static_cast<int16_t>(exit.index));
    }
    if (exit.kind == TableMatch::Kind::None) {
      match = MatchInstalledTables(e);
      if (match.kind == TableMatch::Kind::Full) {
        if (match.index >= kCommandCount) return {};
        return {KeyCommand::Kind::Command, static_cast<uint8_t>(match.index)};
      }
    }
    if (match.kind == TableMatch::Kind::None) {
      // The sequence is dropped with all its keys: an extended key that
      // ends it goes whole, its scan code with its 00h, so that the scan
      // code is not read as a key of its own (^Q Left would type "K").
      if (keyBuffer[keyBuffer[0]] == 0x00) ReadKeyByte(e);
      if (keyBuffer[1] >= 0x20) return {KeyCommand::Kind::Character, keyBuffer[1]};
      return {};
    }
    // A prefix: one more key.
    assert(keyBuffer[0] < kMaxSequence);
    const bool shown = ShowPendingKeys(e);
    b = ReadKeyByte(e);
    keyBuffer[++keyBuffer[0]] = b;
    if (shown) ShowPendingKeys(e);
  }
}

}  // namespace vell::engine
