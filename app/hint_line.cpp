// The hint line's clock and lock indicators. The engine calls the event
// procedure on every keyboard poll, thousands of times a second, so the time
// is read only every 2502nd call and written only when its text changes.
// While the program waits for a key the host sleeps between two polls, until
// a key or the minute's turn: there every call reads the time, so that the
// poll after the turn shows the new minute at once.
#include "app/hint_line.h"

#include "editor/editor_files.h"
#include "editor/editor_instance.h"
#include "editor/editor_paths.h"
#include "platform/key_notation.h"

namespace vell::app {

namespace {

constexpr std::string_view kHintText = " ^K^D saves file, ^K^Q abandons, <F10> resizes window";
constexpr std::string_view kMessageAttribute = "\xFF\x04";
constexpr uint16_t kHintRow = 25;
constexpr uint16_t kClockColumn = 65;
constexpr uint16_t kLocksColumn = 72;
constexpr uint16_t kClockInterval = 2500;

// The bytes of sequence `index` of a KeySequenceTable.
platform::KeyBytes TableSequence(const uint8_t* table, size_t index) {
  const uint8_t* at = table;
  for (size_t i = 0; i < index && *at != 0; ++i) at += 1 + *at;
  return platform::KeyBytes(at + 1, at + 1 + *at);
}

// The hint text with the keys as the tables bind them: the first key of
// EndEdit, and the application's own abandon and resize keys.
std::string HintText(Application& app) {
  const platform::KeyBytes save = editor::EditorSaveKeys(app.api, app.instance);
  if (save.empty()) return std::string(kHintText);
  std::string text(" ");
  text += platform::FormatKeys(save);
  text += " saves file, ";
  text += platform::FormatKeys(TableSequence(kAppExitCommands, 0));
  text += " abandons, ";
  text += platform::FormatKeys(TableSequence(kAppExitCommands, 1));
  text += " resizes window";
  return text;
}

void AppendTwoDigits(std::string& text, uint8_t value) {
  if (value < 10) text += '0';
  text += std::to_string(value);
}

}  // namespace

void ShowHintLine(Application& app) {
  WriteHintLine(app, HintText(app));
  app.clockInterval = kClockInterval;
  app.clockCounter = kClockInterval;
  app.lastTimeText.clear();
}

namespace {

std::string TimeText(const platform::TimeOfDay& now) {
  std::string text = " ";
  AppendTwoDigits(text, now.hours);
  text += ':';
  AppendTwoDigits(text, now.minutes);
  text += ' ';
  return text;
}

void ShowTime(Application& app, const platform::TimeOfDay& now) {
  std::string time = TimeText(now);
  if (time == app.lastTimeText) return;
  editor::EditorWriteAt(app.api, kClockColumn, kHintRow, std::string(kMessageAttribute) + time);
  app.lastTimeText = std::move(time);
}

// Keeps the recovery copy up to date at `now`, `typed` when a key was taken
// since the last look, and has the host wake the program when a copy is due.
void KeepRecoveryCopy(Application& app, int32_t now, bool typed) {
  if (typed && editor::EditorUnsaved(app.api, app.instance)) app.recovery.Changed(now);
  const std::optional<int32_t> until = app.recovery.Until(now);
  if (!until) return;
  if (*until > 0) {
    app.machine.host.WakeWithin(static_cast<unsigned>(*until) * 10);
    return;
  }
  editor::EditorWriteRecoveryCopy(app.api, app.instance);
  app.recovery.Written(now);
}

// A busy program polls thousands of times a second: while a copy waits to
// be written its time is looked at on every this many of its polls (and on
// every poll of a program waiting for a key, between which the host sleeps).
constexpr uint16_t kBusyRecoveryLook = 64;

}  // namespace

void OnEditorEvent(Application& app, uint16_t kind, uint16_t lockBits) {
  const bool waiting = app.machine.keyboard.Waiting();
  const bool clockDue = app.clockCounter > app.clockInterval || waiting;
  app.clockCounter = clockDue ? 0 : static_cast<uint16_t>(app.clockCounter + 1);
  const uint64_t keys = app.machine.probes.keysTaken;
  const bool typed = keys != app.keysSeen;
  app.keysSeen = keys;
  const bool recovery =
      typed || (app.recovery.Pending() && (waiting || app.clockCounter % kBusyRecoveryLook == 0));
  if (clockDue || recovery) {
    const platform::TimeOfDay now = app.machine.dos.GetTime();
    // Every read of the time shows it too: the host takes the clock as read
    // (and stops looking out for the minute's turn) whoever read it.
    ShowTime(app, now);
    if (recovery) KeepRecoveryCopy(app, RecoveryTiming::Hundredths(now), typed);
  }
  if (editor::EventLocksChanged(kind)) ShowLockIndicators(app, lockBits);
}

std::string FormatTime(Application& app) { return TimeText(app.machine.dos.GetTime()); }

void ShowLockIndicators(Application& app, uint16_t flags) {
  const editor::LockStates locks = editor::EventLockStates(flags);
  std::string text(kMessageAttribute);
  text += locks.caps ? "CL" : "  ";
  text += locks.num ? " NL" : "   ";
  text += locks.scroll ? " SL" : "   ";
  editor::EditorWriteAt(app.api, kLocksColumn, kHintRow, text);
}

}  // namespace vell::app
