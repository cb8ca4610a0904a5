/*
 * Frees and deep-copies picture records, and answers pixel, frame and delay questions for the
 * picture a holder refers to. Pixel queries go through LiveImage, which consults the installed
 * check under a mutex, and then PixelAt, which turns a position and a frame into an address inside
 * the pixel block. Frame, delay and hot-spot queries read the record directly through the stored
 * pointer, so they need its owner to keep it alive.
 */
#include "engine/graphics/image.h"

#include <cstring>
#include <mutex>

namespace engine {

void FreeImageData(ImageData* image) {
  if (image == nullptr) return;
  *image = ImageData{};
  // A freed record is all zero, the defaults of a fresh record included.
  image->colorKey = 0;
  image->frameColumns = 0;
}

void CopyImageData(const ImageData* src, ImageData* dst, bool withPixels) {
  // The same record as source and destination must stop here, because freeing dst below would wipe
  // the source before it is read.
  if (src == nullptr || dst == nullptr || src == dst) return;
  FreeImageData(dst);
  dst->serial = src->serial;
  dst->width = src->width;
  dst->height = src->height;
  dst->colorKey = src->colorKey;
  dst->frameCount = src->frameCount;
  dst->flags = src->flags;
  dst->paletteCount = src->paletteCount;
  dst->hotX = src->hotX;
  dst->hotY = src->hotY;
  // The flags are copied regardless, so a set flag with no array behind it stays possible in the
  // copy; GetFrameDelay and GetTotalDelay therefore test the pointer.
  if ((src->flags & kImageDelays) && src->delays) {
    dst->delays = std::make_unique<uint32_t[]>(src->frameCount);
    std::memcpy(dst->delays.get(), src->delays.get(), src->frameCount * sizeof(uint32_t));
  }
  if ((src->flags & kImagePalette) && src->palette) {
    dst->palette = std::make_unique<uint8_t[]>(src->paletteCount * 3u);
    std::memcpy(dst->palette.get(), src->palette.get(), src->paletteCount * 3u);
  }
  if (withPixels && src->pixels && src->byteSize > 0) {
    // The block is left uninitialised because the memcpy below fills all byteSize bytes.
    dst->pixels = std::make_unique_for_overwrite<uint8_t[]>(src->byteSize);
    std::memcpy(dst->pixels.get(), src->pixels.get(), src->byteSize);
    dst->byteSize = src->byteSize;
  }
  dst->frameColumns = 1;
  dst->timestamp = 0;
  dst->reserved = 0;
}

ImageHolder::ImageHolder() {
  // A fresh holder refers to nothing: the whole reference is zero.
  ref_.matteColor = 0;
}

namespace {
// Guards owner and check as a pair, so a check is never called with another installer's owner.
std::mutex g_liveMutex;
const void* g_liveOwner = nullptr;
ImageLiveCheck g_liveCheck = nullptr;
}  // namespace

void InstallImageLiveCheck(const void* owner, ImageLiveCheck check) {
  std::lock_guard lock(g_liveMutex);
  g_liveOwner = owner;
  g_liveCheck = check;
}

void RemoveImageLiveCheck(const void* owner) {
  std::lock_guard lock(g_liveMutex);
  // After A installs, B installs and A removes, B's check stays in force.
  if (g_liveOwner != owner) return;
  g_liveOwner = nullptr;
  g_liveCheck = nullptr;
}

const ImageData* ImageHolder::LiveImage() const {
  if (ref_.image == nullptr) return nullptr;
  // The check runs with the lock held, so it must not install or remove a check or query a
  // holder's pixels: std::mutex is not recursive.
  std::lock_guard lock(g_liveMutex);
  if (g_liveCheck && !g_liveCheck(g_liveOwner, ref_)) return nullptr;
  return ref_.image;
}

const uint8_t* ImageHolder::PixelAt(int x, int y, int f, int* bytesPerPixel) const {
  const ImageData* img = LiveImage();
  if (img == nullptr || !img->pixels || x < 0 || y < 0 || f < 0) return nullptr;
  const uint64_t w = img->width;
  const uint64_t h = img->height;
  uint64_t index;
  int bpp;
  if (img->frameColumns > 1) {
    const uint64_t c = static_cast<uint64_t>(img->frameColumns);
    // Whole grid rows come first, then the cell within the row. With w 10, h 8, c 4, frame 6 and
    // pixel (3, 2): row 1 * 8 + 2 = 10, then (10 * 4 + 2) * 10 + 3 = 423.
    index = ((f / c * h + y) * c + f % c) * w + x;
    bpp = 4;
  } else {
    index = (h * f + y) * w + x;
    bpp = img->BytesPerPixel();
  }
  const uint64_t offset = index * bpp;
  // The whole pixel must fit in the block, not just its first byte.
  if (offset + bpp > img->byteSize) return nullptr;
  *bytesPerPixel = bpp;
  return img->pixels.get() + offset;
}

bool ImageHolder::GetPixel(int x, int y) const {
  const ImageData* img = LiveImage();
  if (img == nullptr) return false;
  // x and y count from the corner of the shown part, so they are bounded by the reference's size
  // before srcX and srcY are added.
  if (x < 0 || y < 0 || x >= ref_.width || y >= ref_.height) return false;
  int bpp = 0;
  const uint8_t* p = PixelAt(x + ref_.srcX, y + ref_.srcY, ref_.frame, &bpp);
  if (p == nullptr) return false;
  if (bpp == 4) return p[3] != 0;
  // Here the key is compared with a palette index; kNoColorIndex, 256, equals no byte, so no index
  // is then transparent.
  if (bpp == 2) return p[0] != img->colorKey && p[1] != 0;
  return p[0] != img->colorKey;
}

bool ImageHolder::IsCurrent() const {
  const ImageData* img = LiveImage();
  return img != nullptr && ref_.serial == img->serial;
}

void ImageHolder::MarkChanged() {
  if (ref_.image) ref_.image->flags |= kImageFrameChanged;
}

void ImageHolder::ClearChanged() {
  if (ref_.image) ref_.image->flags &= ~kImageFrameChanged;
}

uint32_t ImageHolder::GetColorKey() const {
  return ref_.image ? ref_.image->colorKey : kNoColor;
}

ImageRef* ImageHolder::GetRef(ImageRef* out) const {
  *out = ref_;
  return out;
}

uint32_t ImageHolder::GetFrameDelay(int i) const {
  const ImageData* img = ref_.image;
  if (img == nullptr || !img->delays || img->frameCount == 0) return 0;
  int f = i % img->frameCount;
  // The remainder keeps the sign of i: with 4 frames, -1 gives -1 and becomes 3.
  if (f < 0) f += img->frameCount;
  return img->delays[f];
}

uint32_t ImageHolder::GetTotalDelay() const {
  const ImageData* img = ref_.image;
  if (img == nullptr || !img->delays) return 0;
  uint32_t total = 0;
  for (int i = 0; i < img->frameCount; ++i) total += img->delays[i];
  return total;
}

int ImageHolder::GetHotX() const {
  return ref_.image ? ref_.image->hotX : 0;
}
int ImageHolder::GetHotY() const {
  return ref_.image ? ref_.image->hotY : 0;
}

// Unlike GetPixel, takes (x, y) from the frame's own corner, without adding srcX and srcY.
uint32_t ImageHolder::GetPixelColor(int x, int y) const {
  const ImageData* img = LiveImage();
  if (img == nullptr) return 0;
  int bpp = 0;
  const uint8_t* p = PixelAt(x, y, ref_.frame, &bpp);
  if (p == nullptr) return 0;
  // Stored bytes 10 20 30 (hex) give 0x102030; a palette entry holds red first, so the code below
  // reads it in reverse to reach the same form.
  if (bpp == 4) return p[0] << 16 | p[1] << 8 | p[2];
  // Palette pictures: the colour of the index, when the palette has that entry.
  if (!img->palette || p[0] >= img->paletteCount) return 0;
  const uint8_t* e = img->palette.get() + p[0] * 3;
  return e[2] << 16 | e[1] << 8 | e[0];
}

uint32_t ImageHolder::GetPixelAlpha(int x, int y) const {
  const ImageData* img = LiveImage();
  if (img == nullptr) return 0;
  int bpp = 0;
  const uint8_t* p = PixelAt(x, y, ref_.frame, &bpp);
  if (p == nullptr) return 0;
  if (bpp == 4) return p[3];
  if (bpp == 2) return p[1];
  return p[0] != img->colorKey ? 255 : 0;
}

int ImageHolder::GetFrameCount() const {
  return ref_.image ? ref_.image->frameCount : 0;
}

ResKey* ImageHolder::GetKey(ResKey* out) const {
  *out = ref_.key;
  return out;
}

void ImageHolder::SetSize(int w, int h) {
  ref_.width = w;
  ref_.height = h;
}

uint32_t ImageHolder::SetFrame(int n) {
  ImageData* img = ref_.image;
  if (img == nullptr || img->frameCount <= 1) return 0;
  int f = n % img->frameCount;
  if (f < 0) f += img->frameCount;
  if (f != ref_.frame) {
    ref_.frame = f;
    // The mark sits on the picture record, not in the holder, so other holders of the same picture
    // see it too.
    img->flags |= kImageFrameChanged;
  }
  return GetFrameDelay(f);
}

uint32_t ImageHolder::SetFrameAtTime(uint32_t elapsed, int startFrame) {
  const ImageData* img = ref_.image;
  if (img == nullptr || img->frameCount <= 1 || !img->delays) {
    return static_cast<uint32_t>(startFrame);
  }
  const uint32_t total = GetTotalDelay();
  // An all-zero delay table skips the modulo, which would divide by zero; the loop then matches no
  // frame.
  if (total != 0) elapsed %= total;
  const int count = img->frameCount;
  int start = startFrame % count;
  if (start < 0) start += count;
  uint32_t sum = 0;
  for (int k = 0; k < count; ++k) {
    // With delays 100, 50, 200, start 1 and elapsed 120, frame 1 brings the sum to 50 and frame 2
    // to 250, so frame 2 is selected.
    const int f = (start + k) % count;
    sum += img->delays[f];
    if (elapsed < sum) {
      if (f == ref_.frame) break;
      return SetFrame(f);
    }
  }
  return static_cast<uint32_t>(startFrame);
}

uint32_t ImageHolder::NextFrame() {
  const ImageData* img = ref_.image;
  if (img == nullptr || img->frameCount <= 1) return 0;
  ref_.frame = (ref_.frame + 1) % img->frameCount;
  return GetFrameDelay(ref_.frame);
}

}  // namespace engine
