// The user list rebuilt from a full table: 8 players and 64 lookers-on, 72 rows of the silver
// room's six columns (name with its picture, silver, score, wealth title, level, watched
// player). Every arrival and departure rebuilds the list inside the notification's tick lock,
// so the bar is under 1 ms. The reference is a block of the same rows without columns, whose
// redraw fills the same canvas with the row backgrounds alone: what the texts and pictures add.
// The engine here has no root frame, so the players' avatar names come back empty and only
// the lookers-on's mark is drawn as a picture.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/objects/text_entity.h"
#include "engine/resources/resource_module.h"
#include "framework/game_app.h"
#include "panels/user_list_bar.h"
#include "platform/clock.h"

namespace {

using namespace engine;

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) {
    CommandLine().userId = 1000;
    SetChairNo(0);
    for (int c = 0; c < kMaxChairs; ++c) {
      nbx::hall::UserRecord& r = ChairRecord(c);
      r.SetUserId(1000 + c);
      r.SetChair(c);
      r.SetName("玩家" + std::to_string(c));
      r.SetSilver(1000 * (c + 1));
      r.SetScore(10 * c);
      r.SetLevelName("职业选手");
    }
    for (int i = 0; i < kMaxLookers; ++i) {
      nbx::hall::UserRecord& r = LookerRecord(i);
      r.SetUserId(2000 + i);
      r.SetChair(i % kMaxChairs);
      r.SetLookOn(1);
      r.SetName("旁观者" + std::to_string(i));
      r.SetSilver(50 * i);
      r.SetLevelName("新手上路");
    }
  }
  int GetChairCount() const override { return 3; }
};

void AddPicture(GdiPaintModule* paint, const char* name, int w, int h, int frames) {
  ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = static_cast<uint16_t>(frames);
  img.flags = kImageAlpha;
  img.byteSize = static_cast<uint32_t>(w * h * frames * 4);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  for (uint32_t i = 0; i < img.byteSize; ++i) img.pixels[i] = static_cast<uint8_t>(0x80 + i % 7);
  ImageRef ref;
  ref.image = &img;
  ref.width = w;
  ref.height = h;
  paint->AddImageCopy(ref, name);
}

class Scene {
 public:
  Scene() {
    core_.LoadModule(std::make_unique<ResourceModule>(), true, true);
    auto objects = std::make_unique<ObjectModule>();
    objects_ = objects.get();
    core_.LoadModule(std::move(objects), true, false);
    auto paint = std::make_unique<GdiPaintModule>();
    paint_ = paint.get();
    core_.LoadModule(std::move(paint), true, true);
    paint_->Resize(500, 400);
    objects_->SetViewCentre(250, 200);
    objects_->SetViewSize(500, 400);
    AddPicture(paint_, CUserListBar::kHeaderImage, 300, 24, 1);
    AddPicture(paint_, CUserListBlock::kRowImage, 300, 32, 3);
    AddPicture(paint_, CUserListBar::kDivideImage, 2, 18, 1);
    AddPicture(paint_, CUserListBlock::kLookOnImage, 16, 16, 1);
    for (const char* name : {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern",
                             "ScrollBar_VertUpBtn", "ScrollBar_VertDownBtn"})
      AddPicture(paint_, name, 12, 12, 1);
    for (const char* name : {"ScrollBar_HorzBack", "ScrollBar_HorzBtn", "ScrollBar_HorzPattern",
                             "ScrollBar_HorzLeftBtn", "ScrollBar_HorzRightBtn"})
      AddPicture(paint_, name, 12, 12, 1);
  }
  ~Scene() { core_.UnloadAll(); }
  CUserListBar* NewBar() {
    auto* bar = objects_->Add(std::make_unique<CUserListBar>());
    CUserListBar::AddSilverColumns(*bar);
    bar->SetSize(300, 300);
    bar->MoveTo(150, 150);
    bar->Create();
    return bar;
  }
  ObjectModule* Objects() const { return objects_; }

 private:
  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  GameCore core_;
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
};

void BM_Rebuild(benchmark::State& state, bool ours) {
  BenchApp app;
  Scene scene;
  CUserListBar* bar = scene.NewBar();
  CUserListBlock* block = bar->GetBlock();
  if (!block || block->GetRowCount() != 72) {
    state.SkipWithError("the list did not build its 72 rows");
    return;
  }
  // The reference: a block of the same rows and size without columns, so that its redraw
  // fills the canvas with the row backgrounds alone.
  auto* backgrounds = scene.Objects()->Add(std::make_unique<CUserListBlock>());
  const std::vector<UserListColumn> none;
  backgrounds->Create(static_cast<int32_t>(block->GetWidth()),
                      static_cast<int32_t>(block->GetHeight()));
  backgrounds->SetColumns(&none);
  for (int r = 0; r < block->GetRowCount(); ++r) backgrounds->AddRow(*block->GetRow(r));
  for (auto _ : state) {
    if (ours)
      bar->RebuildRows();
    else
      backgrounds->Redraw();
    benchmark::DoNotOptimize((ours ? block : backgrounds)->GetCanvas()->GetPixels());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("user_list_rebuild_72_rows/ours", BM_Rebuild, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("user_list_rebuild_72_rows/reference", BM_Rebuild, false)
      ->Unit(benchmark::kMillisecond);
  return gfxbench::Main(argc, argv, {{"user_list_rebuild_72_rows", 1.0}});
}
