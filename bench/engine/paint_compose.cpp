// Composing a 1024 x 768 frame in the back-buffer paint module: a background, 60 alpha sprites
// and 30 text-sized canvases, once with the whole frame dirty and once with a tenth of it dirty
// in ten rectangles. The reference composes the same frame with SDL's blitter: the dirty
// rectangles restored from the background, then every picture blended, clipped to each
// rectangle.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/engine/gfx_bench_report.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"

namespace {

using namespace engine;

constexpr int kW = 1024;
constexpr int kH = 768;

// Filled from the seed alone, so the same arguments always give the same pixels. Both sides must
// fit 16 bits.
ImageData Picture(int w, int h, uint32_t seed, bool alpha) {
  ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = 1;
  img.flags = alpha ? kImageAlpha : 0;
  img.byteSize = static_cast<uint32_t>(w * h * 4);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  std::mt19937 rng(seed);
  for (uint32_t i = 0; i < img.byteSize; i += 4) {
    img.pixels[i] = static_cast<uint8_t>(rng());
    img.pixels[i + 1] = static_cast<uint8_t>(rng());
    img.pixels[i + 2] = static_cast<uint8_t>(rng());
    // About half the pixels of an alpha picture are opaque and the rest take a random alpha, so a
    // blitter meets both cases in irregular order.
    img.pixels[i + 3] = alpha ? static_cast<uint8_t>(rng() % 2 ? 255 : rng()) : 255;
  }
  return img;
}

// The holder refers to the image beside it, and draw records point to the holder, so an item must
// not move; that is why the frame keeps items behind unique_ptr.
struct Item {
  ImageData image;
  ImageHolder holder;
  DrawState state;
};

struct Frame {
  Frame() {
    auto resources = std::make_unique<ResourceModule>();
    core.LoadModule(std::move(resources), true, true);
    auto module = std::make_unique<GdiPaintModule>();
    // The core takes over the module on the next line; this plain pointer is kept to call it
    // directly.
    paint = module.get();
    core.LoadModule(std::move(module), true, true);
    paint->Resize(kW, kH);
    background = Picture(kW, kH, 1, false);
    ImageRef ref;
    ref.image = &background;
    ref.width = kW;
    ref.height = kH;
    // The background is handed to the module here, once, so the draw lists carry only the 90
    // items.
    paint->DrawImageRect(ref, 0, 0, kW, kH, 0);
    std::mt19937 rng(2);
    for (int i = 0; i < 90; ++i) {
      auto item = std::make_unique<Item>();
      const bool sprite = i < 60;
      const int w = sprite ? 64 : 120;
      const int h = sprite ? 64 : 20;
      item->image = Picture(w, h, 10 + i, true);
      ImageRef r;
      r.serial = kSerialPrivate;
      r.image = &item->image;
      r.width = w;
      r.height = h;
      item->holder.SetRef(r);
      // These are centres: x runs from 40 to 983 and y from 30 to 737. A 120-wide canvas at x = 40
      // starts at -20, so some items hang over the frame's edge and need clipping.
      item->state.x = 40 + rng() % (kW - 80);
      item->state.y = 30 + rng() % (kH - 60);
      item->state.width = w;
      item->state.height = h;
      item->state.visible = 1;
      items.push_back(std::move(item));
    }
    full = {{0, 0, kW, kH}};
    // Ten rectangles of 112 x 70: about a tenth of the frame.
    for (int i = 0; i < 10; ++i) {
      // Two rows of five that do not overlap: the last ends at (932, 470). Together they cover
      // 78,400 of 786,432 pixels.
      const int x = 20 + (i % 5) * 200;
      const int y = 40 + (i / 5) * 360;
      tenth.push_back({x, y, x + 112, y + 70});
    }
  }
  // A draw list as the object module would send it: the records meeting the rectangles.
  std::unique_ptr<DrawList> List(const std::vector<Rect>& rects) {
    auto list = std::make_unique<DrawList>();
    list->centreX = kW / 2;
    list->centreY = kH / 2;
    list->pool = &pool;
    list->rects = rects;
    // Appending through a pointer to the last link keeps the items' order, so overlapping pictures
    // stack as they do in the reference.
    DrawRecord** tail = &list->first;
    for (auto& item : items) {
      bool meets = false;
      // A record is added once however many rectangles it meets.
      for (const Rect& r : rects) meets |= Meets(BoundingRect(item->state), r);
      if (!meets) continue;
      void* block = pool.Alloc(sizeof(DrawRecord));
      if (!block) break;
      // The pool hands out raw memory, so the record is constructed in place.
      auto* d = new (block) DrawRecord;
      d->state = item->state;
      d->image = &item->holder;
      *tail = d;
      tail = &d->next;
    }
    return list;
  }

