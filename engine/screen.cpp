// Placeholder definitions so that the tree links; replaced by the real code.
#include "engine/screen.h"

namespace vell::engine {

void ScreenStart(Engine&) {}
void VideoStart(Engine&) {}
void SelectAttribute(Engine&, uint8_t) {}
void SetCursor(Engine&, uint8_t, uint8_t) {}
void SetArea(Engine&, CellPos, CellPos) {}
void WriteChar(Engine&, uint8_t) {}
void BiosWriteChar(Engine&, uint8_t) {}
void WriteText(Engine&, const char*) {}
void WriteMarkedText(Engine&, const char*) {}
void WriteUpper(Engine&, const char*) {}
void WriteNumber(Engine&, uint32_t, uint8_t) {}
uint8_t UpperCase(uint8_t) { return {}; }
void ClearArea(Engine&) {}
void ClearToLineEnd(Engine&) {}
void InsertRowAtCursor(Engine&) {}
void DeleteRowAtCursor(Engine&) {}
bool ConfirmYesNo(Engine&) { return {}; }
void WaitEscape(Engine&) {}
void Beep(Engine&) {}
void Pause(Engine&, uint16_t) {}
bool SlotKeyReady(Engine&) { return {}; }
uint8_t SlotReadKey(Engine&) { return {}; }
void StoreCells(Engine&, uint16_t, const uint8_t*, uint16_t) {}
CellPos CursorInArea(Engine&) { return {}; }

}  // namespace vell::engine
