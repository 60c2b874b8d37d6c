// The records that the caller and the engine share byte for byte: the 54
// shared bytes of an editor instance's control block, its options, its
// screen settings and the error records of its list. Every field width is
// part of the contract.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/positions.h"
#include "platform/memory.h"

namespace vell::engine {

using platform::FarPtr;

// Mode bits of `modeFlags`.
constexpr uint16_t MF_INSERT = 0x01;
constexpr uint16_t MF_INDENT = 0x02;
constexpr uint16_t MF_TAB = 0x08;
constexpr uint16_t MF_BLOCK = 0x10;
constexpr uint16_t MF_CONTINUE_SCREEN = 0x20;
constexpr uint16_t MF_SEEK_ERROR = 0x40;

// Bit 0 of `statusFlags`: the text changed since the last load, reset or save.
constexpr uint16_t SF_MODIFIED = 0x01;

// Event kinds and lock bits handed to the event procedure.
constexpr uint16_t EV_LOCKS_CHANGED = 1;
constexpr uint16_t EV_POLL = 0;
constexpr uint8_t LK_SCROLL = 0x10;
constexpr uint8_t LK_NUM = 0x20;
constexpr uint8_t LK_CAPS = 0x40;

#pragma pack(push, 1)

// The shared part of an editor instance (the caller's record is this, then
// the interface layer's `workBlock`). Between engine calls the five text
// positions count from the start of the text; inside a call, in the
// WorkArea's copy, four of them count from the start of the WorkArea
// (`Position`): `cursorOffset` stays a text offset, which the edit run
// converts itself.
template <typename Position>
struct SharedControlBlock {
  uint8_t windowLeft;     // 0-based screen column
  uint8_t windowTop;      // 0-based screen row; the window's first row is the status row
  uint8_t windowRight;
  uint8_t windowBottom;
  uint16_t workSegment;   // paragraph of the WorkArea
  uint16_t workSize;      // bytes of the WorkArea, as requested
  uint16_t modeFlags;     // MF_*
  FarPtr fileName;        // 72-byte buffer, NUL-terminated
  FarPtr startCommands;   // 256-byte queue of key bytes, NUL-terminated
  FarPtr auxBlock;        // error-record list; offset FFFFh = no list
  FarPtr errorProc;       // none in this program
  FarPtr eventProc;       // none (segment 0) or the interface layer's relay
  FarPtr textBuffer;      // set by the engine; offset part = TextBuffer's WorkArea offset
  Position textLimit;     // highest offset the text may use
  FarPtr optionsBlock;    // the instance's EditorOptions
  FarPtr exitCommands;    // caller's KeySequenceTable of exit sequences
  Position textLength;    // bytes of text: the offset of the text's end
  TextOffset cursorOffset;  // cursor as a text offset
  Position blockBegin;
  Position blockEnd;
  uint16_t statusFlags;   // SF_MODIFIED
};

struct EditorOptions {
  uint8_t reserved[3];      // 4, 0, 'A'; nothing reads them
  uint8_t delayFactor;      // length unit of timed pauses
  FarPtr screenSettings;
  FarPtr installationArea;  // written by the engine's initialisation
  FarPtr defaultExtension;  // NUL-terminated, e.g. ".TXT"
};

struct ScreenSettings {
  uint8_t reserved;  // 1; nothing reads it
  uint8_t areaLeft;
  uint8_t areaTop;
  uint8_t areaRight;
  uint8_t areaBottom;
  uint8_t videoMode;  // FFh keeps the mode in force
  uint8_t snowCheck;  // FFh: direct writes wait for the horizontal retrace
  uint8_t monoAttributes[4];    // mode 7: normal, low, block, message
  uint8_t bwAttributes[4];      // modes 0 and 2
  uint8_t colourAttributes[4];  // modes 1 and 3 (and above)
};

#pragma pack(pop)

// The caller's 54 bytes, and the WorkArea's copy of them during a call.
using ControlBlock = SharedControlBlock<TextOffset>;
using ControlBlockCopy = SharedControlBlock<WorkOffset>;

static_assert(sizeof(ControlBlock) == 54);
static_assert(sizeof(ControlBlockCopy) == 54);
static_assert(offsetof(ControlBlockCopy, textLimit) == 34);
static_assert(offsetof(ControlBlockCopy, textLength) == 44);
static_assert(offsetof(ControlBlockCopy, blockBegin) == 48);
static_assert(offsetof(ControlBlock, workSegment) == 4);
static_assert(offsetof(ControlBlock, modeFlags) == 8);
static_assert(offsetof(ControlBlock, fileName) == 10);
static_assert(offsetof(ControlBlock, eventProc) == 26);
static_assert(offsetof(ControlBlock, textBuffer) == 30);
static_assert(offsetof(ControlBlock, textLimit) == 34);
static_assert(offsetof(ControlBlock, exitCommands) == 40);
static_assert(offsetof(ControlBlock, textLength) == 44);
static_assert(offsetof(ControlBlock, statusFlags) == 52);
static_assert(sizeof(EditorOptions) == 16);
static_assert(offsetof(EditorOptions, delayFactor) == 3);
static_assert(offsetof(EditorOptions, installationArea) == 8);
static_assert(sizeof(ScreenSettings) == 19);
static_assert(offsetof(ScreenSettings, videoMode) == 5);
static_assert(offsetof(ScreenSettings, monoAttributes) == 7);
static_assert(offsetof(ScreenSettings, colourAttributes) == 15);

// The error list behind `auxBlock`: ErrorRecords one after another, in
// ascending order of position, up to the first whose tag is not
// kErrorRecordTag. A pointer whose offset part is kNoErrorList names no list.
constexpr uint8_t kErrorRecordTag = 1;     // a record; any other tag ends the list
constexpr uint8_t kErrorContinues = 1;     // the continuation mark a producer writes in every record
constexpr uint16_t kNoErrorList = 0xFFFF;

#pragma pack(push, 1)
struct ErrorRecord {
  uint8_t tag;
  TextOffset position;
  uint16_t number;       // handed to errorProc
  uint8_t continuation;  // the fix-up of positions walks on past this record only when kErrorContinues
};
#pragma pack(pop)

static_assert(sizeof(ErrorRecord) == 6);
static_assert(offsetof(ErrorRecord, position) == 1);
static_assert(offsetof(ErrorRecord, number) == 3);
static_assert(offsetof(ErrorRecord, continuation) == 5);

}  // namespace vell::engine
