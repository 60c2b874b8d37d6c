// Loading the instance's file into the TextBuffer and saving it back, with
// the backup name rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor_instance.h"

namespace vell::editor {

// EditorLoadFile results.
constexpr uint16_t kLoadOk = 0;
constexpr uint16_t kLoadCannotOpen = 1;
constexpr uint16_t kLoadTooLarge = 2;
// A name whose qualified form does not fit the file-name buffer; the
// application reports it as an illegal name.
constexpr uint16_t kLoadNameTooLong = 3;
// The file's bytes could not all be read; the text is left empty.
constexpr uint16_t kLoadReadFailed = 4;

// EditorSaveFile results.
constexpr uint16_t kSaveOk = 0;
constexpr uint16_t kSaveCannotCreate = 1;
constexpr uint16_t kSaveWriteFailed = 2;
constexpr uint16_t kSaveCloseFailed = 3;

constexpr uint16_t kFileNameBufferSize = 72;

uint16_t EditorLoadFile(Interface& api, EditorControlBlock& cb, std::string_view name);
uint16_t EditorSaveFile(Interface& api, EditorControlBlock& cb, bool backup);
bool FileExists(Interface& api, std::string_view name);
void MakeBackup(Interface& api, std::string_view name);
std::string BackupName(std::string_view name);

}  // namespace vell::editor
