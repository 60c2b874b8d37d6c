// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/text/line_buffer.h"

namespace vell::engine {

bool FetchLine(Engine&) { return {}; }
void EnsureLine(Engine&) {}
void StoreLine(Engine&, uint16_t) {}
void StoreLineTrimmed(Engine&) {}
int LastNonBlank(Engine&) { return {}; }
uint16_t LineIndexToOffset(Engine&, uint16_t) { return {}; }
uint16_t CursorTextOffset(Engine&) { return {}; }
bool LineInsertAt(Engine&, uint16_t) { return {}; }
void LineDeleteAt(Engine&, uint16_t) {}
void RetabLine(Engine&) {}
std::optional<uint16_t> NextLine(Engine&, uint16_t) { return {}; }
std::optional<uint16_t> PrevLine(Engine&, uint16_t) { return {}; }
uint16_t LineStartOf(Engine&, uint16_t) { return {}; }
bool LineLoaded(const Engine&) { return {}; }

}  // namespace vell::engine
