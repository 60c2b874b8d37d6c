// File-name qualification, the string conversions between the application's
// counted strings and the engine's NUL-terminated ones, and the screen-write
// entry points (EditorWriteAt and the further screen operations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor_instance.h"
#include "engine/file_names.h"

namespace vell::editor {

constexpr uint8_t ATTR_CODE = 0xFF;

using engine::Qualified;

std::string AsciizToString(const char* text);       // at most 255 characters
void StringToAsciiz(std::string_view text, char* destination);  // length + 1 bytes
std::string UpperString(std::string_view text);

// Drive, directory, name and default extension into `destination` (at most
// `capacity` bytes, NUL included). TooLong: the result does not fit; the
// destination then holds an empty string, never a cut name.
Qualified QualifyFileName(Interface& api, const char* source, char* destination,
                          size_t capacity);
std::string FullFileName(Interface& api, std::string_view name);

// Writes straight into video memory at a 1-based screen position; FFh n
// selects attribute n (1..4) of the active set. The cursor does not move.
void EditorWriteAt(Interface& api, uint16_t column, uint16_t row, std::string_view text);

// The further screen entry points, on currentWorkArea's screen layer.
void ScreenWriteString(Interface& api, const char* text);
void ScreenClearArea(Interface& api);
void ScreenDeleteLine(Interface& api);
void ScreenInsertLine(Interface& api);
void ScreenClearToLineEnd(Interface& api);
void ScreenSelectNormal(Interface& api);
void ScreenSelectLow(Interface& api);
void ScreenSelectBlock(Interface& api);
void ScreenSelectMessage(Interface& api);
void ScreenPlaceCursor(Interface& api, uint8_t column, uint8_t row);
void ScreenSetArea(Interface& api, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);

}  // namespace vell::editor
