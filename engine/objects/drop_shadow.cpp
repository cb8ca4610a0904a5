// The drop shadow: a blurred black silhouette of an entity's picture on a canvas of its own,
// two pixels right and below the entity and just beneath it, linked so that it follows it.
#include <cstring>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/text_entity.h"

namespace engine {

namespace {

// Every byte of every pixel replaced by the mean of the 3 x 3 block around it, the block
// clipped to the grid, through a summed-area table per byte.
void Blur3x3(std::vector<uint8_t>& grid, int w, int h) {
  std::vector<uint32_t> sum(static_cast<size_t>(w + 1) * (h + 1));
  auto S = [&](int x, int y) -> uint32_t& { return sum[static_cast<size_t>(y) * (w + 1) + x]; };
  for (int byte = 0; byte < 4; ++byte) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        S(x + 1, y + 1) =
            grid[(static_cast<size_t>(y) * w + x) * 4 + byte] + S(x, y + 1) + S(x + 1, y) - S(x, y);
      }
    }
    for (int y = 0; y < h; ++y) {
      const int y0 = y > 0 ? y - 1 : 0;
      const int y1 = y + 1 < h ? y + 1 : h - 1;
      for (int x = 0; x < w; ++x) {
        const int x0 = x > 0 ? x - 1 : 0;
        const int x1 = x + 1 < w ? x + 1 : w - 1;
        const uint32_t total = S(x1 + 1, y1 + 1) - S(x0, y1 + 1) - S(x1 + 1, y0) + S(x0, y0);
        const auto count = static_cast<uint32_t>((x1 - x0 + 1) * (y1 - y0 + 1));
        grid[(static_cast<size_t>(y) * w + x) * 4 + byte] = static_cast<uint8_t>(total / count);
      }
    }
  }
}

}  // namespace

TextEntity* EngineObject::MakeShadow(Entity* obj) {
  if (obj == nullptr) return nullptr;
  ImageHolder* holder = obj->GetImageHolder();
  if (holder == nullptr || holder->IsHidden()) return nullptr;
  const int w = holder->GetWidth();
  const int h = holder->GetHeight();
  if (w < 0 || h < 0) return nullptr;
  TextEntity* canvas = CreateText(w + 2, h + 2, kNoColor);
  if (canvas == nullptr) return nullptr;
  canvas->MoveTo(obj->GetLeft() + w / 2 + 2.0, obj->GetTop() + h / 2 + 2.0);
  canvas->SetZ(obj->GetZ() - 0.0000001);
  if (obj->IsVisible()) canvas->Show();
  obj->AddChild(canvas, kLinkFollowAll);

  const int gw = w + 2;
  const int gh = h + 2;
  std::vector<uint8_t> grid(static_cast<size_t>(gw) * gh * 4, 0);
  const bool hasImage = holder->GetImageData() != nullptr;
  for (int y = 0; y < h && hasImage; ++y) {
    for (int x = 0; x < w; ++x) {
      grid[(static_cast<size_t>(y + 1) * gw + x + 1) * 4 + 3] =
          static_cast<uint8_t>(holder->GetPixelAlpha(x, y));
    }
  }
  Blur3x3(grid, gw, gh);
  if (uint8_t* px = canvas->GetPixels()) {
    const int cw = canvas->GetCanvasWidth();
    const int ch = canvas->GetCanvasHeight();
    if (cw == gw && ch == gh) std::memcpy(px, grid.data(), grid.size());
  }
  canvas->GetImageHolder()->MarkChanged();
  canvas->Refresh();
  return canvas;
}

}  // namespace engine
