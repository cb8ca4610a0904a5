// Appending chat lines with colours, faces and links to a rich text box that keeps 200 lines,
// then scrolling through it. Each iteration appends 1,000 lines; the time per line is the
// figure (bar: under 50 microseconds, the same for the last lines as for the first). The
// reference only keeps the same texts in a 200-line ring of strings: the cost of holding the
// bytes without items, layout or trimming.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/text/rich_text_model.h"
#include "tests/engine/rich_text_stub_host.h"

namespace {

using engine::RichTextModel;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::vector<std::string> ChatLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    lines.push_back("<c=" + std::to_string(0x2020A0 + i) + ">玩家" + std::to_string(i) +
                    "<>: <face=黑体>今天手气不错<z=face0" + std::to_string(i % 9) +
                    "> 看这里 <url_text=http://example.test/" + std::to_string(i) + ",链接>#r!\n");
  }
  return lines;
}

void AppendAll(RichTextModel& box, const std::vector<std::string>& lines) {
  for (const auto& line : lines) box.AppendText(line.c_str());
}

void BM_Append(benchmark::State& state, bool ours) {
  const std::vector<std::string> lines = ChatLines(1000);
  double firstNs = 0, lastNs = 0;
  for (auto _ : state) {
    if (ours) {
      engine::StubRichTextHost host;
      RichTextModel box(&host);
      box.SetStyle(engine::RTB_AUTOSCROLL | engine::RTB_LINKS);
      box.SetArea(400, 300);
      box.SetMaxLines(200);
      // The first and last 200 lines are timed apart to show the cost stays flat.
      const int64_t t0 = NowUs();
      for (int i = 0; i < 200; ++i) box.AppendText(lines[i].c_str());
      const int64_t t1 = NowUs();
      for (int i = 200; i < 800; ++i) box.AppendText(lines[i].c_str());
      const int64_t t2 = NowUs();
      for (int i = 800; i < 1000; ++i) box.AppendText(lines[i].c_str());
      const int64_t t3 = NowUs();
      firstNs += (t1 - t0) * 1000.0 / 200;
      lastNs += (t3 - t2) * 1000.0 / 200;
      benchmark::DoNotOptimize(box.GetItemCount());
    } else {
      std::deque<std::string> ring;
      for (const auto& line : lines) {
        ring.push_back(line);
        if (ring.size() > 200) ring.pop_front();
      }
      benchmark::DoNotOptimize(ring.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  if (ours) {
    state.counters["first200_ns_per_line"] = firstNs / state.iterations();
    state.counters["last200_ns_per_line"] = lastNs / state.iterations();
  }
}

void BM_Scroll(benchmark::State& state, bool ours) {
  engine::StubRichTextHost host;
  RichTextModel box(&host);
  box.SetStyle(engine::RTB_AUTOSCROLL | engine::RTB_LINKS);
  box.SetArea(400, 300);
  box.SetMaxLines(200);
  AppendAll(box, ChatLines(1000));
  for (auto _ : state) {
    int drawn = 0;
    if (ours) {
      // From the end to the top and back, walking the visible items at every step.
      for (int i = 0; i < 60; ++i) {
        i < 30 ? box.ScrollUp() : box.ScrollDown();
        box.ForEachVisible([&](const engine::RichTextItem&, int32_t, int32_t) { ++drawn; });
      }
    } else {
      // Walking every item of the box at every step.
      for (int i = 0; i < 60; ++i) {
        for (const engine::RichTextItem* it = box.FirstItem(); it; it = it->next) ++drawn;
      }
    }
    benchmark::DoNotOptimize(drawn);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("append_1000_lines/ours", BM_Append, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("append_1000_lines/reference", BM_Append, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("scroll_60_steps/ours", BM_Scroll, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("scroll_60_steps/reference", BM_Scroll, false)
      ->Unit(benchmark::kMicrosecond);
  // 1,000 lines at 50 microseconds each.
  return gfxbench::Main(argc, argv, {{"append_1000_lines", 50.0}});
}
