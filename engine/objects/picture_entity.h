// PictureEntity: an entity that shows one picture of the image cache (or any image reference)
// through its own image holder; its frame can be stepped for animations.
#pragma once

#include <cstdint>

#include "engine/graphics/image.h"
#include "engine/objects/entity.h"

namespace engine {

class PictureEntity : public Entity {
 public:
  int GetKind() const override { return 2; }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }

  // The holder takes the reference; with resize the entity takes the picture's size.
  virtual void SetImage(const ImageRef* ref, bool resize);
  virtual void SetMatteColor(uint32_t color) { holder_.SetMatteColor(color); }

  ImageRef* GetImageRef(ImageRef* out) const { return holder_.GetRef(out); }
  int GetFrameCount() const { return holder_.GetFrameCount(); }
  int GetFrame() const { return holder_.GetFrame(); }
  uint32_t GetTotalDelay() const { return holder_.GetTotalDelay(); }
  // Frame numbers are taken as 16 bits, as the frame fields hold them.
  uint32_t GetFrameDelay(int i) const { return holder_.GetFrameDelay(static_cast<uint16_t>(i)); }
  uint32_t SetFrame(int i) { return holder_.SetFrame(static_cast<uint16_t>(i)); }
  uint32_t SetFrameAtTime(uint32_t elapsed, int startFrame) {
    return holder_.SetFrameAtTime(elapsed, startFrame);
  }
  uint32_t NextFrame() { return holder_.NextFrame(); }
  // Sum of the delays of frames from .. to - 1, wrapping once past the last frame.
  uint32_t GetDelayBetween(int from, int to) const;

 private:
  ImageHolder holder_;
};

}  // namespace engine
