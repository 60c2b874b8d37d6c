// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/status_line.h"

namespace vell::engine {

void UpdateStatusLine(Engine&) {}
void InvalidateStatusLine(Engine&) {}
void WriteStatusNumber(Engine&, uint16_t, uint8_t) {}
void StatusText(Engine&, uint8_t, const char*) {}
void PromptText(Engine&, const char*) {}
void MessageText(Engine&, const char*) {}
void ReadAnswer(Engine&, uint8_t*) {}
void CheckAbort(Engine&, uint8_t) {}

}  // namespace vell::engine
