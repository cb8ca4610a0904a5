#include "engine/host/host_window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/graphics/paint_back_buffer.h"
#include "engine/host/input_module.h"
#include "engine/objects/control_base.h"
#include "engine/objects/entity.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "engine/sound/music_module.h"
#include "platform/input.h"
#include "platform/link.h"

namespace engine {
namespace {

std::atomic<uint32_t> g_nextTimerId{CVexlumenWnd::kFirstTimerId};

// After each tick the engine timer is set again for the moment the next module is due, between
// the shortest period and this one, so that the thread does not wake for ticks in which no
// module would run.
constexpr uint32_t kLongestTimerPeriodMs = 100;

// The modules InitEngine loads.
constexpr uint32_t kEngineModules[] = {kResourceModuleId, kObjectModuleId, kPaintModuleId,
                                       kMusicModuleId, kInputModuleId};

// The engine-clock time from which a tick has work: the earliest moment at which an enabled
// module's interval has passed (its Update runs its OnTick then); 0 (at once) while messages
// wait for the core or when a module of another kind is loaded; UINT64_MAX when no module is
// enabled.
uint64_t NextWorkDue(const GameCore& core) {
  if (core.PostedCount() != 0) return 0;
  size_t known = 0;
  uint64_t due = UINT64_MAX;
  for (uint32_t id : kEngineModules) {
    const EngineModule* m = core.FindModule(id);
    if (!m) continue;
    ++known;
    if (!m->IsEnabled()) continue;
    const uint64_t at = m->GetLastTick() + m->GetInterval() + 1;
    if (at > m->GetLastTick()) due = std::min(due, at);
  }
  return known == core.ModuleCount() ? due : 0;
}

}  // namespace

CVexlumenWnd::CVexlumenWnd() = default;

CVexlumenWnd::~CVexlumenWnd() {
  Destroy();
}

bool CVexlumenWnd::Create(const char* windowName, const plat::Rect& rect, bool visible) {
  if (window_) return false;
  plat::WindowOptions options;
  options.title = windowName ? windowName : "";
  options.bounds = rect;
  options.doubleClicks = false;
  options.visible = visible;
  window_ = plat::Window::Create(options);
  if (!window_) return false;
  loopWindow_ = plat::MakeWindow([this](plat::Message& msg) { return HandleMessage(msg); });
  // The messages the new window already holds (its size first) are handled now, so that the
  // engine starts at the window's size.
  window_->PumpEvents();
  plat::InputMessage first;
  while (window_->NextMessage(first)) {
    plat::Message msg(first.code, first.w, static_cast<intptr_t>(first.l));
    Dispatch(msg);
  }
  if (!window_->AttachToLoop(loopWindow_)) {
    plat::RemoveWindow(loopWindow_);
    loopWindow_ = 0;
    window_.reset();
    return false;
  }
  return true;
}

void CVexlumenWnd::Destroy() {
  if (loopWindow_ != 0) {
    const plat::WindowId id = loopWindow_;
    plat::RemoveWindow(id);  // the handler gets kMsgDestroy
    loopWindow_ = 0;
  }
  window_.reset();
}

void CVexlumenWnd::InitEngine(std::unique_ptr<Entity> root,
                              std::unique_ptr<ResourceModule> resources) {
  if (!resources) resources = std::make_unique<ResourceModule>();
  auto objects = std::make_unique<ObjectModule>();
  auto paint = std::make_unique<GdiPaintModule>();
  auto music = std::make_unique<MusicModule>();
  auto input = std::make_unique<InputModule>();
  ObjectModule* objectModule = objects.get();
  GdiPaintModule* paintModule = paint.get();
  InputModule* inputModule = input.get();
  paintModule->SetOutputWindow(window_.get());
  inputModule->SetWindow(window_.get());

  core_.Init(loopWindow_);
  core_.LoadModule(std::move(resources), true, true);
  core_.LoadModule(std::move(objects), true, false);
  core_.LoadModule(std::move(paint), true, true);
  core_.LoadModule(std::move(music), true, false);
  core_.LoadModule(std::move(input), true, true);

  // A refused module was destroyed by the core: only the loaded ones are used.
  if (core_.FindModule(kPaintModuleId) == paintModule &&
      core_.FindModule(kObjectModuleId) == objectModule) {
    paintModule->Resize(clientWidth_, clientHeight_);
    objectModule->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
    objectModule->SetViewSize(clientWidth_, clientHeight_);
    root_ = root ? objectModule->AddObject(std::move(root), nullptr) : nullptr;
    LayOutRoot();
    objectModule->RedrawAll();
  }
  timerId_ = g_nextTimerId.fetch_add(1);
  if (loopWindow_ != 0) plat::StartTimer(loopWindow_, timerId_, kTimerPeriodMs);
  // From here the engine timer takes the window's events itself, just before each engine step:
  // one wake-up serves both, and input reaches the objects in the step that draws its effects.
  if (window_ && loopWindow_ != 0) window_->DetachFromLoop();
}

void CVexlumenWnd::OnResize() {
  if (auto* paint = static_cast<PaintModule*>(core_.FindModule(kPaintModuleId))) {
    paint->Resize(clientWidth_, clientHeight_);
  }
  if (auto* objects = static_cast<ObjectModule*>(core_.FindModule(kObjectModuleId))) {
    objects->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
    objects->SetViewSize(clientWidth_, clientHeight_);
    LayOutRoot();
    objects->RedrawAll();
  }
}

void CVexlumenWnd::LayOutRoot() {
  // A root that lays itself out gets the whole client area, at the start and after each resize.
  if (auto* layout = dynamic_cast<LayoutObject*>(root_)) {
    const Rect whole{0, 0, clientWidth_, clientHeight_};
    layout->SetLayoutRect(&whole);
  }
}

void CVexlumenWnd::OnTimerTick() {
  if (window_) {
    window_->PumpEvents();
    plat::InputMessage in;
    // A handler may destroy the window: it is looked at again before each message.
    while (window_ && window_->NextMessage(in)) {
      plat::Message msg(in.code, in.w, static_cast<intptr_t>(in.l));
      HandleMessage(msg);
    }
  }
  core_.Tick();
  if (loopWindow_ == 0 || timerId_ == 0 || core_.ModuleCount() == 0) return;
  const uint64_t due = NextWorkDue(core_);
  const uint64_t now = core_.Now();
  const uint64_t wait = due <= now ? 0 : due - now;
  // Starting the timer again counts its period from now, as the tick that just ran did.
  plat::StartTimer(loopWindow_, timerId_,
                   static_cast<uint32_t>(
                       std::clamp<uint64_t>(wait, kTimerPeriodMs, kLongestTimerPeriodMs)));
}

InputModule* CVexlumenWnd::Input() const {
  return static_cast<InputModule*>(core_.FindModule(kInputModuleId));
}

intptr_t CVexlumenWnd::HandleMessage(plat::Message& msg) {
  return Dispatch(msg);
}

intptr_t CVexlumenWnd::Dispatch(plat::Message& msg) {
  const uint32_t w = static_cast<uint32_t>(msg.w);
  const uint32_t l = static_cast<uint32_t>(msg.l);
  const int32_t x = plat::PointParamX(l);
  const int32_t y = plat::PointParamY(l);
  switch (msg.code) {
    case plat::kMsgTimer:
      if (w == timerId_) OnTimerTick();
      return 0;
    case plat::kMsgPaint:
      OnPaint();
      return 0;
    case plat::kMsgSize:
      OnSize(w, static_cast<int32_t>(l & 0xFFFF), static_cast<int32_t>(l >> 16));
      return 0;
    case plat::kMsgDestroy:
      OnDestroy();
      return 0;
    case plat::kMsgSetCursor:
      OnSetCursor();
      return 0;
    case plat::kMsgMouseMove:
      OnMouseMove(w, x, y);
      return 0;
    case plat::kMsgLButtonDown:
      OnLButtonDown(w, x, y);
      return 0;
    case plat::kMsgLButtonUp:
      OnLButtonUp(w, x, y);
      return 0;
    case plat::kMsgLButtonDblClk:
      OnLButtonDblClk(w, x, y);
      return 0;
    case plat::kMsgRButtonDown:
      OnRButtonDown(w, x, y);
      return 0;
    case plat::kMsgRButtonUp:
      OnRButtonUp(w, x, y);
      return 0;
    case plat::kMsgMButtonDown:
      OnMButtonDown(w, x, y);
      return 0;
    case plat::kMsgMButtonUp:
      OnMButtonUp(w, x, y);
      return 0;
    case plat::kMsgMouseWheel:
      OnMouseWheel(w & 0xFFFF, plat::WheelDelta(w), x, y);
      return 0;
    case plat::kMsgKeyDown:
      OnKeyDown(w, l & 0xFFFF, l >> 16);
      return 0;
    case plat::kMsgKeyUp:
      OnKeyUp(w, l & 0xFFFF, l >> 16);
      return 0;
    case plat::kMsgChar:
      OnChar(w, l & 0xFFFF, l >> 16);
      return 0;
    case plat::kMsgKillFocus:
      OnKillFocus();
      return 0;
    default:
      return plat::DefaultHandler(msg);
  }
}

void CVexlumenWnd::OnPaint() {
  core_.SendModuleMessage(kPaintModuleId, kMsgPaintWindow, 0, 0);
}

void CVexlumenWnd::OnSize(uint32_t type, int32_t cx, int32_t cy) {
  // While minimised the render pass keeps its dirty rectangles for later.
  if (auto* objects = static_cast<ObjectModule*>(core_.FindModule(kObjectModuleId))) {
    objects->SetMinimised(type == plat::kSizeMinimised);
  }
  if (cx == 0 || cy == 0) return;
  if (cx == clientWidth_ && cy == clientHeight_) return;
  clientWidth_ = cx;
  clientHeight_ = cy;
  OnResize();
}

void CVexlumenWnd::OnDestroy() {
  core_.UnloadAll();
  root_ = nullptr;
  if (loopWindow_ != 0 && timerId_ != 0) plat::StopTimer(loopWindow_, timerId_);
}

void CVexlumenWnd::OnSetCursor() {
  if (InputModule* input = Input()) input->UpdateCursor();
}

void CVexlumenWnd::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (InputModule* input = Input()) input->OnMouseMove(x, y, flags);
}

