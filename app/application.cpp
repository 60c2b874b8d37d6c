// The viewer application: the file name, the one editor instance, the
// report functions, the exit and save dialogue and the hint-line writer.
#include "app/application.h"

#include "app/hint_line.h"
#include "editor/editor_files.h"
#include "editor/editor_paths.h"

namespace vell::app {

namespace {

// `appExitCommands`: ^K^Q, F10, ^K^S, then the terminating zero length.
constexpr uint8_t kAppExitCommands[10] = {2, 0x0B, 0x11, 2, 0x00, 0x44, 2, 0x0B, 0x13, 0};

constexpr uint16_t kWorkSize = 0xFFE0;
constexpr uint8_t kWindowLeft = 2, kWindowTop = 2, kWindowRight = 79, kWindowBottom = 23;
constexpr uint16_t kModeFlags = engine::MF_INSERT | engine::MF_INDENT;

}  // namespace

Application::Application(platform::Machine& m) : machine(m), api(m) {
  exitCommands = machine.statics.Place(kAppExitCommands, sizeof kAppExitCommands);
  eventProc = machine.procedures.Register([this](uint16_t kind, uint16_t lockBits) -> uint32_t {
    OnEditorEvent(*this, kind, lockBits);
    return 0;
  });
}

uint16_t InitInstance(Application& app) {
  return editor::EditorInit(app.api, app.instance, kWorkSize, kWindowLeft, kWindowTop,
                            kWindowRight, kWindowBottom, true, kModeFlags, ".TXT",
                            app.exitCommands, app.eventProc);
}

std::string GetFileNameToEdit(Application&) { return {}; }
void ReportInitError(Application&, uint16_t) {}
void ReportLoadError(Application&, uint16_t, const std::string&) {}
bool ReportSaveError(Application&, uint16_t, const std::string&) { return {}; }
bool AskYesNo(Application&, std::string_view) { return {}; }
bool HandleExitCode(Application&, int16_t) { return {}; }
void WriteHintLine(Application&, std::string_view) {}

}  // namespace vell::app
