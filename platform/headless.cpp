/*
 * Stands in for the desktop in runs without a display: it keeps a made-up work area and pointer
 * position and turns injected input into SDL events. Each Inject function fills a zeroed event,
 * addresses it by the window's SDL id and queues it through Push, so nothing happens until the
 * queue is read. The mutex covers the work area and the pointer; the driver flag and the modifier
 * state lie outside it.
 */
#include "platform/headless.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace plat::headless {
namespace {

// The fixed work area: the dummy driver's display size.
std::mutex g_mutex;
Rect g_workArea{0, 0, 1024, 768};
int g_cursorX = 0;
int g_cursorY = 0;
bool g_enabled = false;
// Kept between InjectKey calls, so that a letter injected after Ctrl carries KMOD_LCTRL.
Uint16 g_mods = KMOD_NONE;

void Push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  // SDL copies the event into its queue, so callers may build it on the stack.
  SDL_PushEvent(&e);
}

}  // namespace

void Enable() {
  g_enabled = true;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
}

bool Requested() {
  if (g_enabled) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && std::strcmp(driver, "dummy") == 0;
}

Rect WorkArea() {
  std::lock_guard lock(g_mutex);
  return g_workArea;
}

void SetWorkArea(const Rect& area) {
  std::lock_guard lock(g_mutex);
  g_workArea = area;
}

void CursorScreenPos(int& x, int& y) {
  std::lock_guard lock(g_mutex);
  x = g_cursorX;
  y = g_cursorY;
}

void SetCursorScreenPos(int x, int y) {
  std::lock_guard lock(g_mutex);
  g_cursorX = x;
  g_cursorY = y;
}

// Takes window coordinates and leaves the stored screen position alone.
void InjectMouseMove(const Window& window, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window.SdlId();
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

void InjectButton(const Window& window, Button button, bool down, int x, int y, int clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window.SdlId();
  e.button.button = button == Button::Left    ? SDL_BUTTON_LEFT
                    : button == Button::Right ? SDL_BUTTON_RIGHT
                                              : SDL_BUTTON_MIDDLE;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Clamped before narrowing to 8 bits: 256 would otherwise turn into 0. 0 is sent as 1 and 300 as
  // 255.
  e.button.clicks = static_cast<Uint8>(clicks < 1 ? 1 : clicks > 255 ? 255 : clicks);
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void InjectWheel(const Window& window, int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = window.SdlId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(e);
}

void InjectKey(const Window& window, uint32_t virtualKey, bool down, bool repeat) {
  SDL_Keycode sym = SdlKeyFromVirtual(virtualKey);
  Uint16 bit = 0;
  if (virtualKey == kKeyControl) {
    sym = SDLK_LCTRL;
    bit = KMOD_LCTRL;
  } else if (virtualKey == kKeyShift) {
    sym = SDLK_LSHIFT;
    bit = KMOD_LSHIFT;
  } else if (virtualKey == kKeyAlt) {
    sym = SDLK_LALT;
    bit = KMOD_LALT;
  }
  // Updated before the event is filled, so a Ctrl press already carries its own bit and the
  // release no longer does.
  if (bit) g_mods = down ? (g_mods | bit) : (g_mods & ~bit);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window.SdlId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = g_mods;
  Push(e);
}

void InjectText(const Window& window, std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  // One event holds up to 31 bytes; cut between characters.
  size_t i = 0;
  while (i < utf8.size()) {
    size_t end = i;
    while (end < utf8.size()) {
      size_t n = 1;
      while (end + n < utf8.size() && (static_cast<unsigned char>(utf8[end + n]) & 0xC0) == 0x80)
        ++n;
      // Leaves one byte for the terminator, which the zeroed event supplies. Of twelve 3-byte
      // characters, ten (30 bytes) go into the first event, since an eleventh would need 33, and
      // two into the next.
      if (end + n - i > SDL_TEXTINPUTEVENT_TEXT_SIZE - 1) break;
      end += n;
    }
    if (end == i) break;  // a sequence longer than an event (cannot happen with valid UTF-8)
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window.SdlId();
    std::memcpy(e.text.text, utf8.data() + i, end - i);
    Push(e);
    i = end;
  }
}

void InjectFocus(const Window& window, bool gained) {
  // A key released while the window lacks focus may never be injected; clearing the state keeps
  // later keys from carrying it.
  if (!gained) g_mods = KMOD_NONE;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window.SdlId();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

// Queues only the request; the window itself is not destroyed here.
void InjectClose(const Window& window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window.SdlId();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
}

}  // namespace plat::headless
