// The object module's per-tick work in a scene of 2,000 pictures: moving some of them, posting
// each an event, then one engine tick (event delivery, dirty rectangles, draw-list build). The
// reference is what a renderer without dirty tracking would do each tick: sort every object into
// drawing order and emit a record for each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/graphics/image.h"
#include "engine/objects/object_module.h"
#include "platform/clock.h"

namespace {

using namespace engine;

class DroppingPaintModule : public EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override { return true; }
  uint32_t GetID() const override { return kPaintModuleId; }
  const char* GetName() const override { return "PaintModule"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t) override {
    if (code == kMsgDrawList) {
      auto* list = reinterpret_cast<DrawList*>(w);
      records += list->RecordCount();
      delete list;
    }
    return kEngineOk;
  }
  size_t records = 0;
};

class Picture : public Entity {
 public:
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }
  int HandleEvent(const EngineEvent* ev) override {
    ++handled;
    return Entity::HandleEvent(ev);
  }
  int handled = 0;

 private:
  ImageHolder holder_;
};

struct SceneFixture {
  explicit SceneFixture(int count) {
    auto objects = std::make_unique<ObjectModule>();
    om = objects.get();
    core.LoadModule(std::move(objects), true, false);
    auto paint = std::make_unique<DroppingPaintModule>();
    pm = paint.get();
    core.LoadModule(std::move(paint), true, true);
    om->SetViewCentre(400, 300);
    om->SetViewSize(800, 600);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> px(10, 790), py(10, 590);
    for (int i = 0; i < count; ++i) {
      Picture* p = om->Add(std::make_unique<Picture>());
      p->SetSize(20, 20);
      p->MoveTo(px(rng), py(rng));
      p->SetLayer(static_cast<uint32_t>(i % 3));
      p->Show();
      p->Refresh();
      pictures.push_back(p);
    }
    Tick();
  }
  void Tick() {
    clock.Advance(11);
    core.Tick();
  }
  // Moves `changed` pictures (a different run of them each tick), posts each an event, ticks.
  void Step(int changed) {
    const size_t n = pictures.size();
    for (int i = 0; i < changed; ++i) {
      Picture* p = pictures[(cursor + static_cast<size_t>(i) * 37) % n];
      const double dx = (p->GetX() > 780) ? -30 : 1.5;
      p->MoveBy(dx, 1.0);
      if (p->GetY() > 590) p->MoveTo(p->GetX(), 10);
      p->Refresh();
      EngineEvent ev;
      p->PostEvent(MakeEvent(&ev, p->GetId(), 80000001, 0, 0));
    }
    cursor += 1;
    Tick();
  }

  plat::ManualClock clock{1000};
  plat::ScopedClock scope{clock};
  GameCore core;
  ObjectModule* om = nullptr;
  DroppingPaintModule* pm = nullptr;
  std::vector<Picture*> pictures;
  size_t cursor = 0;
};

// Our figure: one tick with `changed` moving pictures out of 2,000 (the bar: 50 moving under
// 0.5 ms, and cost no worse than linear in the number moving).
void BM_SceneTick(benchmark::State& state) {
  SceneFixture scene(2000);
  const int changed = static_cast<int>(state.range(0));
  for (auto _ : state) scene.Step(changed);
  state.counters["records/tick"] = benchmark::Counter(static_cast<double>(scene.pm->records),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneTick)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);

// Refreshing one picture, for growing scenes: it must not walk the whole scene.
void BM_RefreshOne(benchmark::State& state) {
  SceneFixture scene(static_cast<int>(state.range(0)));
  Picture* p = scene.pictures[scene.pictures.size() / 2];
  double dir = 1;
  for (auto _ : state) {
    p->MoveBy(dir, 0);
    dir = -dir;
    p->Refresh();
  }
}
BENCHMARK(BM_RefreshOne)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kNanosecond);

// Reference: a full rebuild per tick without dirty tracking: every object's state sorted into
// drawing order and copied into a record.
void BM_ReferenceFullRebuild(benchmark::State& state) {
  SceneFixture scene(2000);
  std::vector<const Entity*> order(scene.pictures.begin(), scene.pictures.end());
  std::vector<DrawRecord> records(order.size());
  for (auto _ : state) {
    std::sort(order.begin(), order.end(), [](const Entity* a, const Entity* b) {
      const DrawState& x = a->State();
      const DrawState& y = b->State();
      if (x.layer != y.layer) return x.layer < y.layer;
      if (x.z != y.z) return x.z < y.z;
      return a->GetId() < b->GetId();
    });
    for (size_t i = 0; i < order.size(); ++i) {
      records[i].state = order[i]->State();
      records[i].image = order[i]->GetImageHolder();
    }
    benchmark::DoNotOptimize(records.data());
    std::reverse(order.begin(), order.end());  // keep the sort from seeing sorted input
  }
}
BENCHMARK(BM_ReferenceFullRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
