// BIOS keyboard services (int 16h: 00h, 01h, 02h) over the host's key words.
// Every service first copies the host's shift state into 0040h:0017h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/memory.h"
#include "platform/probes.h"
#include "platform/video.h"

namespace vell::platform {

class Keyboard {
 public:
  Keyboard(Memory& memory, Host& host, Video& video, Probes& probes);

  uint16_t ReadKey();                 // 00h: waits; Ctrl-Break is 0000h
  std::optional<uint16_t> PeekKey();  // 01h: does not remove the key
  uint8_t ShiftState();               // 02h
  // The text of the paste whose mark ReadKey returned last; empty once taken,
  // or when another key came since.
  std::string TakePaste();
  // The program waits for a key (a Wait lives).
  bool Waiting() const { return waiting_; }

  // While one lives, the program's polls (01h) are a wait for a key: the
  // host hears so (ScreenView::waiting) and may sleep until one comes.
  class Wait {
   public:
    explicit Wait(Keyboard& keyboard) : keyboard_(keyboard), was_(keyboard.waiting_) { keyboard.waiting_ = true; }
    ~Wait() { keyboard_.waiting_ = was_; }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

   private:
    Keyboard& keyboard_;
    bool was_;
  };

 private:
  void RefreshShiftState();
  Memory& memory_;
  Host& host_;
  Video& video_;
  Probes& probes_;
  bool waiting_ = false;
  std::string paste_;
};

}  // namespace vell::platform
