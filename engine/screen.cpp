// The screen output layer over the BIOS video services: mode and attribute
// set, the output area, character output with wrapping and scrolling inside
// the area, row operations, the fixed prompts, numbers, beep, pauses and
// direct stores into video memory.
//
// While `screenOutput` is 0, cursor placement, attribute selection,
// character output and the row operations do nothing; direct stores are not
// affected (the application's screen writes use them at any time).
#include "engine/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/ascii.h"
#include "engine/key_input.h"
#include "platform/keys.h"
#include "platform/memory_map.h"

namespace vell::engine {

namespace {

constexpr uint8_t kKeepMode = 0xFF;
constexpr uint8_t kRetrace = 0x01;  // bit 0 of the display status port

bool OutputOn(const Engine& e) { return e.wa.screenOutput != 0; }

// Sets the layer up for `mode` (above 3 taken as 3, mode 7 apart): the
// output area's origin, the attribute set and the right column by mode, the
// mode itself when the BIOS has another one, the normal attribute.
void StartMode(Engine& e, uint8_t mode) {
  VideoState& v = e.wa.video;
  const ScreenSettings& s = e.wa.screenSettings;
  if (mode > 3 && mode != 7) mode = 3;
  v.areaOrigin = CellPos{0, 0};

  const uint8_t* attributes = s.colourAttributes;
  uint8_t rightColumn = 79;
  bool colour = true;
  switch (mode) {
    case 7: attributes = s.monoAttributes; colour = false; break;
    case 2: attributes = s.bwAttributes; colour = false; break;
    case 1: rightColumn = 39; break;
    case 0: attributes = s.bwAttributes; rightColumn = 39; colour = false; break;
    default: break;  // 3
  }
  v.areaExtent.column = rightColumn;
  v.videoModeInUse = mode;
  v.colourScreen = colour ? 0xFF : 0x00;
  std::memcpy(v.attributeSet, attributes, sizeof(v.attributeSet));
  if (e.machine.video.GetMode() != mode) e.machine.video.SetMode(mode);
  v.currentAttribute = v.attributeSet[ATTR_NORMAL];
  v.attributeIndex = ATTR_NORMAL;
}

struct ScreenCursor {
  uint8_t column;
  uint8_t row;
};

ScreenCursor BiosCursor(Engine& e) {
  ScreenCursor c{};
  e.machine.video.GetCursor(c.row, c.column);
  return c;
}

void WriteAttributed(Engine& e, uint8_t c, uint8_t attribute) {
  SelectAttribute(e, attribute);
  WriteChar(e, c);
}

// Moves the rows from the cursor row to the area's bottom one row down or up;
// the row left behind is blanked.
void MoveRowsAtCursor(Engine& e, bool down) {
  if (!OutputOn(e)) return;
  const VideoState& v = e.wa.video;
  const ScreenCursor c = BiosCursor(e);
  if (down) {
    e.machine.video.ScrollDown(1, v.currentAttribute, c.row, v.areaOrigin.column, v.areaExtent.row,
                               v.areaExtent.column);
  } else {
    e.machine.video.ScrollUp(1, v.currentAttribute, c.row, v.areaOrigin.column, v.areaExtent.row,
                             v.areaExtent.column);
  }
}

// The next key of the keyboard that is a character: an extended key and its
// scan code are passed over, so that no scan code is taken for an answer.
uint8_t ReadCharacterKey(Engine& e) {
  for (;;) {
    const uint8_t key = ReadKeyboard(e);
    if (key != 0x00) return key;
    ReadKeyboard(e);
  }
}

}  // namespace

void ScreenStart(Engine& e) {
  VideoState& v = e.wa.video;
  const ScreenSettings& s = e.wa.screenSettings;
  v.keyReadySlot = kSlotPollKeyboard;
  v.keyReadSlot = kSlotReadKeyboard;
  v.charOutputSlot = kSlotBiosWriteChar;
  v.pendingScan = 0xFF;
  v.areaOrigin = CellPos{s.areaLeft, s.areaTop};
  v.areaExtent = CellPos{static_cast<uint8_t>(s.areaRight - 1), static_cast<uint8_t>(s.areaBottom - 1)};
  v.lastLockBits = 0xFF;
  VideoStart(e);
}

void VideoStart(Engine& e) {
  uint8_t mode = e.wa.screenSettings.videoMode;
  if (mode == kKeepMode) mode = e.machine.video.GetMode();
  StartMode(e, mode);
}

void SelectAttribute(Engine& e, uint8_t index) {
  VideoState& v = e.wa.video;
  assert(index < 4);
  if (!OutputOn(e) || v.attributeIndex == index) return;
  v.attributeIndex = index;
  v.currentAttribute = v.attributeSet[index];
}

void SetCursor(Engine& e, uint8_t column, uint8_t row) {
  if (!OutputOn(e)) return;
  VideoState& v = e.wa.video;
  v.outputRow = row;
  e.machine.video.SetCursor(static_cast<uint8_t>(v.areaOrigin.row + row),
                            static_cast<uint8_t>(v.areaOrigin.column + column));
}

void SetArea(Engine& e, CellPos origin, CellPos extent) {
  e.wa.video.areaOrigin = origin;
  e.wa.video.areaExtent = extent;
  SetCursor(e, 0, 0);
}

CellPos CursorInArea(Engine& e) {
  const ScreenCursor c = BiosCursor(e);
  const CellPos origin = e.wa.video.areaOrigin;
  return CellPos{static_cast<uint8_t>(c.column - origin.column), static_cast<uint8_t>(c.row - origin.row)};
}

void WriteChar(Engine& e, uint8_t c) {
  if (!OutputOn(e)) return;
  switch (e.wa.video.charOutputSlot) {
    case kSlotBiosWriteChar:
      BiosWriteChar(e, c);
      break;
    default:
      assert(false && "character output slot not set");
      break;
  }
}

void BiosWriteChar(Engine& e, uint8_t c) {
  const VideoState& v = e.wa.video;
  const platform::ScreenArea area{v.areaOrigin.column, v.areaOrigin.row, v.areaExtent.column, v.areaExtent.row};
  e.machine.video.Teletype(c, area, v.currentAttribute);
}

void WriteText(Engine& e, const char* text) {
  for (; *text != 0; ++text) WriteChar(e, static_cast<uint8_t>(*text));
}

void WriteMarkedText(Engine& e, const char* text) {
  for (; *text != 0; ++text) {
    const uint8_t b = static_cast<uint8_t>(*text);
    if (b < 0x80) {
      WriteAttributed(e, b, ATTR_LOW);
    } else {
      SelectAttribute(e, ATTR_NORMAL);
      if (b != 0x80) WriteChar(e, static_cast<uint8_t>(b & 0x7F));
    }
  }
}

void WriteUpper(Engine& e, const char* text) {
  for (; *text != 0; ++text) WriteChar(e, UpperCase(static_cast<uint8_t>(*text)));
}

void WriteNumber(Engine& e, uint32_t value, uint8_t width) {
  constexpr uint8_t kMaxDigits = 7;
  assert(value < 10000000 && width <= kMaxDigits);
  value = std::min<uint32_t>(value, 9999999);
  width = std::min(width, kMaxDigits);

  uint8_t digits[kMaxDigits];
  uint8_t count = 0;
  for (uint32_t power = 1000000; power != 0; power /= 10) {
    const uint8_t digit = static_cast<uint8_t>(value / power);
    value %= power;
    if (digit != 0 || count != 0 || power == 1) digits[count++] = static_cast<uint8_t>('0' + digit);
  }
  uint8_t* text = e.wa.numberText;
  uint8_t n = 0;
  for (uint8_t pad = count; pad < width; ++pad) text[n++] = ' ';
  for (uint8_t i = 0; i < count; ++i) text[n++] = digits[i];
  text[n] = 0;
  WriteText(e, reinterpret_cast<const char*>(text));
}


void ClearArea(Engine& e) {
  VideoState& v = e.wa.video;
  if (e.machine.video.GetMode() != v.videoModeInUse) {
    StartMode(e, v.videoModeInUse);
    return;
  }
  e.machine.video.ScrollUp(0, v.currentAttribute, v.areaOrigin.row, v.areaOrigin.column,
                           v.areaExtent.row, v.areaExtent.column);
  SetCursor(e, 0, 0);
}

void ClearToLineEnd(Engine& e) {
  if (!OutputOn(e)) return;
  const VideoState& v = e.wa.video;
  const ScreenCursor c = BiosCursor(e);
  if (c.column > v.areaExtent.column) return;
  e.machine.video.WriteCharAttr(' ', v.currentAttribute,
                                static_cast<uint16_t>(v.areaExtent.column - c.column + 1));
}

void InsertRowAtCursor(Engine& e) { MoveRowsAtCursor(e, true); }
void DeleteRowAtCursor(Engine& e) { MoveRowsAtCursor(e, false); }

bool ConfirmYesNo(Engine& e) {
  WriteText(e, " (Y/N)? ");
  for (;;) {
    const uint8_t answer = UpperCase(ReadCharacterKey(e));
    if (answer == 'Y' || answer == 'N') {
      WriteChar(e, answer);
      return answer == 'Y';
    }
  }
}

void WaitEscape(Engine& e) {
  WriteText(e, ". Press <ESC>");
  while (ReadCharacterKey(e) != ascii::kEsc) {
  }
}

void Beep(Engine& e) { e.machine.video.Teletype('\a'); }

// One unit is a tenth of a millisecond times `delayFactor`: with the usual
// factor 5, Pause(100) waits 50 ms.
void Pause(Engine& e, uint16_t units) {
  const uint32_t tenths = uint32_t{units} * e.wa.options.delayFactor;
  if (tenths != 0) e.machine.host.Delay(static_cast<unsigned>((tenths + 9) / 10));
}

bool SlotKeyReady(Engine& e) {
  switch (e.wa.video.keyReadySlot) {
    case kSlotPollKeyboard:
      return PollKeyboard(e);
    default:
      assert(false && "key-ready slot not set");
      return false;
  }
}

uint8_t SlotReadKey(Engine& e) {
  switch (e.wa.video.keyReadSlot) {
    case kSlotReadKeyboard:
      return ReadKeyboard(e);
    default:
      assert(false && "key-read slot not set");
      return 0;
  }
}

// With `snowWait` set each cell goes in its own horizontal retrace: let a
// retrace in progress pass, wait for the next one to begin, then store.
void StoreCells(Engine& e, uint16_t videoOffset, const uint8_t* cells, uint16_t count) {
  const VideoState& v = e.wa.video;
  platform::Video& video = e.machine.video;
  for (uint16_t i = 0; i < count; ++i) {
    if (v.snowWait == 0xFF) {
      while (video.ReadStatusPort() & kRetrace) {
      }
      while (!(video.ReadStatusPort() & kRetrace)) {
      }
    }
    video.StoreCell(v.videoSegment, static_cast<uint16_t>(videoOffset + 2 * i), cells[2 * i], cells[2 * i + 1]);
  }
}

}  // namespace vell::engine
