// Placeholder definitions so that the tree links; replaced by the real code.
#include "editor/editor_paths.h"

namespace vell::editor {

std::string AsciizToString(const char*) { return {}; }
void StringToAsciiz(std::string_view, char*) {}
std::string UpperString(std::string_view) { return {}; }
Qualified QualifyFileName(Interface&, const char*, char*, size_t) { return {}; }
std::string FullFileName(Interface&, std::string_view) { return {}; }
void EditorWriteAt(Interface&, uint16_t, uint16_t, std::string_view) {}
void ScreenWriteString(Interface&, const char*) {}
void ScreenClearArea(Interface&) {}
void ScreenDeleteLine(Interface&) {}
void ScreenInsertLine(Interface&) {}
void ScreenClearToLineEnd(Interface&) {}
void ScreenSelectNormal(Interface&) {}
void ScreenSelectLow(Interface&) {}
void ScreenSelectBlock(Interface&) {}
void ScreenSelectMessage(Interface&) {}
void ScreenPlaceCursor(Interface&, uint8_t, uint8_t) {}
void ScreenSetArea(Interface&, uint8_t, uint8_t, uint8_t, uint8_t) {}

}  // namespace vell::editor
