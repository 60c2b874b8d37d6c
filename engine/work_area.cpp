// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/engine.h"

#include <cstdlib>

namespace vell::engine {

uint16_t EngineInitialise(Engine&) { return {}; }
uint16_t EngineReset(Engine&) { return {}; }
uint16_t EngineEdit(Engine&) { return {}; }
void ResetState(Engine&) {}
void ResetPositions(Engine&) {}
void BeginRun(Engine&) {}
void FitWindow(Engine&) {}
[[noreturn]] void EndRun(Engine&, int16_t) { std::abort(); }

}  // namespace vell::engine
