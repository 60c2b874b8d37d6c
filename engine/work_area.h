// The WorkArea: the engine's only memory, one block of at most 64 KiB laid
// out by hand. Every position the engine keeps is a 16-bit offset into this
// block; the text starts at kTextStart and runs to the end of the block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/control_block.h"

namespace vell::engine {

// WorkArea offset of the first text byte.
constexpr WorkOffset kTextStart{1251};

// A text offset as a WorkArea offset and back: the TextBuffer's place in the
// WorkArea, `textStart`, is added or taken away in 16 bits. The engine's
// own conversions use the TextBuffer's fixed place; EngineCall uses the one
// that the control block names.
constexpr WorkOffset ToWorkOffset(TextOffset t, WorkOffset textStart = kTextStart) {
  return textStart + uint16_t{t};
}
constexpr TextOffset ToTextOffset(WorkOffset p, WorkOffset textStart = kTextStart) {
  return TextOffset{static_cast<uint16_t>(p - textStart)};
}
// The cursor line's buffer: columns 0..249, then CR LF.
constexpr uint16_t kLineBufferSize = 250;
// Columns the cursor and the content can reach.
constexpr uint16_t kLastCursorColumn = 248;
constexpr uint16_t kRowImageCells = 80;

// `lineBlockBegin` / `lineBlockEnd` hold a LineBuffer column as the WorkArea
// offset of that LineBuffer byte (LineBufferPos), so that `BEFORE` and
// `AFTER`, the boundaries outside the cursor line, compare below and above
// every column.
constexpr LinePos BEFORE{0x0000};
constexpr LinePos AFTER{0xFFFF};

// Bits of `editFlags`.
constexpr uint8_t EF_HOLD_MESSAGE = 0x01;  // `holdMessage`
constexpr uint8_t EF_LINE_LOADED = 0x02;   // `lineLoaded`
// The LineBuffer holds only the first columns of a line too long for it that
// could not be broken for lack of space: shown, never stored, not editable.
constexpr uint8_t EF_LINE_PARTIAL = 0x04;
// The LineBuffer stands as re-tabbing leaves it (each TAB followed by exactly
// its fill, no other NUL) but for the columns that edits changed since: set
// by a fetch that met no NUL in the text and by a re-tab that gave every TAB
// its fill, so that a re-tab can start at the column an edit changed.
constexpr uint8_t EF_LINE_TABBED = 0x08;

// Bits of `lineBlockFlags`.
constexpr uint8_t LB_BEGIN_IN_LINE = 0x01;
constexpr uint8_t LB_END_IN_LINE = 0x02;

#pragma pack(push, 1)

struct CellPos {
  uint8_t column;
  uint8_t row;
};

// (line start, cursor column) before a command.
struct SavedPosition {
  WorkOffset lineStart;
  Column column;
};

// Capacity, length, the characters and a NUL. The characters beyond the
// current length keep the rest of the previous answer.
template <uint8_t Capacity>
struct PromptBuffer {
  uint8_t capacity;
  uint8_t length;
  uint8_t chars[Capacity];
  uint8_t nul;
};

// Routine slot contents (the screen layer's three slots).
enum RoutineSlot : uint16_t { kSlotNone = 0, kSlotPollKeyboard = 1, kSlotReadKeyboard = 2, kSlotBiosWriteChar = 3 };

struct VideoState {
  uint16_t videoSegment;      // B000h in mode 7, else B800h
  uint16_t windowOrigin;      // video offset of the edit window's first cell
  uint8_t bytesPerRow;        // 160, or 80 in modes 0 and 1
  uint8_t snowWait;           // FFh: direct writes wait for the retrace
  uint8_t outputRow;          // output-area row of the next direct row write
  uint8_t attributeSet[4];    // normal, low, block, message
  CellPos areaOrigin;         // output area's top-left, screen coordinates
  uint8_t videoModeInUse;
  uint8_t colourScreen;       // FFh in modes 1 and 3
  uint8_t currentAttribute;
  CellPos areaExtent;         // output area's bottom-right, screen coordinates
  uint16_t keyReadySlot;      // RoutineSlot
  uint16_t keyReadSlot;
  uint16_t charOutputSlot;
  uint8_t pendingScan;        // FFh = none
  uint8_t attributeIndex;     // 0..3
  uint8_t lastLockBits;       // FFh = none seen yet
};

struct WorkArea {
  uint8_t leadingArea[414];  // not addressed by the engine

  ControlBlockCopy control;       // copy of the caller's shared 54 bytes
  EditorOptions options;          // copy of the caller's options
  ScreenSettings screenSettings;  // copy of the caller's screen settings

