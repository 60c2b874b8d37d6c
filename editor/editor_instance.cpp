// Placeholder definitions so that the tree links; replaced by the real code.
#include "editor/editor_instance.h"

#include <cstdlib>

namespace vell::editor {

Interface::Interface(platform::Machine& m) : machine(m) {}
engine::Engine Interface::CurrentEngine() { std::abort(); }

uint16_t EditorInit(Interface&, EditorControlBlock&, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t, bool, uint16_t, std::string_view, FarPtr, FarPtr) { return {}; }
void EditorReset(Interface&, EditorControlBlock&) {}
int16_t EditorRun(Interface&, EditorControlBlock&, std::string_view) { return {}; }
bool EditorModified(const EditorControlBlock&) { return {}; }
std::string EditorFileName(Interface&, const EditorControlBlock&) { return {}; }
uint16_t EngineCall(Interface&, EditorControlBlock&, EngineRoutine) { return {}; }

}  // namespace vell::editor
