// The frame one cell outside the edit window, the title on its bottom edge,
// and the move/resize mode that F10 and ^K^S enter: the arrow keys move the
// window (Scroll Lock on) or move its right and bottom edges (Scroll Lock
// off) a step at a time until Enter.
#include "app/frame.h"

#include <string>

#include "app/hint_line.h"
#include "editor/editor_paths.h"
#include "platform/keys.h"
#include "platform/memory_map.h"

namespace vell::app {

namespace {

enum FramePart { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kHorizontal, kVertical };

constexpr std::string_view kMoveResizeHint =
    "\x18\x19\x1A\x1B to move/resize window. <ScrollLock> moves. <Enter> accepts.";

// Window limits, in the 0-based window fields: the frame stays on screen
// rows 0 to 23 and columns 0 to 79; the window keeps at least 31 columns and
// the status row with three text rows.
constexpr uint8_t kMinLeft = 1;
constexpr uint8_t kMinTop = 1;
constexpr uint8_t kMaxRight = 78;
constexpr uint8_t kMaxBottom = 22;
constexpr uint8_t kMinWidthStep = 30;   // right - left
constexpr uint8_t kMinHeightStep = 3;   // bottom - top

constexpr uint8_t kEnter = platform::keys::Char(platform::keys::kEnter);
constexpr uint8_t kScanUp = platform::keys::scan::kUp;
constexpr uint8_t kScanLeft = platform::keys::scan::kLeft;
constexpr uint8_t kScanRight = platform::keys::scan::kRight;
constexpr uint8_t kScanDown = platform::keys::scan::kDown;

// The start keys of a redraw-only run: ^K^S, which the exit table ends at once.
constexpr char kRedrawRunKeys[] = {platform::keys::ControlCode('K'), platform::keys::ControlCode('S'), 0};

// The shift-state word at 0040h:0017h. This machine has no keyboard
// interrupt to keep it current: the BIOS shift-state service brings it up to
// date first, so that a lock pressed before a key already shows while that
// key is waited for.
uint16_t ShiftStateWord(Application& app) {
  app.machine.keyboard.ShiftState();
  return app.machine.memory.Word(platform::Linear(platform::bda::kSegment, platform::bda::kShiftState));
}

std::string Edge(const FrameSet& chars, FramePart left, FramePart right, uint8_t width) {
  std::string edge(width + 2u, static_cast<char>(chars[kHorizontal]));
  edge.front() = static_cast<char>(chars[left]);
  edge.back() = static_cast<char>(chars[right]);
  return edge;
}

// One step of the move/resize mode for an arrow key; false when the key's
// limit holds the window where it is.
bool StepWindow(Application& app, uint8_t scan, bool moving) {
  editor::EditorControlBlock& w = app.instance;
  bool allowed = false;
  switch (scan) {
    case kScanLeft:
      allowed = moving ? w.windowLeft > kMinLeft : w.windowRight > w.windowLeft + kMinWidthStep;
      break;
    case kScanRight:
      allowed = w.windowRight < kMaxRight;
      break;
    case kScanUp:
      allowed = moving ? w.windowTop > kMinTop : w.windowBottom > w.windowTop + kMinHeightStep;
      break;
    case kScanDown:
      allowed = w.windowBottom < kMaxBottom;
      break;
    default:
      return false;
  }
  if (!allowed) return false;

  DrawFrame(app, BlankFrame, w.windowLeft, w.windowTop, w.windowRight, w.windowBottom);
  const int step = scan == kScanLeft || scan == kScanUp ? -1 : 1;
  if (scan == kScanLeft || scan == kScanRight) {
    if (moving) w.windowLeft = static_cast<uint8_t>(w.windowLeft + step);
    w.windowRight = static_cast<uint8_t>(w.windowRight + step);
  } else {
    if (moving) w.windowTop = static_cast<uint8_t>(w.windowTop + step);
    w.windowBottom = static_cast<uint8_t>(w.windowBottom + step);
  }
  return true;
}

}  // namespace

void DrawFrame(Application& app, const FrameSet& chars, uint8_t left, uint8_t top,
               uint8_t right, uint8_t bottom) {
  const auto width = static_cast<uint8_t>(right - left + 1);
  editor::EditorWriteAt(app.api, left, top, Edge(chars, kTopLeft, kTopRight, width));
  editor::EditorWriteAt(app.api, left, bottom + 2u, Edge(chars, kBottomLeft, kBottomRight, width));
  const std::string vertical(1, static_cast<char>(chars[kVertical]));
  for (uint16_t row = top + 1u; row <= bottom + 1u; ++row) {
    editor::EditorWriteAt(app.api, left, row, vertical);
    editor::EditorWriteAt(app.api, right + 2u, row, vertical);
  }
}

void DrawFrameAndTitle(Application& app) {
  const editor::EditorControlBlock& w = app.instance;
  DrawFrame(app, FrameChars, w.windowLeft, w.windowTop, w.windowRight, w.windowBottom);
  // On the bottom edge, from the column that centres a 23-cell title; the
  // title's 25 characters run two cells further right.
  const std::string_view title = kTitle;
  const int column = (w.windowLeft + w.windowRight - 23) / 2 + 2;
  editor::EditorWriteAt(app.api, static_cast<uint16_t>(column), w.windowBottom + 2u,
                        "\xFF\x04" + std::string(title));
}

void MoveResizeMode(Application& app) {
  platform::Console& console = app.machine.console;
  WriteHintLine(app, kMoveResizeHint);
  // The complement differs from every state, so the first wait shows the locks.
  auto shownState = static_cast<uint16_t>(~ShiftStateWord(app));
  bool refresh = false;
  for (bool done = false; !done;) {
    if (refresh) refresh = !RefreshWindow(app);
    bool moving = false;
    for (bool keyWaiting = false; !keyWaiting;) {
      // The word is read after the key test, so that it goes with the key found.
      keyWaiting = console.KeyPressed();
      const uint16_t state = ShiftStateWord(app);
      moving = (state & platform::shift::kScrollLock) != 0;
      if (state != shownState) {
        ShowLockIndicators(app, state);
        shownState = state;
      }
    }

    const uint8_t key = console.ReadKey();
    if (key == 0 && console.KeyPressed()) {
      if (StepWindow(app, console.ReadKey(), moving)) refresh = true;
    } else if (key == kEnter) {
      done = true;
    }
  }
  ShowHintLine(app);
}

bool RefreshWindow(Application& app) {
  DrawFrameAndTitle(app);
  if (app.machine.console.KeyPressed()) return false;
  editor::EditorRun(app.api, app.instance, kRedrawRunKeys);
  return true;
}

}  // namespace vell::app
