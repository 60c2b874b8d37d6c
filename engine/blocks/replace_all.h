// A replace of every match without questions, made in one pass over the text:
// the new text is built once instead of moving the text's tail for each
// match. It is taken only for matches whose one-at-a-time replacement would
// do nothing to the text but the replacement itself; every other match is
// left to that replacement (search.cpp), which then goes on here.
#pragma once

#include "engine/engine.h"

namespace vell::engine {

// Whether the command that `searchOptions` and the strings describe may be
// replaced in one pass: a forward no-ask replace of every match (G or L),
// exact or case-blind, whole-word or not, whose strings hold no line ends,
// NUL bytes or tabs, with the one-pass switch of the machine on.
bool CanReplaceInOnePass(const Engine& e);

// Replaces the matches from continuation `c` (a place just after a match
// replaced the slow way, whose line the cursor stands on) for as long as
// each needs nothing more; gives the continuation after the last one it
// replaced, or `c` when it replaced none. The text, every stored position
// and the cursor's column and window column end as the one-at-a-time
// replacement leaves them; the window's top line follows when the cursor
// next moves, as it does for a jump there.
WorkOffset ReplaceInOnePass(Engine& e, WorkOffset c);

}  // namespace vell::engine
