// The generator's one door to the engine's file formats: resource keys, .pps pictures, .qjr
// packs, and the GBK to UTF-8 conversion of captions. Everything else in the generator goes
// through these functions, so that the formats have exactly one implementation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/picture.h"

namespace engine {
struct ImageData;
}

namespace skin {

// The three hashes under which a resource name is stored in a pack index.
struct NameKey {
  uint32_t rs = 0;
  uint32_t js = 0;
  uint32_t h31 = 0;
  auto operator<=>(const NameKey&) const = default;
};

NameKey KeyOfName(std::string_view name);
// The type word of a pack record: the first hash of the lower-case extension with its dot.
uint32_t TypeOfExtension(std::string_view dotExtension);

// A true-colour .pps with straight alpha (flag 0x08, plus 0x10 with frame delays).
// The picture's frames as the engine's true-colour image with straight alpha (no delays).
void ToEngineImage(const Picture& picture, engine::ImageData* out);
std::vector<uint8_t> EncodePps(const Picture& picture);
// Decodes a .pps file image; false when it is not one.
bool DecodePps(const std::vector<uint8_t>& file, Picture* out);

// One resource of a pack: its full name (title plus kind ending, GBK), the extension of its file
// and its bytes.
struct PackItem {
  std::string name;
  std::string extension;  // ".pps", ".wav", ".mid", ".txt"
  std::vector<uint8_t> bytes;
  // The full name of an earlier item whose bytes this record points at (bytes stays empty);
  // empty for an item with bytes of its own.
  std::string sharesWith;
};
// The pack image of the items in their order; false when a key comes twice or an item shares
// the bytes of a name not written before it.
bool WritePack(const std::vector<PackItem>& items, std::vector<uint8_t>* pack);

// A record of a pack's index as read back.
struct PackRecord {
  NameKey key;
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t type = 0;
};
// Reads a pack's index through the engine's reader; false when the pack is refused.
bool ReadPack(const std::vector<uint8_t>& pack, std::vector<PackRecord>* records,
              uint32_t* entryCount = nullptr, uint32_t* indexCount = nullptr);

// GBK text to UTF-8, for the font engine.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace skin
