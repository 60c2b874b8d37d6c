// Block marking and the four place markers.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

// Declares commands that take the Engine alone and return nothing, so a caller passes no position
// and gets no result to test.
void MarkBlockBegin(Engine& e);
void MarkBlockEnd(Engine& e);
void MarkWord(Engine& e);
void ToggleBlock(Engine& e);
void JumpToBlockBegin(Engine& e);
void JumpToBlockEnd(Engine& e);
// The function chosen fixes which marker is meant, as no argument carries its number.
void SetMarker0(Engine& e);
void SetMarker1(Engine& e);
void SetMarker2(Engine& e);
void SetMarker3(Engine& e);
void JumpToMarker0(Engine& e);
void JumpToMarker1(Engine& e);
void JumpToMarker2(Engine& e);
void JumpToMarker3(Engine& e);

}  // namespace vell::engine
