/*
 * Wraps one SDL2 window, its cursors and the process-wide start of SDL video behind calls that
 * also work on the dummy driver. Output goes from a caller's BGRA picture through Present into
 * SDL's window surface, which ReadPresentedPixel and ReadPresented read back. Input goes from
 * SDL's queue through PumpEvents, HandleWindowEvent and the translator to Deliver, which posts to
 * an attached loop window or else fills queue_ for NextMessage. Video has to be up before an SDL
 * window or cursor is made, so the factories call EnsureVideo first. The video flag and the claim
 * on the counts file are shared by the whole process.
 */
#include "platform/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/headless.h"
#include "platform/text.h"

namespace plat {
namespace {

// At most this many presented rectangles are kept for a headless test to read.
constexpr size_t kPresentedLogLimit = 4096;

// Set when EnsureVideo succeeds; from then on IsHeadless goes by the running driver instead of the
// request.
bool g_videoUp = false;

// Whether a live window of this process holds the counts file.
std::atomic<bool> g_countsFileTaken{false};

// The counts file of kPresentCountsFileVar, emptied and mapped; null when none is named, another
// window holds it, or it cannot be made.
PresentCounts* MapCountsFile() {
  const char* path = std::getenv(kPresentCountsFileVar);
  // The flag is claimed last in this test, so an unset or empty variable leaves it free; exchange
  // makes the check and the claim one step.
  if (!path || !*path || g_countsFileTaken.exchange(true)) return nullptr;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A failure gives the claim back so that a later main window can try again.
  if (fd < 0) {
    g_countsFileTaken = false;
    return nullptr;
  }
  // The truncated file has no bytes, and touching a mapped page past a file's end raises SIGBUS,
  // so the file is sized first and mapped only if that worked.
  void* at = MAP_FAILED;
  if (::ftruncate(fd, sizeof(PresentCounts)) == 0)
    at = ::mmap(nullptr, sizeof(PresentCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);  // the mapping stays
  if (at == MAP_FAILED) {
    g_countsFileTaken = false;
    return nullptr;
  }
  return new (at) PresentCounts();
}

// The surface borrows the caller's pixels instead of copying them: they must stay alive until
// SDL_FreeSurface, which frees only the wrapper.
SDL_Surface* WrapBgra(const uint8_t* bgra, int width, int height, int stride) {
  // BGRA bytes in memory are SDL's ARGB8888 on a little-endian machine.
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra), width, height, 32, stride,
                                            SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

// A failed start leaves g_videoUp false, so the next call tries again. The hints come before
// SDL_InitSubSystem because SDL reads the signal hint while it starts.
bool EnsureVideo(std::string* error) {
  if (g_videoUp) return true;
  // The program handles its own signals and decides itself when the last window goes away.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A double click is two presses within a few pixels, as on the desktop.
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  g_videoUp = true;
  return true;
}

bool IsHeadless() {
  if (!g_videoUp) return headless::Requested();
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") == 0;
}

// The headless test comes first so that a headless run does not start video just to ask. SDL gives
// a position and a size, turned here into exclusive edges: x 0, y 25, w 1920, h 1055 becomes {0,
// 25, 1920, 1080}. If video or the display query fails, the headless area stands in.
Rect GetWorkArea() {
  if (IsHeadless() || !EnsureVideo()) return headless::WorkArea();
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return headless::WorkArea();
  return {r.x, r.y, r.x + r.w, r.y + r.h};
}

void GetCursorScreenPos(int& x, int& y) {
  if (IsHeadless()) {
    headless::CursorScreenPos(x, y);
    return;
  }
  SDL_GetGlobalMouseState(&x, &y);
}

// --- Cursor

std::unique_ptr<Cursor> Cursor::System(CursorShape shape) {
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  if (shape == CursorShape::Hand) id = SDL_SYSTEM_CURSOR_HAND;
  if (shape == CursorShape::Wait) id = SDL_SYSTEM_CURSOR_WAIT;
  // Image has no system form, so it keeps the arrow id from above and is recorded as Arrow.
  if (shape == CursorShape::Image) shape = CursorShape::Arrow;
  // Without video the object still exists with a null handle; Window::SetCursor then shows SDL's
  // default cursor but records the shape asked for.
  SDL_Cursor* c = EnsureVideo() ? SDL_CreateSystemCursor(id) : nullptr;
  return std::unique_ptr<Cursor>(new Cursor(shape, c, 0, 0));
}

std::unique_ptr<Cursor> Cursor::FromImage(const uint8_t* bgra, int width, int height, int stride,
                                          int hotX, int hotY) {
  // Rows may be padded but not shorter than their pixels: a width of 32 needs a stride of at least
  // 128, and its largest hotX is 31.
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
  if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return nullptr;
  SDL_Cursor* c = nullptr;
  if (EnsureVideo()) {
    if (SDL_Surface* s = WrapBgra(bgra, width, height, stride)) {
      c = SDL_CreateColorCursor(s, hotX, hotY);  // copies the pixels
      SDL_FreeSurface(s);
    }
  }
  return std::unique_ptr<Cursor>(new Cursor(CursorShape::Image, c, hotX, hotY));
}

Cursor::~Cursor() {
  if (cursor_) SDL_FreeCursor(cursor_);  // SDL falls back to the default cursor if it was set
}

// --- Window

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  if (!EnsureVideo(error)) return nullptr;
  const Rect& b = options.bounds;
  if (b.Width() <= 0 || b.Height() <= 0) {
    if (error) *error = "window size must be positive";
    return nullptr;
  }
  // From here on an early return runs ~Window, which copes with a window_ that is still null.
  std::unique_ptr<Window> w(new Window());
  w->title_ = options.title;
  Uint32 flags = SDL_WINDOW_BORDERLESS | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (options.overlay) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP;
  w->window_ = SDL_CreateWindow(GbkToUtf8(options.title).c_str(), b.left, b.top, b.Width(),
                                b.Height(), flags);
  if (!w->window_) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  w->sdlId_ = SDL_GetWindowID(w->window_);
  w->headless_ = IsHeadless();
  w->translator_ = std::make_unique<InputTranslator>(w->sdlId_, options.doubleClicks);
  // Overlays leave the counts file alone, so one created first cannot take it from the main
  // window.
  if (!options.overlay) w->countsMirror_ = MapCountsFile();
  // Without a display no focus event ever comes: the main window counts as in front.
  if (w->headless_ && !options.overlay) w->translator_->AssumeFocus(true);
  // The first message tells the owner the client size, before any input.
  w->Deliver({kMsgSize, kSizeRestored, MakePointParam(b.Width(), b.Height())});
  return w;
}

// The pump window's handler holds `this`, so it is removed before anything else goes. The counts
// file is unmapped before its flag is cleared, so a later main window can claim it without two
// mappings overlapping.
Window::~Window() {
  DetachFromLoop();
  if (captured_) SDL_CaptureMouse(SDL_FALSE);
  if (window_) SDL_DestroyWindow(window_);
  if (countsMirror_) {
    ::munmap(countsMirror_, sizeof(PresentCounts));
    g_countsFileTaken = false;
  }
}

Rect Window::ScreenRect() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  return {x, y, x + w, y + h};
}

int Window::ClientWidth() const {
  int w = 0;
  SDL_GetWindowSize(window_, &w, nullptr);
  return w;
}

int Window::ClientHeight() const {
  int h = 0;
  SDL_GetWindowSize(window_, nullptr, &h);
  return h;
}

void Window::Move(int x, int y) {
  SDL_SetWindowPosition(window_, x, y);
}

// A zero or negative size leaves the window as it was, so SetBounds with an empty rectangle moves
// the window without resizing it.
void Window::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  SDL_SetWindowSize(window_, width, height);
}

