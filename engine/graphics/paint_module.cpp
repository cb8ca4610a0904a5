/*
 * Turns picture names and resource bytes into cached engine records and hands out references that
 * can be checked later. A lookup goes from name to ".imge" key to the cache, and on a miss to the
 * back end's LoadImage; LoadFromResources is the path that fetches the bytes, picks a decoder by
 * extension hash and stores the result through AddImage. Two maps describe the same records, one
 * by key and one by serial, and must change together. Records live in pool blocks, so their
 * destructors are called by hand before the pool goes. Load must have run before AddImage can
 * store anything.
 */
#include "engine/graphics/paint_module.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/draw_list.h"
#include "engine/graphics/pps_image.h"
#include "engine/resources/resource_module.h"
#include "platform/image_decode.h"

namespace engine {
namespace {

// One row ties an extension to its decoder. When pps is true, DecodeImage branches to the engine's
// codec before it looks at format, so that field has no effect there.
struct FormatRow {
  const char* extension;
  bool pps;
  plat::ImageFormat format;
};

// The extensions the engine shows, in the order they are tried.
constexpr FormatRow kFormats[] = {
    {".gif", false, plat::ImageFormat::Gif},   {".bmp", false, plat::ImageFormat::Bmp},
    {".png", false, plat::ImageFormat::Png},   {".jpg", false, plat::ImageFormat::Jpeg},
    {".jpeg", false, plat::ImageFormat::Jpeg}, {".ico", false, plat::ImageFormat::Icon},
    {".tif", false, plat::ImageFormat::Tiff},  {".tga", false, plat::ImageFormat::Targa},
    {".mng", false, plat::ImageFormat::Mng},   {".pcx", false, plat::ImageFormat::Pcx},
    {".wbmp", false, plat::ImageFormat::Wbmp}, {".wmf", false, plat::ImageFormat::Wmf},
    {".pps", true, plat::ImageFormat::Png},
};

// Compares hashes because resource records carry the hash of their extension, not its text. The
// table is short, so each row is hashed again on every call. Null means the extension is not in
// the table.
const FormatRow* FindFormat(uint32_t extensionHash) {
  for (const FormatRow& row : kFormats) {
    if (static_cast<uint32_t>(RSHash(row.extension)) == extensionHash) return &row;
  }
  return nullptr;
}

// Moves a decoded picture into an engine record.
bool ToImageData(plat::DecodedImage& in, bool icon, ImageData* out) {
  // ImageData keeps its sides in 16 bits, so a larger value would be cut by the casts below. Until
  // the very end a refusal leaves out untouched.
  if (in.width <= 0 || in.height <= 0 || in.width > 0xFFFF || in.height > 0xFFFF) return false;
  ImageData img;
  img.width = static_cast<uint16_t>(in.width);
  img.height = static_cast<uint16_t>(in.height);
  // An icon keeps only its first frame. A missing or negative frame count is taken as one, and a
  // count above 65535 is clamped to fit the 16-bit field.
  const int frames = icon ? 1 : (in.frameCount <= 0 ? 1 : std::min(in.frameCount, 0xFFFF));
  img.frameCount = static_cast<uint16_t>(frames);
  if (frames > 1) img.flags |= kImageDelays;
  const size_t framePixels = static_cast<size_t>(in.width) * in.height;
  const size_t bytes = framePixels * frames * static_cast<size_t>(in.BytesPerPixel());
  // The copy below reads this many bytes from the decoder's buffer, and byteSize holds 32 bits.
  // For example 100 x 50 pixels, 3 frames and 4 bytes a pixel need 60000 bytes; a shorter buffer
  // is refused.
  if (bytes > in.pixels.size() || bytes > 0xFFFFFFFFu) return false;
  img.byteSize = static_cast<uint32_t>(bytes);
  img.pixels = std::make_unique_for_overwrite<uint8_t[]>(bytes);
  std::memcpy(img.pixels.get(), in.pixels.data(), bytes);
  if (frames > 1) {
    img.delays = std::make_unique<uint32_t[]>(frames);
    for (int f = 0; f < frames; ++f) {
      // The delay list may be shorter than the frame count; a frame past its end is treated like
      // an unset one. A stored 7 becomes 70 ms.
      const uint32_t d = f < static_cast<int>(in.delays.size()) ? in.delays[f] : 0;
      img.delays[f] = d == 0 ? 40 : d * 10;  // hundredths of a second; unset shows for 40 ms
    }
  }
  if (in.palette && in.PaletteCount() >= 1 && in.PaletteCount() <= 256) {
    img.flags |= kImagePalette;
    if (in.alpha) img.flags |= kImageAlpha;
    img.paletteCount = static_cast<uint16_t>(in.PaletteCount());
    img.palette = std::make_unique<uint8_t[]>(in.paletteRgb.size());
    std::memcpy(img.palette.get(), in.paletteRgb.data(), in.paletteRgb.size());
    img.colorKey = kNoColorIndex;
    if (in.transparentIndex >= 0) {
      img.flags |= kImageTransparent;
      img.colorKey = static_cast<uint32_t>(in.transparentIndex);
      // Without an alpha plane the transparent index counts only when some pixel uses it.
      if (!in.alpha) {
        bool used = false;
        // The scan stops at the first pixel that uses the index. If none does, only the flag is
        // dropped; colorKey keeps the index.
        for (size_t i = 0; i < bytes && !used; ++i) used = img.pixels[i] == img.colorKey;
        if (!used) img.flags &= ~kImageTransparent;
      }
    }
  } else if (in.palette) {
    // A palette picture with no entries or more than 256 cannot be represented and must not fall
    // through to the true-colour branch.
    return false;
  } else if (in.alpha) {
    img.flags |= kImageAlpha;
    // True-colour pixels take four bytes with alpha last, so the walk visits bytes 3, 7, 11 and so
    // on. One value below 255 is enough to mark the picture transparent.
    for (size_t i = 3; i < bytes; i += 4) {
      if (img.pixels[i] != 255) {
        img.flags |= kImageTransparent;
        break;
      }
    }
  }
  // Whatever out held before is released only now, when nothing can fail any more.
  FreeImageData(out);
  *out = std::move(img);
  return true;
}

}  // namespace

bool ImageCacheName(const char* name, char (&out)[260]) {
  // 254 characters plus the five of ".imge" plus the terminator make exactly 260, so the formatted
  // name is never cut short.
  if (!name || std::strlen(name) > PaintModule::kMaxImageName) return false;
  std::snprintf(out, sizeof out, "%s.imge", name);
  return true;
}

PaintModule::PaintModule() {
  // The callback captures nothing and gets the module back as owner. The destructor removes it by
  // the same pointer before any record is freed, so no check can reach a half-destroyed module.
  InstallImageLiveCheck(this, [](const void* owner, const ImageRef& ref) {
    return static_cast<const PaintModule*>(owner)->IsRefLive(ref);
  });
}

PaintModule::~PaintModule() {
  RemoveImageLiveCheck(this);
  // Pictures still cached (Unload not run) go with their pool.
  for (auto& [key, record] : cache_) {
    // FreeImage is pure virtual here and the derived part is already gone when this destructor
    // runs, so the plain FreeImageData has to do the work.
    FreeImageData(record);
    record->~ImageData();
  }
  cache_.clear();
  bySerial_.clear();
}

bool PaintModule::Load() {
  // The platform window always takes 32-bit pixels.
  colorDepth_ = 32;
  resources_ = static_cast<ResourceModule*>(FindModule(kResourceModuleId));
  if (!resources_) return false;
  records_ = std::make_unique<BlockPool>(sizeof(ImageData), kRecordsPerChunk);
  return true;
}

bool PaintModule::Unload() {
  for (auto& [key, record] : cache_) {
    // Unlike the destructor, this can still call the back end's FreeImage, which may hold more for
    // a picture than its pixels. The record was built in a pool block, so it is destroyed by hand
    // rather than deleted.
    FreeImage(record);
    record->~ImageData();
  }
  cache_.clear();
  // imageSerial_ is not set back, so references handed out before an unload do not match records
  // cached after the next Load.
  bySerial_.clear();
  if (records_) records_->Reset();
  records_.reset();
  return true;
}

bool PaintModule::OnTick() {
  DrainQueue();
  const uint32_t now = Now();
  // Unsigned subtraction gives the right distance even when the 32-bit tick count wraps.
  const uint32_t dt = now - meterLast_;
  ++meterCount_;
  // Two ticks in the same millisecond would divide by zero, so they count as 999.99. A gap of 20
  // ms gives 50.
  const double sample = dt == 0 ? 999.99 : 1000.0 / dt;
  if (meterCount_ < 100) {
    meterSum_ += sample;
  } else {
    // From the hundredth sample on, one percent of the sum is dropped before the new sample is
    // added. At a constant 50 the sum settles at 5000, which GetFPS scales to 50.
    meterSum_ = meterSum_ - meterSum_ * 0.01 + sample;
  }
  meterLast_ = now;
  return true;
}

double PaintModule::GetFPS() const {
  if (meterCount_ == 0) return 0;
  // The limit of 100 must match the one in OnTick: below it the sum is a plain total, from there
  // on it stands for about a hundred samples.
  return meterCount_ < 100 ? meterSum_ / meterCount_ : meterSum_ * 0.01;
}

int32_t PaintModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t) {
  switch (code) {
    case kMsgDrawList:
      RenderDrawList(std::unique_ptr<DrawList>(reinterpret_cast<DrawList*>(w)));
      break;
    case kMsgReleaseCanvas:
      if (auto* image = reinterpret_cast<ImageData*>(w)) {
        // FreeImage releases what the picture holds and delete then releases the record itself, so
        // this message must not be sent for a cached record, which lives in the pool.
        FreeImage(image);
        delete image;
      }
      break;
    default:
      break;
  }
  return 0;
}

