// The hint line's clock and Caps, Num and Scroll Lock indicators, driven by
// the event procedure that the engine calls on every keyboard poll.
#pragma once

#include <cstdint>
#include <string>

#include "app/application.h"

namespace vell::app {

void ShowHintLine(Application& app);
void OnEditorEvent(Application& app, uint16_t kind, uint16_t lockBits);
std::string FormatTime(Application& app);
void ShowLockIndicators(Application& app, uint16_t flags);

}  // namespace vell::app