void Window::SetBounds(const Rect& screen) {
  Move(screen.left, screen.top);
  Resize(screen.Width(), screen.Height());
}

void Window::Show(bool visible) {
  if (visible)
    SDL_ShowWindow(window_);
  else
    SDL_HideWindow(window_);
}

namespace {
// The dummy driver keeps no window state of its own: the window announces its own changes.
void PushWindowEvent(uint32_t windowId, Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = kind;
  e.window.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}
}  // namespace

// Headless, the state flips at once but the kMsgSize message follows only when PumpEvents takes
// the pushed event. Testing minimised_ keeps a repeated call from announcing the same change
// twice.
void Window::Minimise() {
  if (headless_) {
    if (!minimised_) {
      minimised_ = true;
      PushWindowEvent(sdlId_, SDL_WINDOWEVENT_MINIMIZED);
    }
    return;
  }
  SDL_MinimizeWindow(window_);
}

void Window::Restore() {
  if (headless_) {
    if (minimised_) {
      minimised_ = false;
      PushWindowEvent(sdlId_, SDL_WINDOWEVENT_RESTORED);
    }
    return;
  }
  SDL_RestoreWindow(window_);
}

bool Window::IsMinimised() const {
  if (headless_) return minimised_;
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Raise() {
  SDL_RaiseWindow(window_);
}

bool Window::IsForeground() const {
  if (headless_) return translator_->HasFocus();
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::FlashUnlessForeground() {
  if (IsForeground()) return;
  ++flashCount_;
  if (!headless_) SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
}

void Window::SetTitle(std::string_view gbk) {
  title_ = std::string(gbk);
  SDL_SetWindowTitle(window_, GbkToUtf8(gbk).c_str());
}

bool Window::SetIcon(const uint8_t* bgra, int width, int height, int stride) {
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return false;
  SDL_Surface* s = WrapBgra(bgra, width, height, stride);
  if (!s) return false;
  SDL_SetWindowIcon(window_, s);  // SDL keeps its own copy
  SDL_FreeSurface(s);
  return true;
}

// Clips and converts each rectangle into the window surface, shows the changed areas with one SDL
// update, then counts them. A bad argument, a missing surface or a failed lock returns before
// anything is counted.
void Window::Present(const uint8_t* bgra, int width, int height, int stride, const Rect* rects,
                     size_t count) {
  if (!bgra || width <= 0 || height <= 0 || stride < width * 4 || !rects || count == 0) return;
  // Asked for on each call because a resize makes the earlier surface invalid.
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  std::vector<SDL_Rect> updated;
  updated.reserve(count);
  uint64_t pixels = 0;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return;
  for (size_t i = 0; i < count; ++i) {
    // For a picture and window of 800 by 600, {-10, 5, 900, 40} becomes {0, 5, 800, 40}, which is
    // 28000 pixels; with a stride of 3200 its source starts at byte 16000. Without the clipping
    // the conversion would run outside both buffers.
    Rect r = rects[i];
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, width, screen->w});
    r.bottom = std::min({r.bottom, height, screen->h});
    if (r.Empty()) continue;
    const uint8_t* src =
        bgra + static_cast<size_t>(r.top) * stride + static_cast<size_t>(r.left) * 4;
    uint8_t* dst = static_cast<uint8_t*>(screen->pixels) +
                   static_cast<size_t>(r.top) * screen->pitch +
                   static_cast<size_t>(r.left) * screen->format->BytesPerPixel;
    SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, src, stride,
                      screen->format->format, dst, screen->pitch);
    updated.push_back({r.left, r.top, r.Width(), r.Height()});
    // An area named by two rectangles is counted twice.
    pixels += static_cast<uint64_t>(r.Width()) * r.Height();
    // A full log keeps its oldest entries and takes no more until TakePresentedRects empties it,
    // which bounds the memory of a long headless run.
    if (headless_ && presented_.size() < kPresentedLogLimit) presented_.push_back(r);
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  if (updated.empty()) return;
  SDL_UpdateWindowSurfaceRects(window_, updated.data(), static_cast<int>(updated.size()));
  ++counts_.presents;
  counts_.rects += updated.size();
  counts_.pixels += pixels;
  // Rectangles that add up to the window's area or more repaint (about) all of it.
  if (pixels >= static_cast<uint64_t>(screen->w) * screen->h) ++counts_.fullFrames;
  if (countsMirror_) *countsMirror_ = counts_;
}