ImageData* PaintModule::FindCached(const ResKey& key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : it->second;
}

ImageRef* PaintModule::GetImageRef(ImageRef* out, const char* name, int frame) {
  *out = ImageRef{};
  out->matteColor = 0;
  char full[260];
  if (!ImageCacheName(name, full)) return out;
  ImageData* image = GetImage(full);
  if (!image) return out;
  out->serial = image->serial;
  out->image = image;
  out->width = image->width;
  out->height = image->height;
  const int count = image->frameCount > 0 ? image->frameCount : 1;
  // The second step brings negative frames into range. With 4 frames, -1 gives -1, then 3, and
  // stays 3; frame 5 gives 1.
  out->frame = ((frame % count) + count) % count;
  out->matteColor = kNoColor;
  // The key travels with the reference so that RefreshHolder can find or reload the picture after
  // the record is gone.
  MakeResKey(&out->key, full);
  return out;
}

ImageData* PaintModule::GetImage(const char* name) {
  if (!name) return nullptr;
  const ResKey key = MakeResKey(name);
  if (ImageData* cached = FindCached(key)) return cached;
  // LoadImage only reports success, so the record is looked up again afterwards.
  if (!LoadImage(key)) return nullptr;
  return FindCached(key);
}

bool PaintModule::LoadImageByName(const char* name) {
  return name && LoadImage(MakeResKey(name));
}

