// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/install_area.h"

namespace vell::engine {

InstallationArea installationArea{};
uint16_t DelimiterListOffset() { return 333; }
uint16_t BlankSetOffset() { return 333; }

}  // namespace vell::engine
