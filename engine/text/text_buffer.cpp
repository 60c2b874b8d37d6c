// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/text/text_buffer.h"

namespace vell::engine {

void TextInsert(Engine&, uint16_t, uint16_t) {}
void TextDelete(Engine&, uint16_t, uint16_t) {}
void CheckSpace(Engine&, uint32_t) {}
void FixPositions(Engine&, uint16_t, int32_t) {}

}  // namespace vell::engine