bool PaintModule::AddImageCopy(const ImageRef& ref, const char* name) {
  char full[260];
  if (!ref.image || !ImageCacheName(name, full)) return false;
  ImageData copy;
  CopyImage(ref.image, &copy);
  AddImage(MakeResKey(full), &copy);
  FreeImageData(&copy);  // nothing left when it was stored; the copy when the name was taken
  return true;
}

ImageData* PaintModule::AddImage(const ResKey& key, ImageData* image) {
  // A null picture turns the call into a plain lookup.
  if (!image) return FindCached(key);
  if (ImageData* cached = FindCached(key)) return cached;
  if (!records_) return nullptr;
  void* block = records_->Alloc(sizeof(ImageData));
  if (!block) return nullptr;
  // Raised before use, so the first cached record gets serial 2. This happens only after the block
  // was obtained, so a failed call changes neither the counter nor the caller's picture.
  ++imageSerial_;
  image->serial = imageSerial_;
  image->timestamp = Now();
  auto* record = new (block) ImageData(std::move(*image));
  *image = ImageData{};
  cache_.emplace(key, record);
  bySerial_[record->serial] = record;
  return record;
}

// The caller must already have taken the record out of cache_. The serial entry goes first, while
// the serial can still be read, and from then on IsRefLive answers false for references to it.
void PaintModule::ReleaseRecord(ImageData* record) {
  bySerial_.erase(record->serial);
  FreeImage(record);
  record->~ImageData();
  if (records_) records_->Free(record);
}

