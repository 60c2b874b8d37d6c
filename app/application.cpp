// Placeholder definitions so that the tree links; replaced by the real code.
#include "app/application.h"

namespace vell::app {

Application::Application(platform::Machine& m) : machine(m), api(m) {}

std::string GetFileNameToEdit(Application&) { return {}; }
void ReportInitError(Application&, uint16_t) {}
void ReportLoadError(Application&, uint16_t, const std::string&) {}
bool ReportSaveError(Application&, uint16_t, const std::string&) { return {}; }
bool AskYesNo(Application&, std::string_view) { return {}; }
bool HandleExitCode(Application&, int16_t) { return {}; }
void WriteHintLine(Application&, std::string_view) {}

}  // namespace vell::app
