// The engine routines that the interface layer runs (initialisation, reset,
// the edit run) and the steps every run begins and ends with: the run-time
// line end and LF sentinel, fitting the screen layer to the window, and
// handing the cursor and the text back.
#include <cassert>
#include <cstring>
#include <ostream>

#include "engine/blocks/error_list.h"
#include "engine/ascii.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/install_area.h"
#include "engine/screen.h"
#include "engine/status_line.h"
#include "engine/text/cursor_motion.h"
#include "engine/text/line_buffer.h"
#include "engine/text/window.h"
#include "platform/memory_map.h"

namespace vell::engine {

namespace {


constexpr uint16_t CellWord(CellPos p) { return static_cast<uint16_t>(p.column | p.row << 8); }
constexpr CellPos WordCell(uint16_t w) {
  return CellPos{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
}

// The machine's copy of the InstallationArea image, placed in the static
// area on first use and found again by its signature.
FarPtr InstallationAreaAddress(platform::Machine& machine) {
  const uint8_t* image = InstallBytes();
  const uint8_t* statics = machine.memory.At(platform::Linear(platform::kStaticSegment, 0),
                                             platform::kStaticSize);
  const size_t signatureLength = sizeof installationArea.signature;
  for (uint32_t at = 0; at + sizeof(InstallationArea) <= platform::kStaticSize; ++at) {
    const void* hit = std::memchr(statics + at, image[0], platform::kStaticSize - at);
    if (hit == nullptr) break;
    at = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - statics);
    if (at + sizeof(InstallationArea) > platform::kStaticSize) break;
    if (std::memcmp(statics + at, image, signatureLength) == 0) {
      return FarPtr{static_cast<uint16_t>(at), platform::kStaticSegment};
    }
  }
  return machine.statics.Place(image, sizeof(InstallationArea));
}

}  // namespace

uint16_t EngineInitialise(Engine& e) {
  ControlBlockCopy& c = e.wa.control;
  auto* callerOptions =
      reinterpret_cast<EditorOptions*>(e.Far(c.optionsBlock, sizeof(EditorOptions)));
  callerOptions->installationArea = InstallationAreaAddress(e.machine);
  std::memcpy(&e.wa.options, callerOptions, sizeof(EditorOptions));
  std::memcpy(&e.wa.screenSettings, e.Far(e.wa.options.screenSettings, sizeof(ScreenSettings)),
              sizeof(ScreenSettings));

  c.textBuffer = FarPtr{uint16_t{kTextStart}, c.workSegment};
  // The WorkArea's last byte that workSize names.
  c.textLimit = WorkOffset{static_cast<uint16_t>(c.workSize - 1)};

  ScreenStart(e);
  ResetState(e);
  return 0;
}

void ResetState(Engine& e) {
  WorkArea& wa = e.wa;
  std::memset(&wa.searchEnd, 0,
              offsetof(WorkArea, editFlags) + sizeof wa.editFlags - offsetof(WorkArea, searchEnd));
  wa.lineLength = 1;
  wa.redrawRow = 1;
  wa.spare2 = 0xFF;
  wa.screenOutput = 0xFF;
  wa.showLine = 0xFF;
  wa.spare3[0] = 0xFF;
  wa.spare4 = 0;

  wa.lineCursor = 0;
  wa.savedPos[0].column = 0;
  wa.savedPos[1].column = 0;

  std::memset(wa.keyBuffer, 0, sizeof wa.keyBuffer);
  std::memset(&wa.findString, 0, sizeof wa.findString);
  std::memset(&wa.replaceString, 0, sizeof wa.replaceString);
  std::memset(&wa.optionString, 0, sizeof wa.optionString);
  std::memset(&wa.blockFileName, 0, sizeof wa.blockFileName);
  wa.findString.capacity = sizeof wa.findString.chars;
  wa.replaceString.capacity = sizeof wa.replaceString.chars;
  wa.optionString.capacity = sizeof wa.optionString.chars;
  wa.blockFileName.capacity = sizeof wa.blockFileName.chars;

  wa.lineBuffer[kLineBufferSize] = ascii::kCr;
  wa.lineBuffer[kLineBufferSize + 1] = ascii::kLf;

  VideoState& v = wa.video;
  const uint8_t mode = v.videoModeInUse;
  if (mode == 7) {
    v.videoSegment = platform::kMonoVideoSegment;
    v.bytesPerRow = 160;
    v.snowWait = 0;
  } else {
    v.videoSegment = platform::kColourVideoSegment;
    v.bytesPerRow = mode >= 2 ? 160 : 80;
    v.snowWait = wa.screenSettings.snowCheck;
  }
}

uint16_t EngineReset(Engine& e) {
  e.wa.control.statusFlags = 0;
  ResetPositions(e);
  return 0;
}

void ResetPositions(Engine& e) {
  WorkArea& wa = e.wa;
  const WorkOffset start = e.TextStart();
  wa.control.blockBegin = start;
  wa.control.blockEnd = start;
  for (size_t i = 0; i < 4; ++i) wa.placeMarkers[i] = start;
  wa.lineStart = start;
  wa.savedPos[0].lineStart = start;
  wa.savedPos[1].lineStart = start;
  wa.topLine = start;
  wa.editFlags = 0;
}

void BeginRun(Engine& e) {
  WorkArea& wa = e.wa;
  // Abandoned commands unwind to the top of the edit loop by exception; the
  // stack mark is kept only as a record that a run is active.
  wa.savedStack = 0xFFFF;

  Require(e.TextStart() <= e.TextEnd() && e.TextEnd() <= wa.control.textLimit,
          "BeginRun: kTextStart <= text end <= textLimit", {e.TextEnd(), wa.control.textLimit});
  e.At(e.TextEnd()) = ascii::kCr;
  e.At(e.TextEnd() + 1) = ascii::kLf;
  ++wa.control.textLength;

  wa.delimiterSet = DelimiterListOffset();

  if ((wa.control.modeFlags & MF_CONTINUE_SCREEN) != 0) return;
  wa.statusDrawn = 0;
  wa.redrawRow = 1;
  FitWindow(e);
  // cursorOffset arrives as a text offset: EngineCall leaves it alone.
  MoveToOffset(e, ToWorkOffset(wa.control.cursorOffset));
  if ((wa.control.modeFlags & MF_SEEK_ERROR) != 0) {
    try {
      NextError(e);
    } catch (const AbandonCommand&) {
      // The loop that the run enters next is where an abandoned command
      // ends, with screen output on as after any abandoned command.
      e.wa.screenOutput = 0xFF;
    }
  }
}

void FitWindow(Engine& e) {
  WorkArea& wa = e.wa;
  VideoState& v = wa.video;
  const ControlBlockCopy& c = wa.control;
  wa.savedArea[0] = CellWord(v.areaOrigin);
  wa.savedArea[1] = CellWord(v.areaExtent);
  SetArea(e, CellPos{c.windowLeft, c.windowTop}, CellPos{c.windowRight, c.windowBottom});
  wa.textRows = static_cast<uint8_t>(c.windowBottom - c.windowTop);
  const uint8_t screenLastColumn = static_cast<uint8_t>(v.bytesPerRow / 2 - 1);
  const uint8_t width = static_cast<uint8_t>(c.windowRight - c.windowLeft);
  wa.lastColumn = width < screenLastColumn ? width : screenLastColumn;
  v.windowOrigin = static_cast<uint16_t>(c.windowTop * v.bytesPerRow + 2 * c.windowLeft);
}

void EndRun(Engine& e, int16_t code) {
  WorkArea& wa = e.wa;
  Require(e.TextEnd() > e.TextStart(), "EndRun: the run's text ends in its CR", {e.TextEnd()});
  FinishRedraw(e);
  UpdateStatusLine(e);
  if (LineLoaded(e)) StoreLineAtRunEnd(e);

  const CellPos origin = WordCell(wa.savedArea[0]);
  const CellPos extent = WordCell(wa.savedArea[1]);
  SetArea(e, origin, extent);
  SetCursor(e, 0, static_cast<uint8_t>(extent.row - origin.row));
  SelectAttribute(e, ATTR_NORMAL);

  --wa.control.textLength;
  e.At(e.TextEnd()) = ascii::kCtrlZ;

  // Back to a text offset: the run itself converts the cursor.
  wa.control.cursorOffset = ToTextOffset(CursorTextOffset(e));
  throw RunEnded{code};
}

std::ostream& operator<<(std::ostream& out, LinePos pos) {
  if (pos == BEFORE) return out << "BEFORE";
  if (pos == AFTER) return out << "AFTER";
  return out << "column " << uint16_t{LineBufferColumn(pos)};
}

uint16_t EngineEdit(Engine& e) {
  BeginRun(e);
  try {
    EditLoop(e);
  } catch (const RunEnded& ended) {
    return static_cast<uint16_t>(ended.code);
  }
}

}  // namespace vell::engine
