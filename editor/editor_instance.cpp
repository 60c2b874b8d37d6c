// An editor instance: EditorInit obtains its blocks and fills them, the
// instance operations read the control block or run one engine routine
// through EngineCall, which lends the shared 54 bytes to the engine and
// converts the text positions between text offsets and WorkArea offsets.
#include "editor/editor_instance.h"

#include <algorithm>
#include <cstring>

#include "editor/editor_files.h"
#include "editor/editor_paths.h"
#include "engine/install_area.h"

namespace vell::editor {

namespace {

constexpr uint16_t kStartQueueBytes = 256;
constexpr uint16_t kAuxBlockBytes = 8;
constexpr uint16_t kExtensionBytes = 8;
constexpr uint8_t kMaxExtension = kExtensionBytes - 1;

constexpr uint8_t kMonoAttributes[4] = {0x0F, 0x07, 0x07, 0x70};
constexpr uint8_t kBwAttributes[4] = {0x0F, 0x07, 0x07, 0x70};
constexpr uint8_t kColourAttributes[4] = {0x17, 0x07, 0x0F, 0x70};

// The 54 shared bytes in the other view: the caller's record and the
// WorkArea's copy hold the same bytes, except the four text positions that
// count from the text start between calls and from the WorkArea start inside
// one; `convert` turns each of them.
template <typename To, typename From, typename Convert>
To WithPositionsConverted(const From& from, Convert convert) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
  to.textLength = convert(from.textLength);
  to.blockBegin = convert(from.blockBegin);
  to.blockEnd = convert(from.blockEnd);
  to.textLimit = convert(from.textLimit);
  return to;
}

// The TextBuffer's WorkArea offset as the control block names it: 0 while
// `textBuffer` is none, before the engine's initialisation has set it.
template <typename SharedBytes>
engine::WorkOffset TextBufferOffset(const SharedBytes& c) {
  return engine::WorkOffset{c.textBuffer.offset};
}

// The smallest WorkArea the engine can work in: its fixed part, then the
// run-time CR of an empty text and the LF sentinel on the extra byte.
constexpr uint32_t kLeastWorkSize = engine::Wide(engine::kTextStart) + 1;

engine::WorkArea& WorkAreaAt(platform::Machine& machine, uint16_t segment) {
  return *reinterpret_cast<engine::WorkArea*>(
      machine.memory.At(platform::Linear(segment, 0), sizeof(engine::WorkArea)));
}

}  // namespace

Interface::Interface(platform::Machine& m) : machine(m) {
  eventRelay = machine.procedures.Register([this](uint16_t kind, uint16_t lockBits) -> uint32_t {
    EventRelay(*this, kind, lockBits);
    return 0;
  });
}

engine::Engine Interface::CurrentEngine() {
  engine::Require(currentWorkArea != 0, "CurrentEngine: an instance entered the engine before");
  return engine::Engine{machine, WorkAreaAt(machine, currentWorkArea)};
}

engine::Engine InstanceEngine(Interface& api, const EditorControlBlock& cb) {
  return engine::Engine{api.machine, WorkAreaAt(api.machine, cb.workSegment)};
}

uint8_t* TextBytes(Interface& api, const EditorControlBlock& cb, uint32_t length) {
  return InstanceEngine(api, cb).Span(TextBufferOffset(cb), length);
}

void EventRelay(Interface& api, uint16_t kind, uint16_t lockBits) {
  if (api.machine.procedures.IsProcedure(api.applicationEventProc)) {
    api.machine.procedures.Call(api.applicationEventProc, kind, lockBits);
  }
}

bool EventLocksChanged(uint16_t kind) { return kind == engine::EV_LOCKS_CHANGED; }

LockStates EventLockStates(uint16_t lockBits) {
  return LockStates{(lockBits & engine::LK_CAPS) != 0, (lockBits & engine::LK_NUM) != 0,
                    (lockBits & engine::LK_SCROLL) != 0};
}

