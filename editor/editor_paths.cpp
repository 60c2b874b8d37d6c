// File-name qualification (the engine's, on the current WorkArea), the
// conversions between counted and NUL-terminated strings, and the
// screen-write entry points on the current WorkArea's screen layer.
#include "editor/editor_paths.h"

#include <cstring>

#include "engine/file_names.h"
#include "engine/screen.h"
#include "platform/ascii.h"

namespace vell::editor {

namespace {

constexpr size_t kCountedMax = 255;

}  // namespace

std::string AsciizToString(const char* text) { return std::string(text, strnlen(text, kCountedMax)); }

void StringToAsciiz(std::string_view text, char* destination) {
  const size_t length = std::min(text.size(), text.find('\0'));
  std::memmove(destination, text.data(), length);
  destination[length] = '\0';
}

std::string UpperString(std::string_view text) {
  return platform::ascii::UpperCased(text);
}

Qualified QualifyFileName(Interface& api, const char* source, char* destination,
                          size_t capacity) {
  engine::Engine e = api.CurrentEngine();
  return engine::QualifyFileName(e, source, destination, capacity);
}

std::string FullFileName(Interface& api, std::string_view name) {
  std::string source(name);
  StringToAsciiz(source, source.data());
  // The whole qualified name, however long: a caller whose buffer it does
  // not fit refuses it rather than cutting it into another file's name.
  std::string qualified;
  engine::Engine e = api.CurrentEngine();
  engine::QualifyName(e, source.c_str(), qualified);
  return UpperString(qualified);
}

void EditorWriteAt(Interface& api, uint16_t column, uint16_t row, std::string_view text) {
  std::string asciiz(text.substr(0, kCountedMax));
  StringToAsciiz(asciiz, asciiz.data());

  engine::Engine e = api.CurrentEngine();
  const engine::VideoState& v = e.wa.video;
  // Cells past the last one of the screen are not written.
  const uint32_t screenEnd = uint32_t{api.machine.video.Rows()} * v.bytesPerRow;
  uint32_t position = (uint32_t{row} - 1) * v.bytesPerRow + 2 * (uint32_t{column} - 1);
  uint8_t attribute = v.attributeSet[engine::ATTR_NORMAL];

  for (const char* p = asciiz.c_str(); *p != '\0'; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    if (c == ATTR_CODE) {
      const auto n = static_cast<uint8_t>(p[1]);
      if (n == 0) break;
      ++p;
      // Codes other than 1 to 4 leave the attribute as it is.
      if (n >= 1 && n <= 4) attribute = v.attributeSet[n - 1];
      continue;
    }
    if (position + 2 > screenEnd) break;
    const uint8_t cell[2] = {c, attribute};
    engine::StoreCells(e, static_cast<uint16_t>(position), cell, 1);
    position += 2;
  }
}

void ScreenWriteString(Interface& api, const char* text) {
  engine::Engine e = api.CurrentEngine();
  engine::WriteText(e, text);
}

void ScreenClearArea(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::ClearArea(e);
}

void ScreenDeleteLine(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::DeleteRowAtCursor(e);
}

void ScreenInsertLine(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::InsertRowAtCursor(e);
}

void ScreenClearToLineEnd(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::ClearToLineEnd(e);
}

void ScreenSelectNormal(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::SelectAttribute(e, engine::ATTR_NORMAL);
}

void ScreenSelectLow(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::SelectAttribute(e, engine::ATTR_LOW);
}

void ScreenSelectBlock(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::SelectAttribute(e, engine::ATTR_BLOCK);
}

void ScreenSelectMessage(Interface& api) {
  engine::Engine e = api.CurrentEngine();
  engine::SelectAttribute(e, engine::ATTR_MESSAGE);
}

void ScreenPlaceCursor(Interface& api, uint8_t column, uint8_t row) {
  engine::Engine e = api.CurrentEngine();
  engine::SetCursor(e, column, row);
}

void ScreenSetArea(Interface& api, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  engine::Engine e = api.CurrentEngine();
  engine::SetArea(e, engine::CellPos{left, top}, engine::CellPos{right, bottom});
}

}  // namespace vell::editor
