// Placeholder definitions so that the tree links; replaced by the real code.
#include "editor/editor_files.h"

namespace vell::editor {

uint16_t EditorLoadFile(Interface&, EditorControlBlock&, std::string_view) { return {}; }
uint16_t EditorSaveFile(Interface&, EditorControlBlock&, bool) { return {}; }
bool FileExists(Interface&, std::string_view) { return {}; }
void MakeBackup(Interface&, std::string_view) {}
std::string BackupName(std::string_view) { return {}; }

}  // namespace vell::editor