namespace {

// The WorkArea's block, workSize + 15 bytes from the heap: false when the
// heap has no such block, or the size is too small for the engine's own
// state (the engine would write past the block).
bool ObtainWorkArea(platform::Machine& machine, EditorControlBlock& cb, uint16_t workSize) {
  cb.workSize = workSize;
  const uint32_t workBytes = uint32_t{workSize} + 15;
  if (workSize < kLeastWorkSize || machine.heap.LargestFreeBlock() < workBytes) return false;
  cb.workBlock = *machine.heap.Obtain(workBytes);
  const uint32_t workLinear = platform::Linear(cb.workBlock);
  cb.workSegment = static_cast<uint16_t>(workLinear / 16 + (workLinear % 16 != 0 ? 1 : 0));
  // The heap's blocks start on a paragraph, so the WorkArea is the whole
  // block: workSize + 15 bytes, room for the LF sentinel of a text that
  // fills the TextBuffer up to textLimit.
  engine::Require(platform::Linear(cb.workSegment, 0) + workSize + 1 <= workLinear + workBytes,
                  "EditorInit: the WorkArea has workSize + 1 bytes", {workLinear, workSize});
  return true;
}

// The options block, the screen settings it points to, and the default
// extension, as the engine finds them at its initialisation.
void WriteOptions(platform::Machine& machine, FarPtr optionsBlock, FarPtr settingsBlock, FarPtr extensionBlock,
                  bool snowCheck, const std::string& extension) {
  engine::EditorOptions options{};
  options.reserved[0] = 4;
  options.reserved[1] = 0;
  options.reserved[2] = 'A';
  options.delayFactor = 5;
  options.screenSettings = settingsBlock;
  options.installationArea = FarPtr{};
  options.defaultExtension = extensionBlock;
  std::memcpy(machine.memory.At(optionsBlock, sizeof options), &options, sizeof options);

  engine::ScreenSettings settings{};
  settings.reserved = 1;
  settings.areaLeft = 0;
  settings.areaTop = 0;
  settings.areaRight = 79;
  settings.areaBottom = 24;
  settings.videoMode = 0xFF;
  settings.snowCheck = snowCheck ? 0xFF : 0x00;
  std::memcpy(settings.monoAttributes, kMonoAttributes, 4);
  std::memcpy(settings.bwAttributes, kBwAttributes, 4);
  std::memcpy(settings.colourAttributes, kColourAttributes, 4);
  std::memcpy(machine.memory.At(settingsBlock, sizeof settings), &settings, sizeof settings);

  uint8_t* extensionBytes = machine.memory.At(extensionBlock, kExtensionBytes);
  std::memset(extensionBytes, 0, kExtensionBytes);
  StringToAsciiz(extension, reinterpret_cast<char*>(extensionBytes));
}

}  // namespace

uint16_t EditorInit(Interface& api, EditorControlBlock& cb, uint16_t workSize, uint8_t left,
                    uint8_t top, uint8_t right, uint8_t bottom, bool snowCheck,
                    uint16_t modeFlags, std::string_view defaultExtension, FarPtr exitTable,
                    FarPtr eventProc) {
  platform::Machine& machine = api.machine;
  const std::string extension(defaultExtension.substr(0, kMaxExtension));

  if (!ObtainWorkArea(machine, cb, workSize)) return kInitNoMemory;

  // The memory check covers the WorkArea only. A small block that the heap
  // can no longer hold comes from the program's static area instead, so an
  // instance that passed the check is always complete.
  auto obtain = [&](uint16_t bytes) {
    if (std::optional<FarPtr> block = machine.heap.Obtain(bytes)) return *block;
    return machine.statics.Reserve(bytes);
  };
  cb.fileName = obtain(kFileNameBufferSize);
  cb.startCommands = obtain(kStartQueueBytes);
  std::memset(machine.memory.At(cb.startCommands, kStartQueueBytes), 0, kStartQueueBytes);
  cb.auxBlock = obtain(kAuxBlockBytes);
  std::memset(machine.memory.At(cb.auxBlock, kAuxBlockBytes), 0, kAuxBlockBytes);
  cb.optionsBlock = obtain(sizeof(engine::EditorOptions));
  const FarPtr settingsBlock = obtain(sizeof(engine::ScreenSettings));
  const FarPtr extensionBlock = obtain(kExtensionBytes);

  cb.windowLeft = static_cast<uint8_t>(left - 1);
  cb.windowTop = static_cast<uint8_t>(top - 1);
  cb.windowRight = static_cast<uint8_t>(right - 1);
  cb.windowBottom = static_cast<uint8_t>(bottom - 1);
  cb.modeFlags = modeFlags;

  cb.errorProc = FarPtr{};
  if (eventProc.segment == 0) {
    cb.eventProc = FarPtr{};
  } else {
    cb.eventProc = api.eventRelay;
    api.applicationEventProc = eventProc;
  }
  cb.textBuffer = FarPtr{};
  cb.textLimit = 0;

  WriteOptions(machine, cb.optionsBlock, settingsBlock, extensionBlock, snowCheck, extension);

  cb.exitCommands = exitTable;
  cb.textLength = 0;
  cb.cursorOffset = 0;
  cb.blockBegin = 0;
  cb.blockEnd = 0;
  cb.statusFlags = 0;

  EngineCall(api, cb, engine::EngineInitialise);
  return kInitReady;
}

