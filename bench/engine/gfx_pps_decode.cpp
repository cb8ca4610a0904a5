// Decoding a 1024 x 768 .pps picture in run-length mode (bar 2 ms) and in zlib mode (bar 10 ms),
// each beside GraphicsMagick decoding the same picture as PNG.
#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/graphics/image.h"
#include "engine/graphics/pps_image.h"

namespace {

constexpr int kW = 1024, kH = 768;

// A skin-like picture: a vertical gradient background, flat panels, a soft-edged round badge
// and a band of fine texture, with alpha.
engine::ImageData Picture() {
  engine::ImageData img;
  img.width = kW;
  img.height = kH;
  img.frameCount = 1;
  img.flags = engine::kImageAlpha;
  img.byteSize = kW * kH * 4;
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  // A fixed start value gives the same texture on every call, so both decoders work on the same
  // picture.
  uint32_t noise = 1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &img.pixels[(y * kW + x) * 4];
      // Each background row is one colour from side to side, which gives long runs. The largest
      // values, 167 and 185 at y = 767, still fit a byte.
      p[0] = static_cast<uint8_t>(40 + y / 6);
      p[1] = static_cast<uint8_t>(90 + y / 8);
      p[2] = 30;
      p[3] = 255;
      if (x > 100 && x < 400 && y > 80 && y < 600) p[0] = 200, p[1] = 180, p[2] = 150;
      const int dx = x - 700, dy = y - 300;
      const int d2 = dx * dx + dy * dy;
      if (d2 < 150 * 150) {
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 220;
        // Over the outer ten pixels alpha falls from 254 to 0: 2900 is 150 * 150 - 140 * 140, so
        // d2 = 21050 gives 1450 * 255 / 2900 = 127.
        if (d2 > 140 * 140) p[3] = static_cast<uint8_t>((150 * 150 - d2) * 255 / 2900);
      }
      if (y > 650 && y < 720) {
        // The generator steps once per pixel of the band, and the colours come from its upper
        // bytes because the low bits of such a generator repeat quickly.
        noise = noise * 1103515245u + 12345u;
        p[0] = static_cast<uint8_t>(noise >> 24), p[1] = static_cast<uint8_t>(noise >> 16);
      }
    }
  }
  return img;
}

// The file is encoded once, before the timed loop; each iteration parses it into a fresh image,
// whose release is timed too.
void DecodePps(benchmark::State& state, int mode) {
  const std::vector<uint8_t> file = engine::WritePps(Picture(), mode);
  for (auto _ : state) {
    engine::ImageData out;
    benchmark::DoNotOptimize(engine::PpsImage::Parse(file.data(), file.size(), &out));
  }
  state.counters["file_kb"] = static_cast<double>(file.size()) / 1024;
}

void DecodePng(benchmark::State& state) {
  engine::ImageData img = Picture();
  Magick::Image picture(kW, kH, "BGRA", Magick::CharPixel, img.pixels.get());
  // The format has to be set before writing, as a blob has no file name to tell it from.
  picture.magick("PNG");
  Magick::Blob png;
  picture.write(&png);
  for (auto _ : state) {
    Magick::Image decoded;
    decoded.read(png);
    std::vector<uint8_t> pixels(kW * kH * 4);
    // Copying the pixels out as BGRA bytes is part of the timed work, so the reference also ends
    // with a plain 32-bit buffer.
    decoded.write(0, 0, kW, kH, "BGRA", Magick::CharPixel, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["file_kb"] = static_cast<double>(png.length()) / 1024;
}

BENCHMARK_CAPTURE(DecodePps, rle, engine::kPpsRle)
    ->Name("run_length/ours")
    ->Unit(benchmark::kMillisecond);
// The PNG decoder is registered twice with the same work, because each case needs a reference
// under its own name.
BENCHMARK(DecodePng)->Name("run_length/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodePps, zlib, engine::kPpsZlib)
    ->Name("zlib/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePng)->Name("zlib/reference")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Magick::InitializeMagick(argv[0]);
  // The keys must equal the case names before the slash. The bars are in milliseconds and only
  // printed; missing one does not change the exit code.
  return gfxbench::Main(argc, argv, {{"run_length", 2.0}, {"zlib", 10.0}});
}
