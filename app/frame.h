// The frame and title around the edit window, and the F10 move/resize mode.
#pragma once

#include <array>
#include <cstdint>

#include "app/application.h"

namespace vell::app {

// Top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
using FrameSet = std::array<uint8_t, 6>;
constexpr FrameSet FrameChars = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameSet BlankFrame = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
constexpr const char* kTitle = " Vell File Viewer/Editor ";

void DrawFrame(Application& app, const FrameSet& chars, uint8_t left, uint8_t top,
               uint8_t right, uint8_t bottom);
void DrawFrameAndTitle(Application& app);
void MoveResizeMode(Application& app);
// Redraws frame and, when no key is waiting, the text; returns false when
// the text still has to be redrawn (a key was waiting).
bool RefreshWindow(Application& app);

}  // namespace vell::app
