// PaintModule (module 1003): the base of the painting back end. It owns the image cache (every
// decoded picture, keyed by the ResKey of its name), decodes pictures from resource data (.pps
// through the engine's codec, the other formats through the platform's decoder), measures how
// often it ticks, and declares the drawing operations a back end implements.
//
// Holders are checked against the cache by serial: every cached record is filed under its serial,
// and a holder counts as current only while the record its serial names is the one it points
// at. A holder whose picture was removed or reloaded is therefore never read through its stale
// pointer; the draw pass re-points it at the cached record of its key, serial included.
//
// engine/graphics/ uses core/, resources/ and text/ (engine folders: core -> resources -> text -> graphics -> objects -> sound -> host).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/block_pool.h"
#include "engine/core/engine_module.h"
#include "engine/core/res_key.h"
#include "engine/graphics/blitter.h"
#include "engine/graphics/image.h"

namespace engine {

class ResourceModule;
struct DrawList;
struct DrawRecord;

class PaintModule : public EngineModule {
 public:
  // Longest picture name: the name with ".imge" fits a 260-character buffer.
  static constexpr size_t kMaxImageName = 254;
  static constexpr uint32_t kQueueLimit = 999999;
  static constexpr uint32_t kRecordsPerChunk = 64;
  // A holder that could not be refreshed is tried again after this many milliseconds.
  static constexpr uint32_t kRefreshPeriod = 1000;

  PaintModule();
  ~PaintModule() override;

  // Finds the resource module (without it the load fails) and makes the record pool.
  bool Load() override;
  // Frees every cached picture and the pool.
  bool Unload() override;
  // Queued messages, then one frame-rate sample.
  bool OnTick() override;
  uint32_t GetID() const override { return kPaintModuleId; }
  const char* GetName() const override { return "PaintModule"; }
  // 1033: RenderDrawList (w = DrawList*, owned from here); 1035: frees a private picture
  // (w = ImageData* made with new). Every code answers 0.
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;
  uint32_t GetQueueLimit() const override { return kQueueLimit; }

  // Ticks per second, averaged over the last hundred or so samples.
  virtual double GetFPS() const;

  // --- back end
  virtual void Resize(int32_t w, int32_t h) = 0;
  virtual void RenderDrawList(std::unique_ptr<DrawList> list) = 0;
  virtual void RenderRecord(const DrawRecord* record, ImageHolder* holder) = 0;
  virtual bool LoadImage(const ResKey& key) = 0;
  virtual void DrawImageRect(const ImageRef& ref, int32_t x, int32_t y, int32_t w, int32_t h,
                             double angle) = 0;
  // Fills the background with a COLORREF colour (0x00BBGGRR).
  virtual void Clear(uint32_t colour) = 0;
  virtual BlitSurface* GetSurface(BlitSurface* out) = 0;
  virtual void CopyImage(const ImageData* src, ImageData* dst) = 0;
  virtual void FreeImage(ImageData* image) = 0;

  // --- cache
  // A reference to the picture `name` (".imge" is appended), loading it when needed; all zero
  // when the picture cannot be had. The frame is taken modulo the frame count.
  virtual ImageRef* GetImageRef(ImageRef* out, const char* name, int frame);
  // The cached picture of a name that already ends in ".imge", loaded when not cached.
  virtual ImageData* GetImage(const char* name);
  virtual bool LoadImageByName(const char* name);
  // Caches a private copy of ref's picture under `name` (".imge" appended).
  virtual bool AddImageCopy(const ImageRef& ref, const char* name);
  // Stores a picture under a key: the record moves into the cache with the next serial and the
  // module's time. A key that is already cached keeps its entry and `image` is left as it was.
  // Returns the cached record of the key.
  virtual ImageData* AddImage(const ResKey& key, ImageData* image);
  // Frees and forgets the picture `name` (".imge" appended); an unknown name does nothing.
  virtual void RemoveImage(const char* name);
  // Brings a holder that is not current back to its key's cached picture (loading it when it is
  // not cached, at most once per kRefreshPeriod). 1 when the holder is current afterwards.
  virtual int RefreshHolder(ImageHolder* holder);
  // Whether the holder's serial names the record it points at (private pictures always are).
  bool IsHolderCurrent(const ImageHolder& holder) const;
  // The same for a bare reference: its serial names the record it points at (private pictures
  // always do). Never reads the record itself.
  bool IsRefLive(const ImageRef& ref) const;

  // --- decoding
  // Decodes resource data by the RSHash of its extension (dot included). 1 on success, 0 for an
  // extension the engine does not show or a picture that cannot be decoded.
  virtual int DecodeImage(const uint8_t* data, uint32_t size, uint32_t extensionHash,
                          ImageData* out);
  // The .pps codec; 0 for null data and for pictures with a fixed palette block, else the
  // decoded size.
  virtual uint32_t DecodePps(const uint8_t* data, uint32_t size, ImageData* out);

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  uint32_t GetImageSerial() const { return imageSerial_; }
  int32_t GetColorDepth() const { return colorDepth_; }
  size_t CachedCount() const { return cache_.size(); }
  // The cached record of a key, without loading.
  ImageData* FindCached(const ResKey& key) const;

 protected:
  // Loads, decodes and caches the resource of a key through the resource module.
  bool LoadFromResources(const ResKey& key);
  ResourceModule* Resources() const { return resources_; }
  uint32_t Now() const { return static_cast<uint32_t>(GetLastTick()); }

  int32_t colorDepth_ = 32;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t originX_ = 0;
  int32_t originY_ = 0;

 private:
  void ReleaseRecord(ImageData* record);

  ResourceModule* resources_ = nullptr;
  uint32_t meterLast_ = 0;
  double meterSum_ = 0;
  uint32_t meterCount_ = 0;
  uint32_t imageSerial_ = 1;
  std::map<ResKey, ImageData*, ResKeyOrder> cache_;
  std::unordered_map<uint32_t, ImageData*> bySerial_;
  std::unique_ptr<BlockPool> records_;
};

// The ".imge" name of a picture, or false when the name is null or too long.
bool ImageCacheName(const char* name, char (&out)[260]);

}  // namespace engine
