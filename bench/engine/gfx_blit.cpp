// The blitter against SDL's own: alpha-blended and colour-keyed blits of a 256 x 256 sprite
// into a 1024 x 768 buffer (SDL_BlitSurface), and a nearest rotation (SDL's software renderer).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/graphics/blitter.h"
#include "engine/graphics/image.h"

namespace {

// The 256-pixel sprite sits centred, so an unrotated blit covers x 384 to 639 and y 256 to 511 and
// is never clipped.
constexpr int kW = 1024, kH = 768, kS = 256;

// A sprite with a soft round edge: opaque inside, alpha falling off, transparent corners.
engine::ImageData Sprite(bool keyed) {
  engine::ImageData img;
  img.width = img.height = kS;
  img.frameCount = 1;
  img.flags = keyed ? engine::kImageTransparent : engine::kImageAlpha;
  img.byteSize = kS * kS * 4;
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  for (int y = 0; y < kS; ++y) {
    for (int x = 0; x < kS; ++x) {
      uint8_t* p = &img.pixels[(y * kS + x) * 4];
      const int dx = x - kS / 2, dy = y - kS / 2;
      const int d2 = dx * dx + dy * dy;
      // The edge fades with the squared distance, not the distance: 6384 is 128 * 128 - 100 * 100,
      // so d2 = 13192 gives 255 - 127 = 128 and d2 = 16384 gives exactly 0.
      int a = d2 < 100 * 100 ? 255 : d2 > 128 * 128 ? 0 : 255 - (d2 - 10000) * 255 / 6384;
      // A keyed sprite has only alpha 0 or 255, since a colour key cannot express a soft edge.
      if (keyed) a = d2 < 120 * 120 ? 255 : 0;
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 0x80;
      p[3] = static_cast<uint8_t>(a);
    }
  }
  return img;
}

// A grey destination whose alpha bytes are then set to opaque. It is not restored between
// iterations, so each blit lands on the result of the one before.
struct Buffers {
  std::vector<uint8_t> dst = std::vector<uint8_t>(kW * kH * 4, 0x40);
  Buffers() {
    for (size_t i = 3; i < dst.size(); i += 4) dst[i] = 255;
  }
};

// The surface borrows the pixels of img, so img must outlive it and SDL_FreeSurface leaves them
// alone. ARGB8888 names a 32-bit word, which on a little-endian machine lies in memory as B, G, R,
// A.
SDL_Surface* SurfaceOf(engine::ImageData& img) {
  return SDL_CreateRGBSurfaceWithFormatFrom(img.pixels.get(), img.width, img.height, 32,
                                            img.width * 4, SDL_PIXELFORMAT_ARGB8888);
}

void Ours(benchmark::State& state, bool keyed, double angle) {
  engine::ImageData img = Sprite(keyed);
  Buffers b;
  engine::BlitSurface s{b.dst.data(), kW, kH};
  for (auto _ : state) {
    engine::BlitParams p;
    // The position is given as a centre here, while SDL takes the top left corner; (512, 384)
    // matches the (384, 256) used below.
    p.centerX = kW / 2;
    p.centerY = kH / 2;
    p.width = p.height = kS;
    p.angle = angle;
    engine::BlitImage(s, p, img, 0, 0, kS, kS, 1.0, engine::kNoColor);
    benchmark::DoNotOptimize(b.dst.data());
  }
}

void SdlBlit(benchmark::State& state, bool keyed) {
  engine::ImageData img = Sprite(keyed);
  Buffers b;
  SDL_Surface* src = SurfaceOf(img);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(b.dst.data(), kW, kH, 32, kW * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (keyed) {
    // Keyed pixels carry a key colour for SDL, alpha 0 for the blitter.
    for (uint32_t i = 0; i < img.byteSize; i += 4) {
      // The key colour has red 0xff, while the sprite's red byte is 0x80 everywhere, so no visible
      // pixel can be mistaken for the key.
      if (img.pixels[i + 3] == 0) std::memcpy(&img.pixels[i], "\xff\x00\xff\x00", 4);
    }
    // Surfaces with an alpha channel blend by default in SDL; switched off, the key alone decides
    // what is copied.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(src, SDL_TRUE, SDL_MapRGBA(src->format, 0xff, 0x00, 0xff, 0x00));
  } else {
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  }
  for (auto _ : state) {
    // Made anew for each blit because SDL writes the clipped rectangle back into it.
    SDL_Rect r{(kW - kS) / 2, (kH - kS) / 2, kS, kS};
    SDL_BlitSurface(src, nullptr, dst, &r);
    benchmark::DoNotOptimize(b.dst.data());
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

void SdlRotate(benchmark::State& state) {
  engine::ImageData img = Sprite(false);
  Buffers b;
  SDL_Surface* src = SurfaceOf(img);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(b.dst.data(), kW, kH, 32, kW * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  // SDL reads this hint when a texture is created, so it has to be set before the texture is.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(dst);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, src);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_Rect r{(kW - kS) / 2, (kH - kS) / 2, kS, kS};
    SDL_RenderCopyEx(renderer, texture, nullptr, &r, -30.0, nullptr, SDL_FLIP_NONE);
    // The renderer may queue its commands; the flush makes the drawing itself fall inside the
    // timed loop.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(b.dst.data());
  }
  // The texture goes before its renderer, and the renderer before the surface it draws into.
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// The report splits a name at its last slash, so nothing may follow "ours" or "reference"; an
// added Arg would append another part and break the pair.
BENCHMARK_CAPTURE(Ours, a, false, 0.0)->Name("alpha_blend_256/ours");
BENCHMARK_CAPTURE(SdlBlit, a, false)->Name("alpha_blend_256/reference");
BENCHMARK_CAPTURE(Ours, k, true, 0.0)->Name("keyed_blit_256/ours");
BENCHMARK_CAPTURE(SdlBlit, k, true)->Name("keyed_blit_256/reference");
BENCHMARK_CAPTURE(Ours, r, false, 30.0)->Name("rotate_nearest_30/ours");
BENCHMARK(SdlRotate)->Name("rotate_nearest_30/reference");

}  // namespace

int main(int argc, char** argv) {
  SDL_Init(0);
  const int rc = gfxbench::Main(argc, argv);
  SDL_Quit();
  return rc;
}
