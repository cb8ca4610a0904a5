// CVexlumenWnd: the window in which the engine lives. It embeds the GameCore, creates and loads
// the five engine modules, registers the application's root object, runs the engine from a timer
// of the thread's message loop that is set after each step for when the next module is due (5 to
// 100 ms), and passes the window's messages on: pointer and keyboard
// input to InputModule, paint requests to the paint module, size changes to the paint and object
// modules. The platform window and a loop window with this object's handler stand in for the
// desktop window; the frame window of the client derives from this class.
//
// engine/host/ (the host window and the input module, which assemble the engine) is the top
// of the engine's folders and may use them all: core -> resources -> text -> graphics -> objects -> sound -> host.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/core/game_core.h"
#include "platform/loop.h"
#include "platform/window.h"

namespace plat::link {
struct CopyData;
}

namespace engine {

class Entity;
class InputModule;
class ResourceModule;

class CVexlumenWnd {
 public:
  // Engine timer ids are taken from one process-wide counter starting here.
  static constexpr uint32_t kFirstTimerId = kFirstEngineCode;
  static constexpr uint32_t kTimerPeriodMs = 5;

  CVexlumenWnd();
  // Destroys the window if it still exists, then the core (which unloads what is loaded).
  virtual ~CVexlumenWnd();
  CVexlumenWnd(const CVexlumenWnd&) = delete;
  CVexlumenWnd& operator=(const CVexlumenWnd&) = delete;

  // Makes the platform window (GBK title, screen rectangle; no double-click messages: the input
  // module pairs presses itself) and the loop window that takes its messages. The window's
  // first messages (its size) are handled before this returns.
  virtual bool Create(const char* windowName, const plat::Rect& rect, bool visible = true);
  // Loads the modules in order, registers the root object (id 1) and starts the engine timer.
  // resources may be null (a new ResourceModule is made). Load failures are not examined: a
  // module that failed is simply absent.
  virtual void InitEngine(std::unique_ptr<Entity> root, std::unique_ptr<ResourceModule> resources);
  // Re-sizes the engine to the stored client size and lays the root out on it.
  virtual void OnResize();
  // Gives a root layout object the whole client area as its layout rectangle.
  void LayOutRoot();
  virtual void OnTimerTick();
  virtual int32_t GetClientWidth() const { return clientWidth_; }
  virtual int32_t GetClientHeight() const { return clientHeight_; }

  Entity* GetRootObject() const { return root_; }
  GameCore* GetCore() { return &core_; }
  plat::Window* GetWindow() const { return window_.get(); }
  plat::WindowId GetLoopWindow() const { return loopWindow_; }
  uint32_t GetTimerId() const { return timerId_; }
  // Removes the loop window (its destroy handler unloads the engine) and the platform window.
  void Destroy();

  // The loop window's handler.
  virtual intptr_t HandleMessage(plat::Message& msg);

  // Message handlers.
  virtual void OnPaint();
  virtual void OnSize(uint32_t type, int32_t cx, int32_t cy);
  virtual void OnDestroy();
  virtual void OnSetCursor();
  virtual void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
  virtual void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y);
  virtual void OnRButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnRButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y);
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags);
  virtual void OnKillFocus();
  // A copy-data record from another process (the hall link hands them to the frame window):
  // a root layout object gets it (its OnCopyData with the plat::link::CopyData).
  virtual uint32_t OnCopyData(const plat::link::CopyData& data);

 private:
  InputModule* Input() const;
  intptr_t Dispatch(plat::Message& msg);

  Entity* root_ = nullptr;  // owned by the object module
  uint32_t timerId_ = 0;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  GameCore core_;
  std::unique_ptr<plat::Window> window_;
  plat::WindowId loopWindow_ = 0;
};

}  // namespace engine
