// The program's one top-level window over SDL2: a borderless window on the desktop's work area
// that shows a BGRA back buffer rectangle by rectangle and turns the user's input into the
// desktop-style messages of platform/input.h. The same class runs headless on SDL's dummy video
// driver (platform/headless.h): nothing is shown, the presented pixels stay readable, input is
// injected and the work area is fixed.
//
// Every call belongs on the thread that created the window (the UI thread).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

struct SDL_Window;
struct SDL_Cursor;

namespace plat {

// A rectangle with exclusive right and bottom edges.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Starts SDL's video once for the process (the window, cursors and the clipboard need it).
// False, with the reason in `error`, when no video driver can start.
bool EnsureVideo(std::string* error = nullptr);

// True when video runs on SDL's dummy driver (tests, CI): no display.
bool IsHeadless();

// The desktop area not covered by panels, in screen coordinates.
Rect GetWorkArea();

// Moves the system's pending events into SDL's queue without handing any of them out (a UI
// thread blocked in a wait stays responsive to the desktop this way).
void PumpSystemEvents();

// The pointer position in screen coordinates.
void GetCursorScreenPos(int& x, int& y);

enum class CursorShape { Arrow, Hand, Wait, Image };

// A mouse cursor: a system shape or a picture with a hot spot.
class Cursor {
 public:
  static std::unique_ptr<Cursor> System(CursorShape shape);
  // `bgra` holds width × height pixels (blue, green, red, alpha), `stride` bytes apart per row.
  // Null when the picture is empty or the hot spot lies outside it.
  static std::unique_ptr<Cursor> FromImage(const uint8_t* bgra, int width, int height, int stride,
                                           int hotX, int hotY);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  CursorShape Shape() const { return shape_; }
  int HotX() const { return hotX_; }
  int HotY() const { return hotY_; }

 private:
  friend class Window;
  Cursor(CursorShape shape, SDL_Cursor* cursor, int hotX, int hotY)
      : shape_(shape), cursor_(cursor), hotX_(hotX), hotY_(hotY) {}
  CursorShape shape_;
  SDL_Cursor* cursor_;  // null where the driver has no cursors (headless)
  int hotX_;
  int hotY_;
};

// What a window has put on screen since it was made.
struct PresentCounts {
  uint64_t presents = 0;    // presents that put at least one rectangle on screen
  uint64_t fullFrames = 0;  // of those, the ones whose rectangles covered the whole window
  uint64_t rects = 0;       // rectangles put on screen, after clipping
  uint64_t pixels = 0;      // pixels put on screen
};

// When this variable names a file, the process's first main (not overlay) window keeps a copy of
// its PresentCounts in it (the struct's bytes as they lie in memory, through a shared mapping,
// so each present costs no system call): a program outside, a benchmark, reads the counts of a
// running client from there.
inline constexpr char kPresentCountsFileVar[] = "QDZV_PRESENT_COUNTS";

struct WindowOptions {
  std::string title;            // GBK
  Rect bounds{0, 0, 800, 600};  // screen position and client size
  bool doubleClicks = false;    // a second quick press comes as a double-click message
  bool visible = true;
  // A small window beside the main one (the wait dialog): kept above the others, no task-bar
  // entry, a tooltip-type window that never takes the focus. It is never pumped: the main
  // window's PumpEvents takes every event, and drops those of other windows.
  bool overlay = false;
};

class Window {
 public:
  // Null, with the reason in `error`, when SDL cannot make the window.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // SDL's id of the window (the one its events carry).
  uint32_t SdlId() const { return sdlId_; }
  bool Headless() const { return headless_; }
  SDL_Window* SdlWindow() const { return window_; }

  // --- geometry and state
  // The window's rectangle on the screen (the window is borderless: it is the client area).
  Rect ScreenRect() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void Move(int x, int y);
  void Resize(int width, int height);
  void SetBounds(const Rect& screen);
  void Show(bool visible);
  void Minimise();
  void Restore();
  bool IsMinimised() const;
  void Raise();
  // Whether the window has the keyboard focus (is in front of the user).
  bool IsForeground() const;
  // Flashes the task-bar entry until the user comes back, unless the window is in front.
  void FlashUnlessForeground();
  void SetTitle(std::string_view gbk);
  const std::string& Title() const { return title_; }
  // The window's icon from width × height BGRA pixels.
  bool SetIcon(const uint8_t* bgra, int width, int height, int stride);

  // --- output
  // Copies the given rectangles of a BGRA picture (width × height pixels, `stride` bytes per
  // row, placed at the client origin) to the screen. Rectangles are clipped to the picture and
  // to the window; nothing outside them changes on screen.
  void Present(const uint8_t* bgra, int width, int height, int stride, const Rect* rects,
               size_t count);
  // The pixel on screen (what was last presented there) as 0xAARRGGBB with alpha 0xFF; false
  // outside the window.
  bool ReadPresentedPixel(int x, int y, uint32_t& argb);
  // Everything on screen as rows of 0xAARRGGBB pixels (alpha 0xFF), width × height of them.
  bool ReadPresented(std::vector<uint32_t>& argb, int& width, int& height);
  // The rectangles presented since the last call, after clipping (kept only headless, for tests).
  std::vector<Rect> TakePresentedRects();
  const PresentCounts& Counts() const { return counts_; }

  // --- pointer
  void SetCursor(const Cursor* cursor);  // null: the arrow
  CursorShape CurrentCursorShape() const { return cursorShape_; }
  void ShowCursor(bool shown);
  bool CursorShown() const { return cursorShown_; }
  // Mouse capture: while held, pointer input keeps coming when the pointer leaves the window.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return captured_; }

  // --- text input
  // Where the input method shows its composition (client coordinates of the caret).
  void SetTextInputRect(const Rect& caret);
  Rect TextInputRect() const { return textInputRect_; }

  // --- messages
  // The first message of a new window is kMsgSize with its client size.
  // Routes the window's messages into the calling thread's message loop: a timer of that loop
  // pumps SDL every `pumpPeriodMs` and every message is posted to `target` as {code, w, l},
  // starting with those still in the window's own queue. False when the loop refuses the
  // timer. Replaces an earlier attachment.
  bool AttachToLoop(WindowId target, uint32_t pumpPeriodMs = 5);
  void DetachFromLoop();
  // Takes every waiting SDL event and turns the ones of this window into messages: posted to
  // the attached loop window, else kept in the window's own queue for NextMessage.
  void PumpEvents();
  bool NextMessage(InputMessage& out);

  // Headless runs count flashes instead of showing them.
  int FlashCount() const { return flashCount_; }

 private:
  Window() = default;
  void Deliver(const InputMessage& message);
  void HandleWindowEvent(const SDL_Event& event);

  SDL_Window* window_ = nullptr;
  uint32_t sdlId_ = 0;
  bool headless_ = false;
  std::string title_;
  std::unique_ptr<InputTranslator> translator_;
  std::vector<InputMessage> scratch_;
  std::deque<InputMessage> queue_;
  WindowId target_ = 0;      // the loop window messages are posted to
  WindowId pumpWindow_ = 0;  // our loop window whose timer pumps SDL
  std::vector<Rect> presented_;
  PresentCounts counts_;
  PresentCounts* countsMirror_ = nullptr;  // the mapped file of kPresentCountsFileVar
  CursorShape cursorShape_ = CursorShape::Arrow;
  bool cursorShown_ = true;
  bool captured_ = false;
  bool minimised_ = false;
  Rect textInputRect_;
  int flashCount_ = 0;
};

}  // namespace plat
