// Find and replace: the commands Find (^Q^F), Replace (^Q^A) and
// RepeatFind (^L), with option letters, a count, whole-word, case-blind and
// sound-alike matching (the comparisons are in search_match.h).
#pragma once

#include "engine/engine.h"

namespace vell::engine {

void Find(Engine& e);
void Replace(Engine& e);
void RepeatFind(Engine& e);

}  // namespace vell::engine
