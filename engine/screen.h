// The engine's screen output layer: video mode and attribute set, the output
// area that all cursor positions are relative to, character output through
// the BIOS with wrapping and scrolling inside the area, row operations, the
// fixed prompts, decimal output, the beep, timed pauses and direct stores
// into video memory with the retrace wait. Every character the engine shows
// goes through here, except the window rows (direct stores) and the
// application's strings.
#pragma once

#include <cstdint>

#include "engine/ascii.h"
#include "engine/engine.h"

namespace vell::engine {

// Attribute roles (indices into `attributeSet`).
constexpr uint8_t ATTR_NORMAL = 0;
constexpr uint8_t ATTR_LOW = 1;
constexpr uint8_t ATTR_BLOCK = 2;
constexpr uint8_t ATTR_MESSAGE = 3;

void ScreenStart(Engine& e);
// The mode of the ScreenSettings (FFh: the BIOS's current one), its
// attribute set and the area's right column.
void VideoStart(Engine& e);
void SelectAttribute(Engine& e, uint8_t index);
void SetCursor(Engine& e, uint8_t column, uint8_t row);  // relative to areaOrigin
void SetArea(Engine& e, CellPos origin, CellPos extent);  // screen coordinates; cursor to origin

// Character output through the character-output slot.
void WriteChar(Engine& e, uint8_t c);
void BiosWriteChar(Engine& e, uint8_t c);
void WriteText(Engine& e, const char* text);         // NUL-terminated
void WriteMarkedText(Engine& e, const char* text);   // bit 7 selects normal, else low
void WriteUpper(Engine& e, const char* text);
void WriteNumber(Engine& e, uint32_t value, uint8_t width);  // right-justified in numberText

void ClearArea(Engine& e);
void ClearToLineEnd(Engine& e);
void InsertRowAtCursor(Engine& e);
void DeleteRowAtCursor(Engine& e);

bool ConfirmYesNo(Engine& e);  // " (Y/N)? ", then Y or N from the keyboard
void WaitEscape(Engine& e);    // ". Press <ESC>", then waits for ESC
void Beep(Engine& e);
void Pause(Engine& e, uint16_t units);  // timed by the clock, scaled by delayFactor

// Key input through the two key slots (PollKeyboard / ReadKeyboard).
bool SlotKeyReady(Engine& e);
uint8_t SlotReadKey(Engine& e);

// Direct stores of `count` cells (character, attribute pairs) at a video
// memory offset, each in its own retrace when `snowWait` is set.
void StoreCells(Engine& e, uint16_t videoOffset, const uint8_t* cells, uint16_t count);

// Switches `screenOutput` on or off for a scope and puts the previous
// value back when the scope ends, also when a command is abandoned through
// it. Restore() puts it back early; the end of the scope then leaves the
// switch alone.
class ScopedScreenOutput {
 public:
  ScopedScreenOutput(Engine& e, bool on) : e_(e), saved_(e.wa.screenOutput) {
    e.wa.screenOutput = on ? 0xFF : 0x00;
  }
  ~ScopedScreenOutput() { Restore(); }
  ScopedScreenOutput(const ScopedScreenOutput&) = delete;
  ScopedScreenOutput& operator=(const ScopedScreenOutput&) = delete;

  void Restore() {
    if (restored_) return;
    e_.wa.screenOutput = saved_;
    restored_ = true;
  }

 private:
  Engine& e_;
  const uint8_t saved_;
  bool restored_ = false;
};

// The BIOS cursor relative to the output area.
CellPos CursorInArea(Engine& e);

}  // namespace vell::engine