  // Engine state (748 bytes).
  uint16_t callerData;
  WorkOffset searchEnd;
  WorkOffset searchBegin;
  uint16_t alignScratch;
  WorkOffset topLine;
  WorkOffset statusLineStart;  // 0: none
  uint16_t displayScratch;
  WorkOffset searchPos;
  uint16_t searchCount;
  uint8_t leftColumn;
  uint8_t lineBlockFlags;
  uint8_t cursorRow;
  uint8_t cursorColumn;
  uint8_t drawFromLine;
  uint8_t searchOptions;
  uint8_t spare1;
  uint8_t lineScroll;
  uint8_t prefixWidth;
  uint8_t statusDrawn;
  uint8_t statusColumnShown;
  uint8_t editFlags;
  uint8_t lineLength;
  uint8_t redrawRow;
  uint8_t spare2;
  uint8_t screenOutput;
  uint8_t showLine;
  uint8_t spare3[2];
  LinePos lineBlockBegin;  // LineBufferPos(column), BEFORE or AFTER
  LinePos lineBlockEnd;
  WorkOffset lineStart;
  Column lineCursor;  // 0..248
  SavedPosition savedPos[2];
  uint8_t keyBuffer[4];  // count, then up to 3 key bytes
  PromptBuffer<30> findString;
  PromptBuffer<30> replaceString;
  PromptBuffer<10> optionString;
  PromptBuffer<64> blockFileName;
  uint8_t spare4;
  uint16_t savedStack;
  WorkOffset insertPos;
  uint16_t blockLength;
  uint16_t delimiterSet;  // offset of the delimiter list in force within the InstallationArea
  WorkOffset readGapEnd;
  uint8_t scratchByte;
  uint16_t scratchWord;
  uint8_t promptFirstKey;
  uint16_t savedArea[2];  // output area origin and extent (CellPos as words) saved for the run
  uint8_t spare5[2];
  uint8_t lineBuffer[kLineBufferSize + 2];  // then CR LF
  uint8_t lastColumn;
  uint8_t textRows;
  uint8_t blockFilePath[64];
  WorkOffset placeMarkers[4];
  uint8_t spare6;
  uint8_t rowImage[kRowImageCells * 2];  // character, attribute per cell
  uint8_t spare7[2];
  VideoState video;
  uint8_t numberText[8];
  // The TextBuffer follows at kTextStart.
};

#pragma pack(pop)

static_assert(sizeof(VideoState) == 27);
static_assert(offsetof(WorkArea, control) == 414);
static_assert(offsetof(WorkArea, options) == 468);
static_assert(offsetof(WorkArea, screenSettings) == 484);
static_assert(offsetof(WorkArea, callerData) == 503);
static_assert(offsetof(WorkArea, topLine) == 511);
static_assert(offsetof(WorkArea, leftColumn) == 521);
static_assert(offsetof(WorkArea, lineBlockBegin) == 540);
static_assert(offsetof(WorkArea, lineStart) == 544);
static_assert(offsetof(WorkArea, savedPos) == 548);
static_assert(offsetof(WorkArea, keyBuffer) == 556);
static_assert(offsetof(WorkArea, findString) == 560);
static_assert(offsetof(WorkArea, blockFileName) == 639);
static_assert(offsetof(WorkArea, savedStack) == 707);
static_assert(offsetof(WorkArea, promptFirstKey) == 720);
static_assert(offsetof(WorkArea, lineBuffer) == 727);
static_assert(offsetof(WorkArea, lastColumn) == 979);
static_assert(offsetof(WorkArea, blockFilePath) == 981);
static_assert(offsetof(WorkArea, placeMarkers) == 1045);
static_assert(offsetof(WorkArea, rowImage) == 1054);
static_assert(offsetof(WorkArea, video) == 1216);
static_assert(offsetof(WorkArea, numberText) == 1243);
static_assert(offsetof(WorkArea, numberText) + 8 == uint16_t{kTextStart});
static_assert(sizeof(WorkArea) == uint16_t{kTextStart});
static_assert(offsetof(WorkArea, numberText) - offsetof(WorkArea, callerData) + 8 == 748);

// WorkArea offset of the LineBuffer's column 0 (the text and the LineBuffer
// share one address space; a few routines walk both alike).
constexpr uint16_t kLineBufferStart = offsetof(WorkArea, lineBuffer);

// A LineBuffer column as a block-boundary value, and back. Pre (back): the
// boundary lies in the cursor line (its lineBlockFlags bit is set).
constexpr LinePos LineBufferPos(Column column) { return LinePos{static_cast<uint16_t>(kLineBufferStart + column)}; }
constexpr Column LineBufferColumn(LinePos pos) { return static_cast<uint16_t>(uint16_t{pos} - kLineBufferStart); }

// As "BEFORE", "AFTER" or "column N" (for test output).
std::ostream& operator<<(std::ostream& out, LinePos pos);

}  // namespace vell::engine
