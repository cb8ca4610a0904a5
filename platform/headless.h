// The headless back end: the window of platform/window.h on SDL's dummy video driver. Nothing
// reaches a display; the presented pixels stay readable (Window::ReadPresentedPixel,
// TakePresentedRects), input is injected as SDL events that the window turns into messages at
// its next PumpEvents, the work area is fixed and message boxes answer by themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window.h"

namespace plat::headless {

// Asks for the dummy driver; takes effect when video starts (before the first window). Runs
// with SDL_VIDEODRIVER=dummy in the environment are headless without it.
void Enable();
// Whether Enable was called or the environment names the dummy driver.
bool Requested();

// The fixed work area of headless runs.
Rect WorkArea();
void SetWorkArea(const Rect& area);

// The pointer in screen coordinates: follows injected moves over the window; a test may place
// it anywhere (outside the window, for instance).
void CursorScreenPos(int& x, int& y);
void SetCursorScreenPos(int x, int y);

enum class Button { Left, Right, Middle };

// Injected input for a window. `clicks` is the click count a real driver would report (2 for
// the second press of a double click).
void InjectMouseMove(const Window& window, int x, int y);
void InjectButton(const Window& window, Button button, bool down, int x, int y, int clicks = 1);
// Wheel notches, positive forward.
void InjectWheel(const Window& window, int notches);
// A key by virtual-key code; modifier state follows the injected Ctrl, Shift and Alt keys.
void InjectKey(const Window& window, uint32_t virtualKey, bool down, bool repeat = false);
// Typed text, given as GBK, arriving as the input method delivers it.
void InjectText(const Window& window, std::string_view gbk);
void InjectFocus(const Window& window, bool gained);
void InjectClose(const Window& window);

}  // namespace plat::headless
