// An editor instance and the operations on it: the caller's control block,
// EditorInit with every block it obtains, EditorReset, EditorRun, and
// EngineCall, the one door through which the application reaches the engine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control_block.h"
#include "engine/engine.h"
#include "platform/machine.h"

namespace vell::editor {

using engine::FarPtr;

#pragma pack(push, 1)
// The caller's record of one instance: the 54 bytes shared with the engine,
// then the memory block obtained for the WorkArea (never copied, never freed).
struct EditorControlBlock : engine::ControlBlock {
  FarPtr workBlock;
};
#pragma pack(pop)
static_assert(sizeof(EditorControlBlock) == 58);

// What the interface layer knows of an instance's file besides its name.
struct LoadedFile {
  // The qualified name with the case it was given in. The file operations
  // use it, so that a file of exactly that name is taken before one that
  // matches it only case-blind.
  std::string spelling;
  // The file as it was loaded or last saved; nullopt when there was none.
  std::optional<platform::FileStamp> stamp;
  // The form the file has on disk, which every write of the text keeps.
  platform::TextForm form = platform::kDosForm;
  // What the user is told at the start: the file may be read but not
  // written, or a save would drop bytes of it that no edit touched.
  std::string notice;
  // The copy of the unsaved text kept while editing (host path), and
  // whether it must outlive a normal end (it holds the text of a file that
  // a failed save damaged).
  std::optional<std::string> copy;
  bool copyKept = false;
};

// The interface layer's program-wide state.
struct Interface {
  explicit Interface(platform::Machine& machine);
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  platform::Machine& machine;
  // The event procedure last given to EditorInit.
  FarPtr applicationEventProc;
  // Paragraph of the WorkArea most recently entered through EngineCall; 0 = none yet.
  uint16_t currentWorkArea = 0;
  // The relay that every instance's eventProc names.
  FarPtr eventRelay;
  // Qualified names that did not fit an instance's file-name buffer, by the
  // buffer's linear address: EditorFileName reports them whole.
  std::map<uint32_t, std::string> refusedNames;
  // The file of each instance that EditorLoadFile set up, by the linear
  // address of its file-name buffer.
  std::map<uint32_t, LoadedFile> loadedFiles;
  // An edit run is under way, or was left by an exception (EndRequest):
  // the WorkArea's copy of the control block is the current one.
  bool inRun = false;

  // The engine context of `currentWorkArea`. Pre: currentWorkArea != 0.
  engine::Engine CurrentEngine();
};

// The engine context of the instance's WorkArea (its control block copy is
// that of the instance's last engine call): access to its bytes is bounded
// by the instance's workSize.
engine::Engine InstanceEngine(Interface& api, const EditorControlBlock& cb);
// `length` bytes from the text start, within the instance's WorkArea.
uint8_t* TextBytes(Interface& api, const EditorControlBlock& cb, uint32_t length);

using EngineRoutine = uint16_t (*)(engine::Engine&);

// Results of EditorInit. kInitNoMemory also answers a workSize too small to
// hold the engine's state and an empty text.
constexpr uint16_t kInitReady = 0;
constexpr uint16_t kInitNoMemory = 1;

// `left`..`bottom` are 1-based screen coordinates; `defaultExtension` holds at
// most 7 characters with its dot; `exitTable` names a KeySequenceTable in
// machine memory; `eventProc` a registered procedure or none.
uint16_t EditorInit(Interface& api, EditorControlBlock& cb, uint16_t workSize, uint8_t left,
                    uint8_t top, uint8_t right, uint8_t bottom, bool snowCheck,
                    uint16_t modeFlags, std::string_view defaultExtension, FarPtr exitTable,
                    FarPtr eventProc);
void EditorReset(Interface& api, EditorControlBlock& cb);
// `startKeys`: at most 255 bytes, no NUL. Returns the ExitCode.
int16_t EditorRun(Interface& api, EditorControlBlock& cb, std::string_view startKeys);
bool EditorModified(const EditorControlBlock& cb);
// Forwards an engine event to the application's procedure.
void EventRelay(Interface& api, uint16_t kind, uint16_t lockBits);
// What the event procedure is told: whether `kind` is a change of the lock
// states since the poll before, and which locks `lockBits` has on (the bits
// are those of the BIOS shift-state word).
struct LockStates {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};
bool EventLocksChanged(uint16_t kind);
LockStates EventLockStates(uint16_t lockBits);
std::string EditorFileName(Interface& api, const EditorControlBlock& cb);
// The first key sequence that the key tables in force (the primary, then
// the secondary) bind to EndEdit, the save that ends a run; empty when they
// bind none. Pre: EditorInit has set the instance up.
std::vector<uint8_t> EditorSaveKeys(Interface& api, const EditorControlBlock& cb);
// The form of the instance's file on disk (DOS form before a load).
const platform::TextForm& EditorTextForm(const Interface& api, const EditorControlBlock& cb);

uint16_t EngineCall(Interface& api, EditorControlBlock& cb, EngineRoutine routine);

// The two halves of EngineCall around the routine: lend the control block to
// the engine (copy in, text offsets to WorkArea offsets) and take it back
// (WorkArea offsets to text offsets, copy out). Tests use them to run engine
// pieces inside a call.
engine::Engine EnterEngine(Interface& api, EditorControlBlock& cb);
void LeaveEngine(Interface& api, EditorControlBlock& cb);

}  // namespace vell::editor
