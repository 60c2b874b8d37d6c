// The viewer program: get the name, set up the instance, load the file, then
// draw the frame and run the editor until the user leaves, or until it is
// asked from outside to end, when it keeps the unsaved text in a copy.
#include "app/program.h"

#include <csignal>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/frame.h"
#include "app/hint_line.h"
#include "editor/editor_errors.h"
#include "editor/editor_files.h"

namespace vell::app {

namespace {

int RunMain(Application& app, const RunObserver& afterRun) {
  const std::optional<std::string> errorReport = ReadErrorReport(app);
  app.fileName = GetFileNameToEdit(app);
  // An empty first argument is an empty name: like an empty answer to the
  // prompt, it ends the program at once (it would otherwise become the name
  // ".TXT" without a name before it).
  if (app.fileName.empty()) return 0;

  app.lastResult = InitInstance(app);
  ReportInitError(app, app.lastResult);

  app.lastResult = editor::EditorLoadFile(app.api, app.instance, app.fileName);
  ReportLoadError(app, app.lastResult, editor::EditorFileName(app.api, app.instance));

  editor::EditorReset(app.api, app.instance);
  if (errorReport) AttachErrors(app, *errorReport);
  if (const std::optional<TextPlace> start = app.commandLine.start) {
    // +LINE: the first run starts there, also with -e, whose errors are
    // then stepped through from there.
    editor::EditorPlaceCursor(app.api, app.instance, start->line, start->column);
    app.instance.modeFlags &= static_cast<uint16_t>(~engine::MF_SEEK_ERROR);
  }
  ShowHintLine(app);

  do {
    DrawFrameAndTitle(app);
    app.lastExitCode = editor::EditorRun(app.api, app.instance, "");
    if (afterRun) afterRun(app);
    // Only the first run starts on an error.
    app.instance.modeFlags &= static_cast<uint16_t>(~engine::MF_SEEK_ERROR);
  } while (!HandleExitCode(app, app.lastExitCode));

  // A normal end: the text is saved or given up, and its recovery copy goes.
  editor::EditorRemoveRecoveryCopy(app.api, app.instance);
  app.machine.console.ClearScreen();
  // Leaving after a save that failed, with no later save that worked.
  return app.saveFailed ? 1 : 0;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signal);
  }
}

// The program was asked to end from outside (EndRequest): a text with
// changes goes to an emergency copy, taken from the WorkArea as it stands.
// Returns the exit code.
int EndOnRequest(Application& app, int signal, std::string* farewell) {
  std::string note = "ended by " + SignalName(signal);
  if (editor::EditorUnsaved(app.api, app.instance)) {
    const std::optional<std::string> copy = editor::EditorWriteEmergencyCopy(app.api, app.instance);
    note += copy ? "; the unsaved text is in " + *copy : "; the unsaved text could not be written anywhere";
  }
  if (farewell != nullptr) *farewell = note;
  return 1;
}

}  // namespace

int RunProgram(platform::Machine& machine, std::string* farewell, const RunObserver& afterRun) {
  try {
    Application app(machine);
    try {
      return RunMain(app, afterRun);
    } catch (const platform::EndRequest& request) {
      return EndOnRequest(app, request.signal, farewell);
    }
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace vell::app
