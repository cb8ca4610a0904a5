// Pictures in memory: ImageData holds every frame of one picture with its palette, colour key,
// frame delays and hot spot; ImageRef names a cached picture and the part of a frame to show;
// ImageHolder answers frame, delay, pixel and hit-test questions for the scene objects.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/res_key.h"

namespace engine {

// ImageData flag bits.
inline constexpr uint32_t kImageTransparent = 0x01;    // colour key / transparent index in use
inline constexpr uint32_t kImagePaletteBlock = 0x02;   // palette is a fixed 32-byte block
inline constexpr uint32_t kImagePalette = 0x04;        // pixels are palette indexes
inline constexpr uint32_t kImageAlpha = 0x08;          // alpha byte per pixel
inline constexpr uint32_t kImageDelays = 0x10;         // one delay per frame
inline constexpr uint32_t kImageHotSpot = 0x20;        // hotX / hotY are set
inline constexpr uint32_t kImageFrameChanged = 0x200;  // run-time mark, never stored

// "No colour" for colour keys, matte colours and transparent backgrounds (COLORREF form).
inline constexpr uint32_t kNoColor = 0xff00ff;
// "No transparent index" for palette pictures.
inline constexpr uint32_t kNoColorIndex = 256;

// Serial values with a fixed meaning: no picture, and a private picture the cache does not hold.
inline constexpr uint32_t kSerialNone = 0;
inline constexpr uint32_t kSerialPrivate = 1;

// One picture with all its frames. The pixel block, palette and delays are owned.
//
// Pixel layouts, rows top to bottom: true colour 4 bytes per pixel (blue, green, red, alpha);
// palette 1 byte (index) or, with kImageAlpha, 2 bytes (index, alpha). With frameColumns 1 the
// frames lie one under the other; with frameColumns c > 1 the block is c frames wide and frame f
// sits in grid cell (f / c, f % c), always 4 bytes per pixel.
struct ImageData {
  uint32_t serial = 0;
  uint16_t width = 0;   // of one frame
  uint16_t height = 0;  // of one frame
  std::unique_ptr<uint8_t[]> pixels;
  uint32_t byteSize = 0;  // bytes in pixels
  uint32_t colorKey = kNoColor;
  uint16_t frameCount = 0;
  uint32_t flags = 0;
  std::unique_ptr<uint8_t[]> palette;  // paletteCount entries of red, green, blue
  uint16_t paletteCount = 0;
  std::unique_ptr<uint32_t[]> delays;  // frameCount entries, milliseconds
  int16_t hotX = 0;
  int16_t hotY = 0;
  int32_t frameColumns = 1;
  uint32_t timestamp = 0;
  uint32_t reserved = 0;

  bool IsPaletteImage() const { return (flags & (kImagePalette | kImagePaletteBlock)) != 0; }
  bool HasAlpha() const { return (flags & kImageAlpha) != 0; }
  // Bytes of one pixel in the vertical-strip layout: 4, 2 or 1.
  int BytesPerPixel() const { return IsPaletteImage() ? (HasAlpha() ? 2 : 1) : 4; }
};

// Releases the delays, the palette and the pixel block and resets every field.
void FreeImageData(ImageData* image);

// Replaces dst by a copy of src (pixels only with withPixels; without them byteSize is 0). The
// copy always gets frameColumns 1, timestamp 0 and reserved 0.
void CopyImageData(const ImageData* src, ImageData* dst, bool withPixels);

// What a holder keeps: which picture, which frame, which part of it, and which matte colour.
struct ImageRef {
  uint32_t serial = 0;
  ImageData* image = nullptr;  // not owned
  int32_t srcX = 0;
  int32_t srcY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frame = 0;
  uint32_t matteColor = kNoColor;  // 0xAABBGGRR
  ResKey key;                      // key of name + ".imge"; zero for private pictures
};

class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual bool IsHidden() const = 0;
  virtual bool GetPixel(int x, int y) const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool IsCurrent() const { return true; }
};

// The owner of cached pictures (the paint module) installs a check that tells whether the record
// a reference names still lives under the reference's serial. A holder consults it before it
// reads its record, so a holder whose picture was released is found stale without touching the
// freed record. Without a check, every record a holder names is taken as alive (its owner keeps
// it). `owner` identifies the installer: only it can remove its check.
using ImageLiveCheck = bool (*)(const void* owner, const ImageRef& ref);
void InstallImageLiveCheck(const void* owner, ImageLiveCheck check);
void RemoveImageLiveCheck(const void* owner);

// The view of one picture that a scene object holds. It owns nothing.
class ImageHolder : public Drawable {
 public:
  ImageHolder();
  ~ImageHolder() override = default;

  bool IsHidden() const override { return false; }
  // Whether the pixel at (x, y) of the shown part is opaque.
  bool GetPixel(int x, int y) const override;
  int GetWidth() const override { return ref_.width; }
  int GetHeight() const override { return ref_.height; }
  bool IsCurrent() const override;

  void SetRef(const ImageRef& ref) { ref_ = ref; }
  ImageData* GetImageData() const { return ref_.image; }
  // Replaces the picture pointer only; the serial and the rest stay.
  void SetImageData(ImageData* image) { ref_.image = image; }
  void MarkChanged();
  void ClearChanged();
  uint32_t GetColorKey() const;
  ImageRef* GetRef(ImageRef* out) const;
  const ImageRef& Ref() const { return ref_; }
  int GetSrcX() const { return ref_.srcX; }
  int GetSrcY() const { return ref_.srcY; }
  uint32_t GetFrameDelay(int i) const;
  uint32_t GetTotalDelay() const;
  int GetFrame() const { return ref_.frame; }
  uint32_t GetMatteColor() const { return ref_.matteColor; }
  int GetHotX() const;
  int GetHotY() const;
  // Colour (0x00BBGGRR) and alpha of the pixel at (x, y) inside the current frame. The caller
  // keeps (x, y) inside the frame; the picture's own block bounds are still honoured.
  uint32_t GetPixelColor(int x, int y) const;
  uint32_t GetPixelAlpha(int x, int y) const;
  int GetFrameCount() const;
  ResKey* GetKey(ResKey* out) const;
  uint32_t GetSerial() const { return ref_.serial; }
  void SetSize(int w, int h);
  // Selects frame n mod frameCount; returns that frame's delay (0 for one-frame pictures).
  uint32_t SetFrame(int n);
  // Selects the frame an animation started at startFrame shows after elapsed milliseconds.
  uint32_t SetFrameAtTime(uint32_t elapsed, int startFrame);
  uint32_t NextFrame();
  void SetMatteColor(uint32_t color) { ref_.matteColor = color; }

  uint32_t lastRefresh = 0;  // engine time of the last refresh check

 private:
  // Address of pixel (x, y) of frame f, or null when it lies outside the pixel block or the
  // record is no longer alive.
  const uint8_t* PixelAt(int x, int y, int f, int* bytesPerPixel) const;
  // The record, when the live check (if any) says it still lives; else null.
  const ImageData* LiveImage() const;

  ImageRef ref_;
};

}  // namespace engine
