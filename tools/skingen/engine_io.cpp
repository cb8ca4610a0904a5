// The format functions over the engine's key hashes, .pps codec and pack writer and reader, and
// the platform's text conversion.
#include "tools/skingen/engine_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/res_key.h"
#include "engine/graphics/image.h"
#include "engine/graphics/pps_image.h"
#include "engine/resources/pack.h"
#include "platform/text.h"

namespace skin {

// A view need not end in a zero, so the name is copied into a string whose c_str() does.
NameKey KeyOfName(std::string_view name) {
  const std::string zeroEnded(name);
  const engine::ResKey key = engine::MakeResKey(zeroEnded.c_str());
  return {key.rs, key.js, key.h31};
}

uint32_t TypeOfExtension(std::string_view dotExtension) {
  return KeyOfName(dotExtension).rs;
}

// Width, height and frame count are cut to 16 bits, so a width of 65536 would become 0;
// CheckManifest's limits of 4096 and 255 keep manifest pictures well inside. Delays are left for
// EncodePps to add.
void ToEngineImage(const Picture& p, engine::ImageData* out) {
  engine::ImageData& image = *out;
  image.width = static_cast<uint16_t>(p.width);
  image.height = static_cast<uint16_t>(p.height);
  image.frameCount = static_cast<uint16_t>(p.frames);
  image.flags = engine::kImageAlpha;
  image.byteSize = static_cast<uint32_t>(p.bgra.size());
  image.pixels = std::make_unique<uint8_t[]>(p.bgra.size());
  std::memcpy(image.pixels.get(), p.bgra.data(), p.bgra.size());
}

std::vector<uint8_t> EncodePps(const Picture& p) {
  engine::ImageData image;
  ToEngineImage(p, &image);
  // Delays are stored only for an animation with exactly one per frame; otherwise they are dropped
  // and the picture is still written.
  if (p.frames > 1 && p.delays.size() == static_cast<size_t>(p.frames)) {
    image.flags |= engine::kImageDelays;
    image.delays = std::make_unique<uint32_t[]>(p.frames);
    std::copy(p.delays.begin(), p.delays.end(), image.delays.get());
  }
  return engine::WritePps(image, engine::kPpsSmallest);
}

bool DecodePps(const std::vector<uint8_t>& file, Picture* out) {
  engine::ImageData image;
  std::string error;
  if (engine::PpsImage::Parse(file.data(), file.size(), &image, &error) == 0) return false;
  // A Picture holds four bytes per pixel with its frames stacked in one column, so palette images
  // and frames laid out in several columns are refused.
  if (image.IsPaletteImage() || image.frameColumns != 1) return false;
  Picture p;
  p.width = image.width;
  p.height = image.height;
  p.frames = image.frameCount;
  // Pixel() and the other users index by width, height and frame number, so the byte count must
  // match these exactly.
  if (image.byteSize != p.FrameBytes() * p.frames) return false;
  p.bgra.assign(image.pixels.get(), image.pixels.get() + image.byteSize);
  if (image.delays) p.delays.assign(image.delays.get(), image.delays.get() + p.frames);
  *out = std::move(p);
  return true;
}

bool WritePack(const std::vector<PackItem>& items, std::vector<uint8_t>* pack) {
  engine::PackWriter writer;
  for (const PackItem& item : items) {
    const uint32_t type = TypeOfExtension(item.extension);
    // A sharing record still gets its type from its own extension; only the bytes come from the
    // earlier item.
    const bool added = item.sharesWith.empty() ? writer.AddNamed(item.name, type, item.bytes)
                                               : writer.AddShared(item.name, type, item.sharesWith);
    if (!added) return false;
  }
  *pack = writer.Build();
  return !pack->empty();
}

bool ReadPack(const std::vector<uint8_t>& pack, std::vector<PackRecord>* records,
              uint32_t* entryCount, uint32_t* indexCount) {
  engine::PackMemoryReader reader(pack.data(), pack.size());
  if (!reader.IsOpen() || !reader.Error().empty()) return false;
  if (entryCount) *entryCount = reader.EntryCount();
  if (indexCount) *indexCount = reader.IndexCount();
  // Cleared only once the pack is accepted, so a refused pack leaves the caller's records as they
  // were.
  records->clear();
  // The loop below reads an entry before it asks for the next, so a pack without entries has to
  // leave here.
  if (reader.EntryCount() == 0) return true;
  reader.ResetIndex();
  do {
    const engine::PackIndexEntry e = reader.GetEntry();
    records->push_back({{e.key.rs, e.key.js, e.key.h31}, e.offset, e.size, e.type});
  } while (reader.NextEntry(0));
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  return plat::GbkToUtf8(gbk);
}

}  // namespace skin
