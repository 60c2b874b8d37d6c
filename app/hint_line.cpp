// Placeholder definitions so that the tree links; replaced by the real code.
#include "app/hint_line.h"

namespace vell::app {

void ShowHintLine(Application&) {}
void OnEditorEvent(Application&, uint16_t, uint16_t) {}
std::string FormatTime(Application&) { return {}; }
void ShowLockIndicators(Application&, uint16_t) {}

}  // namespace vell::app
