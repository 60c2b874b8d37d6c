// The virtual PC: memory, BIOS video and keyboard, DOS, the heap, the console,
// far procedures, the command line and the exit code, over one host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/memory_map.h"
#include "platform/probes.h"
#include "platform/procedures.h"
#include "platform/text_form.h"
#include "platform/video.h"

namespace vell::platform {

// Thrown to end the program with an exit code; caught by the program's top.
struct ProgramExit {
  int code;
};

// The program's static tables, placed in memory at kStaticSegment.
class StaticArea {
 public:
  explicit StaticArea(Memory& memory) : memory_(memory) {}
  FarPtr Place(const void* data, uint16_t size);  // copies `size` bytes
  FarPtr Reserve(uint16_t size);                  // zero-filled

 private:
  Memory& memory_;
  uint32_t used_ = 0;
};

class Machine {
 public:
  // `arguments` are the command-line arguments after the program name, as
  // the host gives them; they reach the program in DOS form ('/' -> '\').
  Machine(Host& theHost, std::vector<std::string> arguments = {},
          DosConfig dosConfig = DosConfig::FromEnvironment());

  Host& host;
  Probes probes;
  Memory memory;
  Video video;
  Keyboard keyboard;
  Dos dos;
  Heap heap;
  Console console;
  Procedures procedures;
  StaticArea statics;
  // The form of a file made new, and that of the file being edited, which
  // the interface layer sets for each engine call: the block-file commands,
  // printing and typing follow it.
  const TextForm newFileForm;
  TextForm textForm;
  // On: a no-ask replace of every match makes the replacements it can in
  // one pass. Tests turn it off to hold the two ways against each other.
  bool onePassReplace = true;

  size_t ArgumentCount() const { return arguments_.size(); }
  const std::string& Argument(size_t index) const { return arguments_.at(index); }

  // Ends the program: throws ProgramExit{code}.
  [[noreturn]] void Exit(int code);

 private:
  std::vector<std::string> arguments_;
};

}  // namespace vell::platform
