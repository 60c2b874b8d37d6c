// Not built yet: these commands do nothing until their turn comes.
#include "engine/blocks/block_marks.h"

namespace vell::engine {

void MarkBlockBegin(Engine&) {}
void MarkBlockEnd(Engine&) {}
void MarkWord(Engine&) {}
void ToggleBlock(Engine&) {}
void JumpToBlockBegin(Engine&) {}
void JumpToBlockEnd(Engine&) {}
void SetMarker0(Engine&) {}
void SetMarker1(Engine&) {}
void SetMarker2(Engine&) {}
void SetMarker3(Engine&) {}
void JumpToMarker0(Engine&) {}
void JumpToMarker1(Engine&) {}
void JumpToMarker2(Engine&) {}
void JumpToMarker3(Engine&) {}

}  // namespace vell::engine
