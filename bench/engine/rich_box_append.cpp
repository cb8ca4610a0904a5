// The rich text box widget in a running engine: appending chat lines with colours, faces and
// links to a box that keeps 200 lines (each face and link an entity of the object module, the
// dropped lines' entities given back), then scrolling through it with a render at every step.
// Each iteration appends 1,000 lines; the time per line is the figure (bar: under 50
// microseconds, the same for the last lines as once the box is full). The reference appends
// the same lines to the bare item model with objects that are only numbers: what the entities
// add. Renders are deferred to the engine's ticks, which are not timed here; the scroll case
// times renders with the pixel cache (ours) against renders that draw every glyph again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/objects/rich_text_box.h"
#include "engine/resources/resource_module.h"
#include "engine/text/rich_text_model.h"
#include "platform/clock.h"
#include "tests/engine/rich_text_stub_host.h"

namespace {

using namespace engine;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<std::string> ChatLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    lines.push_back("<c=" + std::to_string(0x3030B0 + i) + ">玩家" + std::to_string(i) +
                    "<>: 出牌了<z=face0" + std::to_string(i % 4) +
                    "> 请看 <url_text=http://example.test/" + std::to_string(i) + ",链接>\n");
  }
  return lines;
}

// A core with the resource, object and paint modules on a manual clock, and four face
// pictures in the image cache.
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
    paint_->Resize(400, 300);
    objects_->SetViewCentre(200, 150);
    objects_->SetViewSize(400, 300);
    for (int f = 0; f < 4; ++f) {
      ImageData img;
      img.width = img.height = 20;
      img.frameCount = 1;
      img.flags = kImageAlpha;
      img.byteSize = 20 * 20 * 4;
      img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
      for (uint32_t i = 0; i < img.byteSize; ++i)
        img.pixels[i] = static_cast<uint8_t>(0x40 * f + 3);
      ImageRef ref;
      ref.image = &img;
      ref.width = ref.height = 20;
      paint_->AddImageCopy(ref, ("face0" + std::to_string(f)).c_str());
    }
  }
  ~Scene() { core_.UnloadAll(); }
  RichTextBox* NewBox() {
    auto* box = objects_->Add(std::make_unique<RichTextBox>());
    box->Create(400, 300, RTB_BACK_COLOUR | RTB_AUTOSCROLL | RTB_LINKS, 0);
    box->MoveTo(200, 150);
    box->Show();
    box->SetMaxLines(200);
    return box;
  }
  // One engine tick: deferred renders, removals of the dropped lines' entities, the draw list.
  void Tick() {
    clock_.Advance(11);
    core_.Tick();
  }
  ObjectModule* Objects() const { return objects_; }

 private:
  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  GameCore core_;
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
};

void BM_Append(benchmark::State& state, bool ours) {
  const std::vector<std::string> lines = ChatLines(1000);
  double firstNs = 0, middleNs = 0, lastNs = 0;
  for (auto _ : state) {
    if (ours) {
      state.PauseTiming();
      auto scene = std::make_unique<Scene>();
      RichTextBox* box = scene->NewBox();
      state.ResumeTiming();
      // Lines 0-199 fill the box, 400-599 and 800-999 each push 200 old lines out.
      int64_t spent[5] = {};
      for (int i = 0; i < 1000; ++i) {
        const int64_t t0 = NowUs();
        box->AppendText(lines[i].c_str());
        spent[i / 200] += NowUs() - t0;
        // A tick after every ten lines, as chat arrives between frames; ticks are not timed.
        if (i % 10 == 9) {
          state.PauseTiming();
          scene->Tick();
          state.ResumeTiming();
        }
      }
      firstNs += spent[0] * 1000.0 / 200;
      middleNs += spent[2] * 1000.0 / 200;
      lastNs += spent[4] * 1000.0 / 200;
      benchmark::DoNotOptimize(box->GetItemCount());
      state.PauseTiming();
      scene.reset();
      state.ResumeTiming();
    } else {
      state.PauseTiming();
      StubRichTextHost host;  // objects that are only numbers
      auto model = std::make_unique<RichTextModel>(&host);
      model->SetStyle(RTB_AUTOSCROLL | RTB_LINKS);
      model->SetArea(400, 300);
      model->SetMaxLines(200);
      state.ResumeTiming();
      for (const auto& line : lines) model->AppendText(line.c_str());
      benchmark::DoNotOptimize(model->GetItemCount());
      state.PauseTiming();
      model.reset();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  if (ours) {
    state.counters["first200_ns_per_line"] = firstNs / state.iterations();
    state.counters["middle200_ns_per_line"] = middleNs / state.iterations();
    state.counters["last200_ns_per_line"] = lastNs / state.iterations();
  }
}

void BM_Scroll(benchmark::State& state, bool ours) {
  Scene scene;
  RichTextBox* box = scene.NewBox();
  for (const auto& line : ChatLines(1000)) box->AppendText(line.c_str());
  scene.Tick();
  for (auto _ : state) {
    // From the end towards the top and back, a render at every step: with the pixel cache
    // (ours) or drawing every glyph again (reference).
    for (int i = 0; i < 20; ++i) {
      i < 10 ? box->LineUp() : box->LineDown();
      box->Render(ours);
    }
    benchmark::DoNotOptimize(box->Model().ScrollY());
    state.PauseTiming();
    scene.Tick();  // delivers the redraw requests the steps queued
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("box_append_1000_lines/ours", BM_Append, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("box_append_1000_lines/reference", BM_Append, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("box_scroll_20_renders/ours", BM_Scroll, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("box_scroll_20_renders/reference", BM_Scroll, false)
      ->Unit(benchmark::kMillisecond);
  // 1,000 lines at 50 microseconds each.
  return gfxbench::Main(argc, argv, {{"box_append_1000_lines", 50.0}});
}
