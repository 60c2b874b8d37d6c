// The viewer application's state and its program flow: the file name, the
// one editor instance, the exit table, the report functions and the exit
// and save dialogue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/recovery.h"
#include "editor/editor_exit_table.h"
#include "editor/editor_instance.h"
#include "platform/machine.h"

namespace vell::app {

// The exit table and its exit codes (editor/editor_exit_table.h).
using editor::kAppExitCommands;
using editor::kExitAbandon;
using editor::kExitRedraw;
using editor::kExitResize;
using editor::kExitSave;

struct Application {
  explicit Application(platform::Machine& machine);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  platform::Machine& machine;
  CommandLine commandLine;
  editor::Interface api;
  editor::EditorControlBlock instance{};
  std::string fileName;
  uint16_t lastResult = 0;
  int16_t lastExitCode = 0;
  platform::FarPtr exitCommands;  // `appExitCommands`, placed in machine memory
  platform::FarPtr eventProc;     // OnEditorEvent, registered
  // Set when a save failed and no later save succeeded: the program then
  // ends with exit code 1.
  bool saveFailed = false;

  // The recovery copy's timing, and the keys taken when it last looked.
  RecoveryTiming recovery;
  uint64_t keysSeen = 0;

  // The hint line's clock (see hint_line.h).
  uint16_t clockCounter = 0;
  uint16_t clockInterval = 0;
  std::string lastTimeText;
};

// EditorInit on the application's instance with the program's arguments
// (work size, window, snow check, mode flags, ".TXT", exit table, OnEditorEvent).
uint16_t InitInstance(Application& app);

std::string GetFileNameToEdit(Application& app);
void ReportInitError(Application& app, uint16_t code);
// A failure before the editor is set up: the message on the bottom row, then
// the program ends with exit code 1.
[[noreturn]] void EndWithConsoleMessage(Application& app, std::string_view message);
void ReportLoadError(Application& app, uint16_t code, const std::string& name);
// Returns true when there was nothing to report.
bool ReportSaveError(Application& app, uint16_t code, const std::string& name);
bool AskYesNo(Application& app, std::string_view question);
bool HandleExitCode(Application& app, int16_t code);

// Row 25, exactly 80 characters, in the message attribute; the cursor stays.
void WriteHintLine(Application& app, std::string_view text);

}  // namespace vell::app
