// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/block_edit.h"

#include <algorithm>

#include "engine/text/line_buffer.h"

namespace vell::engine {

void StoreToCursor(Engine& e) {
  const int end = std::max(LastNonBlank(e) + 1, static_cast<int>(e.wa.lineCursor));
  StoreLine(e, static_cast<uint16_t>(end));
  e.wa.insertPos = LineIndexToOffset(e, e.wa.lineCursor);
}

void CopyBlock(Engine&) {}
void MoveBlock(Engine&) {}
void DeleteBlock(Engine&) {}

}  // namespace vell::engine