bool Window::ReadPresentedPixel(int x, int y, uint32_t& argb) {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen || x < 0 || y < 0 || x >= screen->w || y >= screen->h) return false;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(screen->pixels) +
                     static_cast<size_t>(y) * screen->pitch +
                     static_cast<size_t>(x) * screen->format->BytesPerPixel;
  // Copies only as many bytes as the format has, since reading four at the last pixel of a
  // narrower format would run past the row; the rest of the value stays zero.
  Uint32 pixel = 0;
  std::memcpy(&pixel, p, std::min<size_t>(sizeof pixel, screen->format->BytesPerPixel));
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  Uint8 r, g, b;
  SDL_GetRGB(pixel, screen->format, &r, &g, &b);
  // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
  argb = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
  return true;
}

// The outputs may already be changed when a failed lock or conversion returns false, so they count
// only on true. A surface without pixels is a success with an empty picture.
bool Window::ReadPresented(std::vector<uint32_t>& argb, int& width, int& height) {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return false;
  width = screen->w;
  height = screen->h;
  argb.assign(static_cast<size_t>(width) * height, 0);
  if (argb.empty()) return true;
  if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
  const int r = SDL_ConvertPixels(width, height, screen->format->format, screen->pixels,
                                  screen->pitch, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4);
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  if (r != 0) return false;
  for (uint32_t& p : argb) p |= 0xFF000000u;  // the screen has no alpha of its own
  return true;
}

std::vector<Rect> Window::TakePresentedRects() {
  std::vector<Rect> out;
  out.swap(presented_);
  return out;
}

// Only the shape is stored, not the pointer, while SDL goes on using the handle: the Cursor has to
// live for as long as it should be seen.
void Window::SetCursor(const Cursor* cursor) {
  cursorShape_ = cursor ? cursor->shape_ : CursorShape::Arrow;
  SDL_Cursor* c = cursor ? cursor->cursor_ : nullptr;
  if (!c) c = SDL_GetDefaultCursor();
  if (c) SDL_SetCursor(c);
}