void CVexlumenWnd::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  InputModule* input = Input();
  if (!input) return;
  if (window_) window_->SetCapture();
  input->OnLButtonDown(x, y, flags);
}

void CVexlumenWnd::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  InputModule* input = Input();
  if (!input) return;
  if (window_) window_->ReleaseCapture();
  input->OnLButtonUp(x, y, flags);
}

void CVexlumenWnd::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  if (InputModule* input = Input()) input->OnLButtonDblClk(x, y, flags);
}

void CVexlumenWnd::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
  InputModule* input = Input();
  if (!input) return;
  if (window_) window_->SetCapture();
  input->OnRButtonDown(x, y, flags);
}

void CVexlumenWnd::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
  InputModule* input = Input();
  if (!input) return;
  if (window_) window_->ReleaseCapture();
  input->OnRButtonUp(x, y, flags);
}

void CVexlumenWnd::OnMButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (InputModule* input = Input()) input->OnMButtonDown(x, y, flags);
}

void CVexlumenWnd::OnMButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (InputModule* input = Input()) input->OnMButtonUp(x, y, flags);
}

void CVexlumenWnd::OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  if (InputModule* input = Input()) input->OnMouseWheel(x, y, delta, flags);
}

void CVexlumenWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (InputModule* input = Input()) input->OnKeyDown(key, repeat, flags);
}

void CVexlumenWnd::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (InputModule* input = Input()) input->OnKeyUp(key, repeat, flags);
}

void CVexlumenWnd::OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) {
  if (InputModule* input = Input()) input->OnChar(ch, repeat, flags);
}

void CVexlumenWnd::OnKillFocus() {
  if (InputModule* input = Input()) input->OnKillFocus();
}

uint32_t CVexlumenWnd::OnCopyData(const plat::link::CopyData& data) {
  if (auto* layout = dynamic_cast<LayoutObject*>(root_)) layout->OnCopyData(&data);
  return 0;
}

}  // namespace engine
