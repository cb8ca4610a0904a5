// Other players' chat through the side-bar container into the chat box: 1,000 kind-8 messages
// (command 80000059) from three members with names that need escaping, faces and colours, each
// line built, escaped and appended without links to a box that keeps 200 lines. The time per
// line is the figure (bar: under 60 microseconds, the same for the last lines as once the box is
// full). The reference appends the same lines, already built, with RichTextBox::AppendText to
// a plain box in the same run: what the container's reading, escaping and the chat markup add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/objects/rich_text_box.h"
#include "engine/resources/resource_module.h"
#include "framework/game_app.h"
#include "panels/chat_box.h"
#include "panels/system_bar.h"
#include "panels/system_bar_commands.h"
#include "platform/clock.h"

namespace {

using namespace engine;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
};

class Frame : public IGameFrame {
 public:
  EngineObject* GetRootObject() override { return root; }
  EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char*, const EngineEvent*, const EngineEvent*, int, int,
                      const char*) override {}
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  EngineObject* root = nullptr;
};

// The message bodies: sender at 0, kind 8 at 8, the text at 36.
std::vector<std::vector<uint8_t>> Messages(int n) {
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < n; ++i) {
    const std::string text = "<c=" + std::to_string(0x3030B0 + i) + ">出牌了#打牌 请看 " +
                             std::to_string(i) + " <e=b>好牌<>\r\n";
    std::vector<uint8_t> body(36 + text.size() + 1, 0);
    const int32_t sender = 7 + i % 3;
    std::memcpy(body.data(), &sender, 4);
    body[8] = 8;
    std::memcpy(body.data() + 36, text.data(), text.size());
    out.push_back(std::move(body));
  }
  return out;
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
    paint_->Resize(400, 700);
    objects_->SetViewCentre(200, 350);
    objects_->SetViewSize(400, 700);
    // The face picture the lines show.
    ImageData img;
    img.width = img.height = 20;
    img.frameCount = 1;
    img.flags = kImageAlpha;
    img.byteSize = 20 * 20 * 4;
    img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
    std::memset(img.pixels.get(), 0x80, img.byteSize);
    ImageRef ref;
    ref.image = &img;
    ref.width = ref.height = 20;
    paint_->AddImageCopy(ref, "qjf打牌");
    app_.SetGameFrame(&frame_);
    app_.CommandLine().userId = 42;
    const char* names[] = {"<张三>", "李四#r", "王五"};
    for (int i = 0; i < 3; ++i) {
      nbx::hall::UserRecord& r = app_.ChairRecord(i);
      r.SetUserId(7 + i);
      r.SetChair(i);
      r.SetName(names[i]);
      r.SetStatus(kUserStatusMember);
    }
  }
  ~Scene() {
    app_.SetGameFrame(nullptr);
    core_.UnloadAll();
  }
  CSystemBar* NewBar() {
    auto* bar = objects_->Add(std::make_unique<CSystemBar>());
    frame_.root = bar;
    Rect r{0, 0, 300, 700};
    bar->SetLayoutRect(&r);
    bar->GetChatBox()->GetScrollBox()->SetMaxLines(200);
    return bar;
  }
  RichTextBox* NewBox() {
    auto* box = objects_->Add(std::make_unique<RichTextBox>());
    box->Create(288, 300, RTB_BACK_COLOUR | RTB_AUTOSCROLL | RTB_LINKS, 0);
    box->MoveTo(150, 150);
    box->Show();
    box->SetMaxLines(200);
    return box;
  }
  void Tick() {
    clock_.Advance(11);
    core_.Tick();
  }

 private:
  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  GameCore core_;
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
  BenchApp app_;
  Frame frame_;
};

// The lines as the container builds them, for the reference.
std::vector<std::string> BuiltLines(const std::vector<std::vector<uint8_t>>& messages) {
  const char* names[] = {"#<张三#>", "李四##r", "王五"};
  std::vector<std::string> lines;
  for (size_t i = 0; i < messages.size(); ++i) {
    lines.push_back(std::string(" <m=vq蓝钻><c=0>") + names[i % 3] + "说: " +
                    reinterpret_cast<const char*>(messages[i].data() + 36));
  }
  return lines;
}

void BM_Lines(benchmark::State& state, bool ours) {
  const auto messages = Messages(1000);
  const auto lines = BuiltLines(messages);
  double firstNs = 0, lastNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    CSystemBar* bar = ours ? scene->NewBar() : nullptr;
    RichTextBox* box = ours ? nullptr : scene->NewBox();
    state.ResumeTiming();
    int64_t spent[5] = {};
    for (int i = 0; i < 1000; ++i) {
      const int64_t t0 = NowUs();
      if (ours) {
        EngineEvent ev{bar->GetId(), kCmdChatMessage,
                       reinterpret_cast<uintptr_t>(messages[i].data()), messages[i].size()};
        bar->HandleEvent(&ev);
      } else {
        box->AppendText(lines[i].c_str());
      }
      spent[i / 200] += NowUs() - t0;
      if (i % 10 == 9) {
        state.PauseTiming();
        scene->Tick();
        state.ResumeTiming();
      }
    }
    firstNs += spent[0] * 1000.0 / 200;
    lastNs += spent[4] * 1000.0 / 200;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["first200_ns_per_line"] = firstNs / state.iterations();
  state.counters["last200_ns_per_line"] = lastNs / state.iterations();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("chat_1000_lines/ours", BM_Lines, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("chat_1000_lines/reference", BM_Lines, false)
      ->Unit(benchmark::kMillisecond);
  // 1,000 lines at 60 microseconds each.
  return gfxbench::Main(argc, argv, {{"chat_1000_lines", 60.0}});
}
