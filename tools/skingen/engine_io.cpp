// The format functions over the engine's key hashes and .pps codec and the platform's text
// conversion. The pack writer and index reader here stand in until the engine offers its own.
#include "tools/skingen/engine_io.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/res_key.h"
#include "engine/graphics/image.h"
#include "engine/graphics/pps_image.h"
#include "platform/text.h"

namespace skin {
namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

}  // namespace

NameKey KeyOfName(std::string_view name) {
  const std::string zeroEnded(name);
  const engine::ResKey key = engine::MakeResKey(zeroEnded.c_str());
  return {key.rs, key.js, key.h31};
}

uint32_t TypeOfExtension(std::string_view dotExtension) { return KeyOfName(dotExtension).rs; }

std::vector<uint8_t> EncodePps(const Picture& p) {
  engine::ImageData image;
  image.width = static_cast<uint16_t>(p.width);
  image.height = static_cast<uint16_t>(p.height);
  image.frameCount = static_cast<uint16_t>(p.frames);
  image.flags = engine::kImageAlpha;
  image.byteSize = static_cast<uint32_t>(p.bgra.size());
  image.pixels = std::make_unique<uint8_t[]>(p.bgra.size());
  std::memcpy(image.pixels.get(), p.bgra.data(), p.bgra.size());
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
  if (image.IsPaletteImage() || image.frameColumns != 1) return false;
  Picture p;
  p.width = image.width;
  p.height = image.height;
  p.frames = image.frameCount;
  if (image.byteSize != p.FrameBytes() * p.frames) return false;
  p.bgra.assign(image.pixels.get(), image.pixels.get() + image.byteSize);
  if (image.delays) p.delays.assign(image.delays.get(), image.delays.get() + p.frames);
  *out = std::move(p);
  return true;
}

std::vector<uint8_t> WritePack(const std::vector<PackItem>& items) {
  const uint32_t count = static_cast<uint32_t>(items.size());
  std::vector<uint8_t> out(176 + 32 * static_cast<size_t>(count));
  Put32(out, 100, count);
  Put32(out, 104, count);
  std::vector<uint32_t> offsets(count), sizes(count);
  for (uint32_t i = 0; i < count; ++i) {
    const PackItem& item = items[i];
    if (item.sameAs >= 0 && static_cast<uint32_t>(item.sameAs) < i) {
      offsets[i] = offsets[item.sameAs];
      sizes[i] = sizes[item.sameAs];
    } else {
      offsets[i] = static_cast<uint32_t>(out.size());
      sizes[i] = static_cast<uint32_t>(item.bytes.size());
      out.insert(out.end(), item.bytes.begin(), item.bytes.end());
    }
    const NameKey key = KeyOfName(item.name);
    const size_t at = 176 + 32 * static_cast<size_t>(i);
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    Put32(out, at + 12, offsets[i]);
    Put32(out, at + 16, sizes[i]);
    Put32(out, at + 20, TypeOfExtension(item.extension));
  }
  return out;
}

bool ReadPack(const std::vector<uint8_t>& pack, std::vector<PackRecord>* records,
              uint32_t* entryCount, uint32_t* indexCount) {
  if (pack.size() < 176) return false;
  const uint32_t entries = Get32(pack, 100), index = Get32(pack, 104);
  if (entryCount) *entryCount = entries;
  if (indexCount) *indexCount = index;
  if (index > (pack.size() - 176) / 32) return false;
  records->clear();
  for (uint32_t i = 0; i < index; ++i) {
    const size_t at = 176 + 32 * static_cast<size_t>(i);
    PackRecord r;
    r.key = {Get32(pack, at), Get32(pack, at + 4), Get32(pack, at + 8)};
    r.offset = Get32(pack, at + 12);
    r.size = Get32(pack, at + 16);
    r.type = Get32(pack, at + 20);
    if (r.offset > pack.size() || r.size > pack.size() - r.offset) return false;
    records->push_back(r);
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

}  // namespace skin
