// Cutting a stream of 100-byte frames (40-byte fragments, CRC on) that arrives in 64 KiB reads,
// through the frame reader and the push reassembly, beside zlib crc32 over the same bytes.
// Bar: 200 MB/s, and the same rate at 1 MB and 10 MB (linear in the input size).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "net/nbx_frame.h"

namespace {

std::vector<uint8_t> MakeStream(size_t bytes) {
  std::vector<uint8_t> stream;
  stream.reserve(bytes + 100);
  NbxFrameWriter writer;
  uint8_t fragment[40];
  for (int i = 0; i < 40; ++i) fragment[i] = static_cast<uint8_t>(i);
  uint8_t chunk[44];
  NbxStore32(chunk, 40);
  std::copy(fragment, fragment + 40, chunk + 4);
  while (stream.size() + 100 <= bytes) {
    writer.WriteFrames(chunk, sizeof(chunk), writer.NextMessageId(), false, true,
                       [&](const uint8_t* f, size_t n) {
                         stream.insert(stream.end(), f, f + n);
                         return true;
                       });
  }
  return stream;
}

struct Count : NbxReassembler::Sink {
  void DeliverPush(const uint8_t*, size_t n) override { bytes += n; }
  void DeliverReply(const uint8_t*, size_t) override {}
  size_t bytes = 0;
};

void BM_NbxFrameCutting(benchmark::State& state) {
  std::vector<uint8_t> stream = MakeStream(static_cast<size_t>(state.range(0)));
  constexpr size_t kRead = 64 * 1024;
  for (auto _ : state) {
    Count count;
    NbxReassembler assembler(count);
    NbxFrameReader reader(assembler);
    for (size_t at = 0; at < stream.size(); at += kRead) {
      size_t n = std::min(kRead, stream.size() - at);
      if (!reader.Feed(stream.data() + at, n)) state.SkipWithError("bad frame");
    }
    benchmark::DoNotOptimize(count.bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
  state.SetLabel("bar 200 MB/s");
}

void BM_Crc32SameBytes(benchmark::State& state) {
  std::vector<uint8_t> stream = MakeStream(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0, stream.data(), static_cast<uInt>(stream.size())));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}

}  // namespace

BENCHMARK(BM_NbxFrameCutting)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32SameBytes)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