void Window::ShowCursor(bool shown) {
  cursorShown_ = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// captured_ is set whatever SDL answers, because PumpEvents hands it to the translator with each
// event.
void Window::SetCapture() {
  captured_ = true;
  if (!headless_) SDL_CaptureMouse(SDL_TRUE);  // may fail without focus; input still arrives
}

void Window::ReleaseCapture() {
  if (!captured_) return;
  captured_ = false;
  if (!headless_) SDL_CaptureMouse(SDL_FALSE);
}

void Window::SetTextInputRect(const Rect& caret) {
  textInputRect_ = caret;
  // SDL gets at least one pixel each way, so a caret of width 0 is passed on as 1, while
  // textInputRect_ keeps the caller's values.
  SDL_Rect r{caret.left, caret.top, std::max(caret.Width(), 1), std::max(caret.Height(), 1)};
  SDL_SetTextInputRect(&r);
}

bool Window::AttachToLoop(WindowId target, uint32_t pumpPeriodMs) {
  DetachFromLoop();
  pumpWindow_ = MakeWindow([this](Message& m) -> intptr_t {
    if (m.code == kMsgTimer) {
      PumpEvents();
      return 0;
    }
    // A close request for this helper window is not the user's: it is ignored.
    return m.code == kMsgClose ? 0 : DefaultHandler(m);
  });
  // A period of 0 becomes 1 ms. On failure target_ is still 0, so messages go on collecting in
  // queue_.
  if (!StartTimer(pumpWindow_, 1, pumpPeriodMs < 1 ? 1 : pumpPeriodMs)) {
    RemoveWindow(pumpWindow_);
    pumpWindow_ = 0;
    return false;
  }
  // The target must be a non-zero id: Deliver takes 0 as no target and would put each message back
  // into the queue being emptied below.
  target_ = target;
  // What arrived before the attachment goes first, in order.
  while (!queue_.empty()) {
    Deliver(queue_.front());
    queue_.pop_front();
  }
  return true;
}

// Clearing target_ switches Deliver back to queue_, where later messages wait for NextMessage.
void Window::DetachFromLoop() {
  if (pumpWindow_) RemoveWindow(pumpWindow_);
  pumpWindow_ = 0;
  target_ = 0;
}

void Window::Deliver(const InputMessage& message) {
  if (target_) {
    // A target that is gone takes nothing: the message carries no payload to free.
    Post(target_, message.code, message.w, static_cast<intptr_t>(message.l));
  } else {
    queue_.push_back(message);
  }
}

void Window::HandleWindowEvent(const SDL_Event& event) {
  const SDL_WindowEvent& w = event.window;
  if (w.windowID != sdlId_) return;
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A size change reported while minimised is held back, because its message would tell the
      // owner that the window is restored or maximised.
      if (!IsMinimised()) {
        const bool max = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        Deliver({kMsgSize, max ? kSizeMaximised : kSizeRestored, MakePointParam(w.data1, w.data2)});
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      Deliver({kMsgSize, kSizeMinimised, 0});
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Unlike SIZE_CHANGED, this event brings no size with it, so the size is asked of SDL.
      Deliver({kMsgSize, kSizeMaximised, MakePointParam(ClientWidth(), ClientHeight())});
      break;
    case SDL_WINDOWEVENT_RESTORED:
      Deliver({kMsgSize, kSizeRestored, MakePointParam(ClientWidth(), ClientHeight())});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      Deliver({kMsgPaint, 0, 0});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Deliver({kMsgClose, 0, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The capture goes with the focus, as on the desktop.
      ReleaseCapture();
      break;
    default:
      break;
  }
}

// Does nothing until SDL's video is up, so a wait may call it before any window exists.
void PumpSystemEvents() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
}

void Window::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Window events go to both handlers, this one first: a lost focus has already released the
    // capture when the translator is told whether it is held.
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event);
    scratch_.clear();
    translator_->Translate(event, captured_, scratch_);
    for (const InputMessage& m : scratch_) Deliver(m);
    // The dummy driver has no real pointer, so injected motion moves the headless one: a window at
    // (100, 50) and motion to (20, 30) give (120, 80).
    if (headless_ && event.type == SDL_MOUSEMOTION && event.motion.windowID == sdlId_) {
      const Rect r = ScreenRect();
      headless::SetCursorScreenPos(r.left + event.motion.x, r.top + event.motion.y);
    }
  }
}

// While a loop is attached this finds nothing, since Deliver posts instead of queueing; `out` is
// then left alone.
bool Window::NextMessage(InputMessage& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

}  // namespace plat
