// The scripted host: plays a script of keys and host events without waiting.
#include "host/scripted_host.h"

#include <algorithm>
#include <cassert>

#include "platform/keys.h"
#include "platform/memory_map.h"

namespace vell::platform {

using Kind = ScriptItem::Kind;

ScriptedHost::ScriptedHost(std::string_view script) { Append(script); }

void ScriptedHost::Append(std::string_view script) {
  for (const ScriptItem& item : ParseScript(script)) items_.push_back(item);
}

// The mark and its text share one item, so the text reaches pastes_ only when TakeKey takes the
// mark.
void ScriptedHost::AppendPaste(std::string text) { items_.push_back(ScriptItem{Kind::Key, keys::kPasteMark, std::move(text)}); }

std::string ScriptedHost::TakePaste() {
  if (pastes_.empty()) return {};
  std::string text = std::move(pastes_.front());
  pastes_.pop_front();
  return text;
}

void ScriptedHost::SetTime(uint8_t hours, uint8_t minutes) {
  time_ = TimeOfDay{hours, minutes, 0, 0};
}

size_t ScriptedHost::KeysLeft() const {
  return static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](const ScriptItem& item) {
    return item.kind == Kind::Key;
  }));
}

// Stops at a key or idle item, so later events wait until that item is used up.
void ScriptedHost::ApplyEvents() {
  while (!items_.empty()) {
    const ScriptItem& item = items_.front();
    switch (item.kind) {
      case Kind::Time:
        // The value counts minutes from midnight: 605 gives 10:05.
        SetTime(static_cast<uint8_t>(item.value / 60), static_cast<uint8_t>(item.value % 60));
        break;
      case Kind::ToggleLocks:
        shiftState_ ^= static_cast<uint8_t>(item.value);
        break;
      case Kind::SetShift:
        // Replaces the low four bits and keeps the lock bits above: 0x43 with value 0x08 becomes
        // 0x48.
        shiftState_ = static_cast<uint8_t>((shiftState_ & ~0x0F) | item.value);
        break;
      case Kind::Key:
      case Kind::Idle:
        return;
    }
    items_.pop_front();
  }
}

std::optional<uint16_t> ScriptedHost::PollKey(const ScreenView& screen) {
  (void)screen;
  ApplyEvents();
  // The key stays at the front, so repeated polls return it until TakeKey.
  if (!items_.empty() && items_.front().kind == Kind::Key) return items_.front().value;
  ++presents_;
  if (!items_.empty()) {  // an idle item
    // An idle value of 3 makes three polls find nothing; events behind it apply on the fourth.
    if (--items_.front().value == 0) items_.pop_front();
    return std::nullopt;
  }
  // With a limit of 2 the third empty poll throws; only TakeKey resets the count.
  if (++emptyPolls_ > pollsAfterEnd) {
    throw ScriptEnded("the program asked for a key after the script ended");
  }
  return std::nullopt;
}

void ScriptedHost::TakeKey() {
  assert(!items_.empty() && items_.front().kind == Kind::Key);
  // Moved out before the pop destroys the item.
  if (items_.front().value == keys::kPasteMark) pastes_.push_back(std::move(items_.front().paste));
  items_.pop_front();
  emptyPolls_ = 0;
}

uint8_t ScriptedHost::ShiftState() { return shiftState_; }

void ScriptedHost::PrintByte(uint8_t byte) {
  printed_.push_back(static_cast<char>(byte));
  job_.push_back(static_cast<char>(byte));
}

bool ScriptedHost::EndPrintJob() {
  printJobs_.push_back(std::move(job_));
  // A moved-from string has an unspecified value, so the next job needs this clear.
  job_.clear();
  return printerReached;
}

// Stands still between time settings; Delay does not advance it.
TimeOfDay ScriptedHost::Now() { return time_; }

}  // namespace vell::platform
