/*
 * Gives a picture entity its image, optionally its size, and a redraw in one call, and sums frame
 * delays over a range.
 */
#include "engine/objects/picture_entity.h"

namespace engine {

void PictureEntity::SetImage(const ImageRef* ref, bool resize) {
  if (ref == nullptr) return;
  holder_.SetRef(*ref);
  if (resize) Resize(ref->width, ref->height);
  Refresh();
}

uint32_t PictureEntity::GetDelayBetween(int from, int to) const {
  if (from > to) to += GetFrameCount();
  uint32_t sum = 0;
  for (int i = from; i < to; ++i) sum += GetFrameDelay(i);
  return sum;
}

}  // namespace engine
