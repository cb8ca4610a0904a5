// Filling an NbxBuffer with 64-byte appends, beside a std::vector filled the same way.
// Bar: within 2x of the vector, and the same rate at 1 MB and 16 MB (linear in the final size;
// a fixed growth step would make the 16 MB run about 16 times slower per byte).
#include <benchmark/benchmark.h>

#include <vector>

#include "net/nbx_buffer.h"

namespace {

constexpr size_t kPiece = 64;

void BM_NbxBufferPiecewiseAppend(benchmark::State& state) {
  const size_t total = static_cast<size_t>(state.range(0));
  const uint8_t piece[kPiece] = {1, 2, 3};
  for (auto _ : state) {
    NbxBuffer buffer;
    for (size_t done = 0; done < total; done += kPiece) buffer.Append(piece, kPiece);
    benchmark::DoNotOptimize(buffer.GetData());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
  state.SetLabel("bar: within 2x of the vector, same rate at both sizes");
}

void BM_VectorPiecewiseAppend(benchmark::State& state) {
  const size_t total = static_cast<size_t>(state.range(0));
  const uint8_t piece[kPiece] = {1, 2, 3};
  for (auto _ : state) {
    std::vector<uint8_t> vector;
    for (size_t done = 0; done < total; done += kPiece)
      vector.insert(vector.end(), piece, piece + kPiece);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
}

}  // namespace

BENCHMARK(BM_NbxBufferPiecewiseAppend)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPiecewiseAppend)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
