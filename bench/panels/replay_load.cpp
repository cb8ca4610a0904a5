// A replay of 2,000 records of 40 to 200 bytes:
//   load:      the whole load (checks, decompression, structure walk, snapshot) beside zlib's
//              uncompress of the same body; bars within 1.3x and under 5 ms
//   seek_end:  SeekToTime to the last record from the first, with a null dispatcher; bar 2 ms
//   step_back: a step back from the last record (a replay from the start); bar 2 ms
#include <zlib.h>

#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/core/compress.h"
#include "framework/game_app.h"
#include "panels/replay_panel.h"

namespace {

constexpr int kRecords = 2000;

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) { SetChairNo(0); }
  int GetChairCount() const override { return 3; }
};

BenchApp& App() {
  static BenchApp app;
  return app;
}

class NullDispatcher : public IReplayDispatcher {
 public:
  void DispatchRecord(uint32_t, const uint8_t*, uint32_t) override {}
  void ResetView(bool) override {}
};

struct Replay {
  std::vector<uint8_t> file;
  std::vector<uint8_t> body;
};

// The recorder's image, saved the way SaveReplay saves it but kept in memory.
const Replay& MakeReplay() {
  static Replay r = [] {
    App();
    CReplayV1 panel;
    panel.StartRecord();
    panel.WriteGameBlock();
    uint32_t seed = 7;
    std::vector<uint8_t> data(200);
    for (int i = 0; i < kRecords; ++i) {
      for (uint8_t& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>((seed >> 24) & 0x3F);
      }
      panel.AddRecord(211000 + i % 50, data.data(), 40 + (seed >> 8) % 161);
    }
    engine::ByteBuffer& image = panel.GetData();
    const uint32_t header = replay::kLayoutV1.headerSize;
    const uint32_t bodySize = static_cast<uint32_t>(image.GetLength()) - header;
    replay::WriteU32(image.GetData() + replay::kLayoutV1.bodySizePos, bodySize);
    // Records a millisecond apart, so that seeking has times to compare.
    Replay out;
    out.body.assign(image.GetData() + header, image.GetData() + header + bodySize);
    uint32_t offset = panel.GetFirstRecordOffset() - header;
    for (int i = 0; i < kRecords; ++i) {
      replay::WriteU32(out.body.data() + offset, static_cast<uint32_t>(i));
      offset += 12 + replay::ReadU32(out.body.data() + offset + 8);
    }
    replay::WriteU32(image.GetData() + replay::kLayoutV1.lastTimePos, kRecords - 1);
    uint32_t packedSize = 0;
    auto packed = engine::ZlibCompress(&packedSize, out.body.data(), bodySize);
    out.file.assign(image.GetData(), image.GetData() + header);
    out.file.insert(out.file.end(), packed.get(), packed.get() + packedSize);
    return out;
  }();
  return r;
}

void Load(benchmark::State& state) {
  const Replay& r = MakeReplay();
  CReplayV1 panel;
  if (panel.LoadReplay(r.file.data(), static_cast<uint32_t>(r.file.size())) != 1) {
    state.SkipWithError("the replay does not load");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(panel.LoadReplay(r.file.data(), static_cast<uint32_t>(r.file.size())));
  }
}

void Uncompress(benchmark::State& state) {
  const Replay& r = MakeReplay();
  const uint32_t header = replay::kLayoutV1.headerSize;
  std::vector<uint8_t> out(r.body.size());
  for (auto _ : state) {
    uLongf len = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(
        uncompress(out.data(), &len, r.file.data() + header, static_cast<uLong>(r.file.size() - header)));
  }
}

void SeekEnd(benchmark::State& state) {
  const Replay& r = MakeReplay();
  CReplayV1 panel;
  NullDispatcher sink;
  panel.SetDispatcher(&sink);
  if (panel.LoadReplay(r.file.data(), static_cast<uint32_t>(r.file.size())) != 1) {
    state.SkipWithError("the replay does not load");
    return;
  }
  for (auto _ : state) {
    panel.SeekToIndex(1);
    panel.SeekToTime(kRecords);
  }
}

void StepBackFromTheEnd(benchmark::State& state) {
  const Replay& r = MakeReplay();
  CReplayV1 panel;
  NullDispatcher sink;
  panel.SetDispatcher(&sink);
  if (panel.LoadReplay(r.file.data(), static_cast<uint32_t>(r.file.size())) != 1) {
    state.SkipWithError("the replay does not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    panel.SeekToIndex(kRecords);
    state.ResumeTiming();
    panel.StepBack();
  }
}

BENCHMARK(Load)->Name("load/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Uncompress)->Name("load/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(SeekEnd)->Name("seek_end")->Unit(benchmark::kMillisecond);
BENCHMARK(StepBackFromTheEnd)->Name("step_back")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return gfxbench::Main(argc, argv, {{"load", 5.0}}); }
