// The screenshot writer on a 1024 x 768 window picture at quality 75: the 32-bit bitmap
// converted to RGB and written as a JPEG file (ours), beside libjpeg alone compressing the same
// RGB pixels into a file with its defaults (reference). Bar: within 1.1 times the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/engine/gfx_bench_report.h"
#include "panels/jpeg_file.h"
#include "platform/fs.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// A window-like picture: bands of colour with some texture, bottom row first.
ScreenBits Picture() {
  ScreenBits b;
  b.width = kW;
  b.height = kH;
  b.bitsPerPixel = 32;
  b.bytesPerRow = kW * 4;
  b.pixels.resize(static_cast<size_t>(kW) * kH * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &b.pixels[(static_cast<size_t>(y) * kW + x) * 4];
      p[0] = static_cast<uint8_t>(x / 4 + ((x * y) & 7));
      p[1] = static_cast<uint8_t>(y / 3);
      p[2] = static_cast<uint8_t>((x + y) / 8);
      p[3] = 0xFF;
    }
  }
  return b;
}

std::string Scratch(const char* name) {
  return plat::GetTempDirectory() + name;
}

void BM_Screenshot(benchmark::State& state, bool ours) {
  const ScreenBits bits = Picture();
  const std::vector<uint8_t> rgb = Rgb32ToRgb(bits);
  const std::string path = Scratch(ours ? "qdzv-bench-ours.jpg" : "qdzv-bench-ref.jpg");
  const std::string linuxPath = plat::ToLinuxPath(path);
  for (auto _ : state) {
    if (ours) {
      benchmark::DoNotOptimize(WriteScreenBitsToJpeg(path.c_str(), bits, 75));
    } else {
      FILE* f = std::fopen(linuxPath.c_str(), "wb");
      jpeg_compress_struct cinfo;
      jpeg_error_mgr err;
      cinfo.err = jpeg_std_error(&err);
      jpeg_create_compress(&cinfo);
      jpeg_stdio_dest(&cinfo, f);
      cinfo.image_width = kW;
      cinfo.image_height = kH;
      cinfo.input_components = 3;
      cinfo.in_color_space = JCS_RGB;
      jpeg_set_defaults(&cinfo);
      jpeg_set_quality(&cinfo, 75, TRUE);
      jpeg_start_compress(&cinfo, TRUE);
      std::vector<JSAMPROW> rows(kH);
      for (int r = 0; r < kH; ++r)
        rows[r] = const_cast<JSAMPLE*>(rgb.data() + static_cast<size_t>(kH - 1 - r) * kW * 3);
      jpeg_write_scanlines(&cinfo, rows.data(), kH);
      jpeg_finish_compress(&cinfo);
      jpeg_destroy_compress(&cinfo);
      std::fclose(f);
    }
  }
  plat::RemoveFile(path);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("screenshot_1024x768/ours", BM_Screenshot, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("screenshot_1024x768/reference", BM_Screenshot, false)
      ->Unit(benchmark::kMillisecond);
  return gfxbench::Main(argc, argv, {});
}