engine::Engine EnterEngine(Interface& api, EditorControlBlock& cb) {
  api.currentWorkArea = cb.workSegment;
  engine::Engine e = api.CurrentEngine();
  const engine::ControlBlock& shared = cb;
  const engine::WorkOffset textStart = TextBufferOffset(shared);
  e.wa.control = WithPositionsConverted<engine::ControlBlockCopy>(
      shared, [textStart](engine::TextOffset p) { return engine::ToWorkOffset(p, textStart); });
  // The application's data lives in the static segment.
  e.wa.callerData = platform::kStaticSegment;
  api.machine.textForm = EditorTextForm(api, cb);
  return e;
}

void LeaveEngine(Interface& api, EditorControlBlock& cb) {
  engine::Engine e = api.CurrentEngine();
  engine::Require(api.currentWorkArea == cb.workSegment, "LeaveEngine: the instance that entered leaves");
  // The initialisation has just set textBuffer: the positions leave with
  // the TextBuffer's offset that the copy names now. The copy itself keeps
  // its WorkArea offsets; the next call copies the caller's record in again.
  const engine::WorkOffset textStart = TextBufferOffset(e.wa.control);
  engine::ControlBlock& shared = cb;
  shared = WithPositionsConverted<engine::ControlBlock>(
      e.wa.control, [textStart](engine::WorkOffset p) { return engine::ToTextOffset(p, textStart); });
}

uint16_t EngineCall(Interface& api, EditorControlBlock& cb, EngineRoutine routine) {
  engine::Engine e = EnterEngine(api, cb);
  const uint16_t result = routine(e);
  LeaveEngine(api, cb);
  return result;
}

void EditorReset(Interface& api, EditorControlBlock& cb) { EngineCall(api, cb, engine::EngineReset); }

int16_t EditorRun(Interface& api, EditorControlBlock& cb, std::string_view startKeys) {
  if (!startKeys.empty()) {
    // The keys overwrite the front of the queue and no NUL is written: the
    // queue's last byte is never written here, and the edit loop keeps the
    // queue NUL-terminated as it takes keys from its front. Keys an earlier
    // run left queued beyond the new ones stay queued behind them.
    uint8_t* queue = api.machine.memory.At(cb.startCommands, kStartQueueBytes);
    const size_t count = std::min(startKeys.size(), size_t{kStartQueueBytes - 1});
    std::memcpy(queue, startKeys.data(), count);
  }
  api.inRun = true;
  const auto code = static_cast<int16_t>(EngineCall(api, cb, engine::EngineEdit));
  api.inRun = false;
  return code;
}

bool EditorModified(const EditorControlBlock& cb) { return (cb.statusFlags & engine::SF_MODIFIED) != 0; }

std::string EditorFileName(Interface& api, const EditorControlBlock& cb) {
  const auto refused = api.refusedNames.find(platform::Linear(cb.fileName));
  if (refused != api.refusedNames.end()) return refused->second;
  const char* buffer = reinterpret_cast<const char*>(api.machine.memory.At(cb.fileName, kFileNameBufferSize));
  return std::string(buffer, strnlen(buffer, kFileNameBufferSize));
}

std::vector<uint8_t> EditorSaveKeys(Interface& api, const EditorControlBlock& cb) {
  engine::Engine e = InstanceEngine(api, cb);
  const engine::InstallationArea& area = engine::InstalledArea(e);
  for (const uint8_t* table : {area.primaryKeys, area.secondaryKeys}) {
    // The table's sequences in command order, each its length and bytes.
    size_t at = 0;
    for (int command = 0; command < engine::kEndEdit && at < sizeof area.primaryKeys && table[at] != 0; ++command) {
      at += 1u + table[at];
    }
    if (at >= sizeof area.primaryKeys || table[at] == 0 || at + 1u + table[at] > sizeof area.primaryKeys) continue;
    const uint8_t length = table[at];
    if (length == 1 && table[at + 1] == 0xFF) continue;  // no key
    return std::vector<uint8_t>(table + at + 1, table + at + 1 + length);
  }
  return {};
}

const platform::TextForm& EditorTextForm(const Interface& api, const EditorControlBlock& cb) {
  const auto loaded = api.loadedFiles.find(platform::Linear(cb.fileName));
  return loaded != api.loadedFiles.end() ? loaded->second.form : platform::kDosForm;
}

}  // namespace vell::editor
