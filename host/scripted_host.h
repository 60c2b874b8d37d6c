// The scripted host of the tests: keys from a readable notation, settable
// lock bits and clock, captured printer bytes, no real waiting. A program
// that keeps asking for a key after the script has ended fails the test with
// ScriptEnded instead of hanging. The notation is in key_script.h.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_script.h"

namespace vell::platform {

struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedHost : public Host {
 public:
  explicit ScriptedHost(std::string_view script = "");

  void Append(std::string_view script);
  // A paste of `text` (PC-set bytes, line ends as CR), as a terminal's
  // bracketed paste arrives: its mark in the key stream, its text beside.
  void AppendPaste(std::string text);
  void SetTime(uint8_t hours, uint8_t minutes);
  void SetShiftState(uint8_t state) { shiftState_ = state; }
  bool ScriptDone() const { return items_.empty(); }
  size_t KeysLeft() const;

  // Every printer byte, and the print jobs handed over so far.
  const std::string& printed() const { return printed_; }
  const std::vector<std::string>& printJobs() const { return printJobs_; }
  // What EndPrintJob answers: whether the job reached a printer.
  bool printerReached = true;
  unsigned beeps() const { return beeps_; }
  unsigned presents() const { return presents_; }
  uint64_t delayedMilliseconds() const { return delayed_; }

  // How many polls may find nothing after the script has ended before the
  // run is stopped with ScriptEnded.
  unsigned pollsAfterEnd = 20000;

  std::optional<uint16_t> PollKey(const ScreenView& screen) override;
  void TakeKey() override;
  std::string TakePaste() override;
  uint8_t ShiftState() override;
  TimeOfDay Now() override;
  void PrintByte(uint8_t byte) override;
  bool EndPrintJob() override;
  void Delay(unsigned milliseconds) override { delayed_ += milliseconds; }
  void Beep() override { ++beeps_; }

 private:
  std::deque<std::string> pastes_;  // the texts of the pastes taken, not yet asked for
  void ApplyEvents();  // host events at the front of the script
  std::deque<ScriptItem> items_;
  uint8_t shiftState_ = 0;
  TimeOfDay time_{};
  std::string printed_;
  std::string job_;
  std::vector<std::string> printJobs_;
  unsigned beeps_ = 0;
  unsigned presents_ = 0;
  unsigned emptyPolls_ = 0;
  uint64_t delayed_ = 0;
};

}  // namespace vell::platform