  GameCore core;
  GdiPaintModule* paint = nullptr;
  BlockPool pool{sizeof(DrawRecord), 64};
  ImageData background;
  std::vector<std::unique_ptr<Item>> items;
  std::vector<Rect> full;
  std::vector<Rect> tenth;
};

// Built on the first call and shared by all four benchmarks, so both sides draw the same items and
// the setup stays outside the timed loops.
Frame& TheFrame() {
  static Frame frame;
  return frame;
}

void Ours(benchmark::State& state, bool whole) {
  Frame& f = TheFrame();
  const std::vector<Rect>& rects = whole ? f.full : f.tenth;
  for (auto _ : state) {
    // The paint module takes ownership of the list, so every iteration needs a new one; choosing
    // and allocating the records therefore counts in our time.
    f.paint->RenderDrawList(f.List(rects));
    benchmark::DoNotOptimize(f.paint->Output());
  }
}

void Reference(benchmark::State& state, bool whole) {
  Frame& f = TheFrame();
  const std::vector<Rect>& rects = whole ? f.full : f.tenth;
  std::vector<uint8_t> composition(static_cast<size_t>(kW) * kH * 4);
  SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormatFrom(f.background.pixels.get(), kW, kH, 32,
                                                       kW * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(composition.data(), kW, kH, 32, kW * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
  // A plain copy, so restoring a rectangle wipes out what the previous iteration blended there.
  SDL_SetSurfaceBlendMode(bg, SDL_BLENDMODE_NONE);
  std::vector<SDL_Surface*> sprites;
  for (auto& item : f.items) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        item->image.pixels.get(), item->image.width, item->image.height, 32, item->image.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    sprites.push_back(s);
  }
  for (auto _ : state) {
    for (const Rect& r : rects) {
      SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
      // A copy, because SDL overwrites the destination rectangle with the clipped one.
      SDL_Rect dr = sr;
      SDL_BlitSurface(bg, &sr, dst, &dr);
    }
    // Pictures in the outer loop keep their stacking order inside each rectangle. With ten
    // rectangles this makes 900 calls, and SDL drops those that fall outside the clip.
    for (size_t i = 0; i < sprites.size(); ++i) {
      const DrawState& s = f.items[i]->state;
      for (const Rect& r : rects) {
        SDL_Rect clip{r.left, r.top, r.Width(), r.Height()};
        SDL_SetClipRect(dst, &clip);
        // Turns the centre into a top left corner: x = 500 with a width of 64 gives 468. It is
        // worked out again for each rectangle, since SDL would leave the clipped position in it.
        SDL_Rect at{static_cast<int>(s.x) - sprites[i]->w / 2,
                    static_cast<int>(s.y) - sprites[i]->h / 2, sprites[i]->w, sprites[i]->h};
        SDL_BlitSurface(sprites[i], nullptr, dst, &at);
      }
    }
    // Without this the next iteration would restore the background only inside the last rectangle.
    SDL_SetClipRect(dst, nullptr);
    benchmark::DoNotOptimize(composition.data());
  }
  // Frees the surfaces only; the pixels belong to the shared frame and to the composition buffer.
  for (SDL_Surface* s : sprites) SDL_FreeSurface(s);
  SDL_FreeSurface(dst);
  SDL_FreeSurface(bg);
}

// The macro only turns its second argument into text, and Name then replaces the whole name with
// the form without spaces that the report pairs up.
BENCHMARK_CAPTURE(Ours, compose_full / ours, true)
    ->Name("compose_full/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, compose_full / reference, true)
    ->Name("compose_full/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, compose_tenth / ours, false)
    ->Name("compose_tenth/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, compose_tenth / reference, false)
    ->Name("compose_tenth/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return gfxbench::Main(argc, argv, {{"compose_full", 4.0}, {"compose_tenth", 1.0}});
}