void PaintModule::RemoveImage(const char* name) {
  char full[260];
  if (!ImageCacheName(name, full)) return;
  auto it = cache_.find(MakeResKey(full));
  if (it == cache_.end()) return;
  ImageData* record = it->second;
  cache_.erase(it);
  ReleaseRecord(record);
}

bool PaintModule::IsHolderCurrent(const ImageHolder& holder) const {
  return IsRefLive(holder.Ref());
}

bool PaintModule::IsRefLive(const ImageRef& ref) const {
  if (!ref.image) return false;
  if (ref.serial == kSerialPrivate) return true;  // owned by its object, never cached
  if (ref.serial == kSerialNone) return false;
  auto it = bySerial_.find(ref.serial);
  // The address is compared as well as the serial. An address alone would not do, since a freed
  // pool block may later hold a different picture.
  return it != bySerial_.end() && it->second == ref.image;
}

int PaintModule::RefreshHolder(ImageHolder* holder) {
  if (!holder) return 0;
  const ImageRef& ref = holder->Ref();
  if (ref.serial == kSerialNone || ref.serial == kSerialPrivate) return 0;
  // A cached record is taken at once; the waiting period applies only when a load is needed.
  ImageData* record = FindCached(ref.key);
  if (!record) {
    const uint32_t now = Now();
    if (now - holder->lastRefresh < kRefreshPeriod) return 0;
    // Stamped before the load, so a failing load also waits. After an attempt at 5000 ms, a call
    // at 5999 returns 0 and one at 6000 tries again.
    holder->lastRefresh = now;
    if (!LoadImage(ref.key)) return 0;
    record = FindCached(ref.key);
    if (!record) return 0;
  }
  // The holder takes the record and its serial, so it is current from now on.
  ImageRef fresh = ref;
  // ref points into the holder itself, so a copy is changed and then handed to SetRef. Only the
  // record pointer and the serial are replaced.
  fresh.image = record;
  fresh.serial = record->serial;
  holder->SetRef(fresh);
  return 1;
}

int PaintModule::DecodeImage(const uint8_t* data, uint32_t size, uint32_t extensionHash,
                             ImageData* out) {
  const FormatRow* row = FindFormat(extensionHash);
  if (!row || !out) return 0;
  if (row->pps) return DecodePps(data, size, out) != 0 ? 1 : 0;
  if (!data || size == 0) return 0;
  plat::DecodedImage decoded;
  if (!plat::DecodeImage(data, size, row->format, &decoded)) return 0;
  return ToImageData(decoded, row->format == plat::ImageFormat::Icon, out) ? 1 : 0;
}

uint32_t PaintModule::DecodePps(const uint8_t* data, uint32_t size, ImageData* out) {
  if (!data || !out) return 0;
  const uint32_t decoded = PpsImage::Parse(data, size, out);
  if (decoded == 0) return 0;
  // The codec can read these pictures, but this module does not accept them, so the record that
  // Parse has just filled is emptied again.
  if (out->flags & kImagePaletteBlock) {
    FreeImageData(out);
    return 0;
  }
  return decoded;
}

bool PaintModule::LoadFromResources(const ResKey& key) {
  if (!resources_ || !resources_->HasResource(key)) return false;
  ResourceRecord* resource = resources_->LoadResource(key);
  if (!resource || !resource->data) return false;
  // The resource's bytes are released whatever the decoding gives: the picture holds its own.
  std::unique_ptr<uint8_t[]> bytes = std::move(resource->data);
  const uint32_t size = resource->size;
  const uint32_t type = resource->type;
  ImageData image;
  if (!DecodeImage(bytes.get(), size, type, &image)) return false;
  // These fields belong to the cache, not to the decoder, so they start from the same state
  // whichever codec ran. AddImage then sets the serial and timestamp of a record it stores.
  image.frameColumns = 1;
  image.serial = 0;
  image.timestamp = 0;
  image.reserved = 0;
  return AddImage(key, &image) != nullptr;
}

}  // namespace engine
