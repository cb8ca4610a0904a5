// A small scene for object tests: a core with an object module on a manual clock, a paint
// module that keeps the draw lists it is given, and an entity that carries a picture; and the
// same scene with a real input module fed pointer input by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/graphics/image.h"
#include "engine/host/input_module.h"
#include "engine/objects/entity.h"
#include "engine/objects/object_module.h"
#include "platform/clock.h"

namespace objtest {

using namespace engine;

class KeepingPaintModule : public EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override { return true; }
  uint32_t GetID() const override { return kPaintModuleId; }
  const char* GetName() const override { return "PaintModule"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t) override {
    if (code == kMsgDrawList) lists.emplace_back(reinterpret_cast<DrawList*>(w));
    return kEngineOk;
  }
  std::vector<std::unique_ptr<DrawList>> lists;
};

// An entity drawn with a picture of its own: 2 x 2 pixels, the top-left one transparent.
class Sprite : public Entity {
 public:
  Sprite() {
    image_.width = 2;
    image_.height = 2;
    image_.frameCount = 1;
    image_.byteSize = 16;
    image_.pixels = std::make_unique<uint8_t[]>(16);
    std::memset(image_.pixels.get(), 0xFF, 16);
    image_.pixels[3] = 0;  // alpha of pixel (0, 0)
    ImageRef ref;
    ref.image = &image_;
    ref.width = 2;
    ref.height = 2;
    holder_.SetRef(ref);
  }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }

 private:
  ImageData image_;
  ImageHolder holder_;
};

// Records the events it handles, then runs the base handler.
class Listener : public Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    seen.push_back(*ev);
    Entity::HandleEvent(ev);
    return answer;
  }
  std::vector<EngineEvent> seen;
  int answer = 7;
};

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    auto objects = std::make_unique<ObjectModule>();
    objects_ = objects.get();
    ASSERT_EQ(core_.LoadModule(std::move(objects), true, false), kEngineOk);
    auto paint = std::make_unique<KeepingPaintModule>();
    paint_ = paint.get();
    ASSERT_EQ(core_.LoadModule(std::move(paint), true, true), kEngineOk);
    objects_->SetViewCentre(200, 150);
    objects_->SetViewSize(400, 300);  // the view is the window: (0, 0) to (400, 300)
  }
  // The kept draw lists give their records back to the object module's pool before it goes.
  void TearDown() override { paint_->lists.clear(); }
  // A visible sprite of the given size at (x, y), registered.
  template <typename T = Sprite>
  T* Place(double x, double y, double w = 10, double h = 10) {
    T* e = objects_->Add(std::make_unique<T>());
    e->SetSize(w, h);
    e->MoveTo(x, y);
    e->Show();
    e->Refresh();
    return e;
  }
  void Step() {
    clock_.Advance(11);
    core_.Tick();
  }
  // Ids of the last draw list, in drawing order.
  std::vector<double> DrawnX() {
    std::vector<double> xs;
    if (paint_->lists.empty()) return xs;
    for (DrawRecord* r = paint_->lists.back()->first; r; r = r->next) xs.push_back(r->state.x);
    return xs;
  }

  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  GameCore core_;
  ObjectModule* objects_ = nullptr;
  KeepingPaintModule* paint_ = nullptr;
};

// The scene with an input module, and pointer input given straight to it; each helper leaves
// two ticks for the events to be delivered.
class InputScene : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    auto input = std::make_unique<InputModule>();
    input_ = input.get();
    ASSERT_EQ(core_.LoadModule(std::move(input), true, true), kEngineOk);
  }
  void Deliver() {
    Step();
    Step();
  }
  void Move(int x, int y) {
    input_->OnMouseMove(x, y, 0);
    Deliver();
  }
  // The pointer moved to (x, y) and the left button pressed there.
  void Press(int x, int y) {
    input_->OnMouseMove(x, y, 0);
    input_->OnLButtonDown(x, y, 0);
    Deliver();
  }
  void Release(int x, int y) {
    input_->OnLButtonUp(x, y, 0);
    Deliver();
  }
  // Leaves any double-click window behind.
  void Pause() {
    for (int i = 0; i < 60; ++i) Step();
  }
  // A press and release at (x, y), then a pause, so that the next press is a click of its own.
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
    Pause();
  }

  InputModule* input_ = nullptr;
};

}  // namespace objtest
