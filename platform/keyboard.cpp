// BIOS keyboard services over the host's key words.
#include "platform/keyboard.h"

#include <utility>

#include "platform/keys.h"
#include "platform/memory_map.h"

namespace vell::platform {

Keyboard::Keyboard(Memory& memory, Host& host, Video& video, Probes& probes)
    : memory_(memory), host_(host), video_(video), probes_(probes) {}

void Keyboard::RefreshShiftState() {
  memory_.SetByte(Linear(bda::kSegment, bda::kShiftState), host_.ShiftState());
}

uint16_t Keyboard::ReadKey() {
  // The wait polls the host, which shows the screen while nothing is typed.
  ScreenView view = video_.View();
  view.waiting = true;
  for (;;) {
    RefreshShiftState();
    if (std::optional<uint16_t> key = host_.PollKey(view)) {
      host_.TakeKey();
      ++probes_.keysTaken;
      paste_ = *key == keys::kPasteMark ? host_.TakePaste() : std::string();
      return *key;
    }
  }
}

std::optional<uint16_t> Keyboard::PeekKey() {
  RefreshShiftState();
  ++probes_.keyPolls;
  ScreenView view = video_.View();
  view.waiting = waiting_;
  return host_.PollKey(view);
}

std::string Keyboard::TakePaste() { return std::exchange(paste_, std::string()); }

uint8_t Keyboard::ShiftState() {
  RefreshShiftState();
  return memory_.Byte(Linear(bda::kSegment, bda::kShiftState));
}

}  // namespace vell::platform
