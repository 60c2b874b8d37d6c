// The viewer program: get the name, set up the instance, load the file, then
// draw the frame and run the editor until the user leaves.
#include "app/program.h"

#include "app/application.h"
#include "app/command_line.h"
#include "app/frame.h"
#include "app/hint_line.h"
#include "editor/editor_files.h"

namespace vell::app {

namespace {

int RunMain(Application& app, const RunObserver& afterRun) {
  const std::optional<std::string> errorReport = ReadErrorReport(app);
  app.fileName = GetFileNameToEdit(app);

  app.lastResult = InitInstance(app);
  ReportInitError(app, app.lastResult);

  app.lastResult = editor::EditorLoadFile(app.api, app.instance, app.fileName);
  ReportLoadError(app, app.lastResult, editor::EditorFileName(app.api, app.instance));

  editor::EditorReset(app.api, app.instance);
  if (errorReport) AttachErrors(app, *errorReport);
  ShowHintLine(app);

  do {
    DrawFrameAndTitle(app);
    app.lastExitCode = editor::EditorRun(app.api, app.instance, "");
    if (afterRun) afterRun(app);
    // Only the first run starts on an error.
    app.instance.modeFlags &= static_cast<uint16_t>(~engine::MF_SEEK_ERROR);
  } while (!HandleExitCode(app, app.lastExitCode));

  app.machine.console.ClearScreen();
  // Leaving after a save that failed, with no later save that worked.
  return app.saveFailed ? 1 : 0;
}

}  // namespace

int RunProgram(platform::Machine& machine, const RunObserver& afterRun) {
  try {
    Application app(machine);
    return RunMain(app, afterRun);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace vell::app
