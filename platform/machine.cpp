// The virtual PC put together: the BIOS data area and screen as after boot,
// the command line in DOS form, the static area and the program's exit.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vell::platform {

namespace {
[[noreturn]] void StaticAreaFull(uint16_t size) {
  std::fprintf(stderr, "static area full: %u more bytes do not fit\n", size);
  std::abort();
}
}  // namespace

FarPtr StaticArea::Reserve(uint16_t size) {
  if (size > kStaticSize - used_) StaticAreaFull(size);
  FarPtr p{static_cast<uint16_t>(used_), kStaticSegment};
  std::memset(memory_.At(p, size), 0, size);
  used_ += size;
  return p;
}

FarPtr StaticArea::Place(const void* data, uint16_t size) {
  FarPtr p = Reserve(size);
  if (size > 0) std::memcpy(memory_.At(p, size), data, size);
  return p;
}

Machine::Machine(Host& theHost, std::vector<std::string> arguments, DosConfig dosConfig)
    : host(theHost),
      video(memory, theHost, probes),
      keyboard(memory, theHost, video, probes),
      dos(theHost, dosConfig),
      console(video, keyboard, theHost),
      statics(memory),
      newFileForm(dosConfig.newFileForm),
      arguments_(std::move(arguments)) {
  video.SetMode(3);  // fills in the video part of the BIOS data area
  memory.SetWord(Linear(bda::kSegment, bda::kShiftState), 0);
  for (std::string& argument : arguments_) argument = DosArgument(std::move(argument));
}

void Machine::Exit(int code) { throw ProgramExit{code}; }

}  // namespace vell::platform
