// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/dispatch.h"

#include <cstdlib>

namespace vell::engine {

bool KeyReady(Engine&) { return {}; }
uint8_t ReadKeyByte(Engine&) { return {}; }
bool PollKeyboard(Engine&) { return {}; }
uint8_t ReadKeyboard(Engine&) { return {}; }
KeyCommand GetCommand(Engine&) { return {}; }
TableMatch MatchTable(const uint8_t*, const uint8_t*) { return {}; }
bool ShowPendingKeys(Engine&) { return {}; }
[[noreturn]] void EditLoop(Engine&) { std::abort(); }
void RunCommand(Engine&, uint8_t) {}
void EndEdit(Engine&) {}
void LiteralChar(Engine&) {}
void NoOperation(Engine&) {}

}  // namespace vell::engine
