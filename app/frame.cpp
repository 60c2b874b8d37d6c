// Placeholder definitions so that the tree links; replaced by the real code.
#include "app/frame.h"

namespace vell::app {

void DrawFrame(Application&, const FrameSet&, uint8_t, uint8_t, uint8_t, uint8_t) {}
void DrawFrameAndTitle(Application&) {}
void MoveResizeMode(Application&) {}
bool RefreshWindow(Application&) { return {}; }

}  // namespace vell::app
