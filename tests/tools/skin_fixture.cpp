/*
 * Loads the generated skin packs on first use and keeps them until the process ends, so lookups
 * share one copy. A picture request goes through the name search, which hashes the name and scans
 * the packs' records, and then through the decoder. The WAVE reader stands apart and works on
 * bytes the caller already has.
 */
#include "tests/tools/skin_fixture.h"

#include <cstring>

#include "tools/skingen/out/files.h"

namespace skintest {

const std::vector<LoadedPack>& Packs() {
  static const std::vector<LoadedPack> packs = [] {
    std::vector<LoadedPack> all;
    for (int p = 0; p < skin::kPackCount; ++p) {
      LoadedPack lp;
      lp.file = std::string(QDZV_SKIN_OUT) + "/skins/" +
                skin::GbkToUtf8(skin::PackTitle(static_cast<skin::Pack>(p))) + ".qjr";
      lp.ok = skin::ReadWhole(lp.file, &lp.bytes) &&
              skin::ReadPack(lp.bytes, &lp.records, &lp.entryCount, &lp.indexCount);
      // A pack that failed to load is added too, with ok false, so that an index here stays equal
      // to its skin::Pack value.
      all.push_back(std::move(lp));
    }
    return all;
  }();
  return packs;
}

// The first match in pack order wins. Each output may be null and is left untouched on a miss;
// *rec points into the static packs, so it stays valid after the call.
bool Find(const std::string& fullName, std::vector<uint8_t>* bytes, const skin::PackRecord** rec,
          int* pack) {
  const skin::NameKey key = skin::KeyOfName(fullName);
  const auto& packs = Packs();
  for (size_t p = 0; p < packs.size(); ++p) {
    for (const skin::PackRecord& r : packs[p].records) {
      if (r.key != key) continue;
      if (bytes)
        bytes->assign(packs[p].bytes.begin() + r.offset,
                      packs[p].bytes.begin() + r.offset + r.size);
      if (rec) *rec = &r;
      if (pack) *pack = static_cast<int>(p);
      return true;
    }
  }
  return false;
}

bool Picture(const std::string& title, skin::Picture* out) {
  std::vector<uint8_t> bytes;
  return Find(title + ".imge", &bytes) && skin::DecodePps(bytes, out);
}

namespace {

// Little-endian: the bytes 10 27 (hex) give 0x2710, or 10000. The caller checks that the range
// lies inside the data.
uint32_t Le(const std::vector<uint8_t>& in, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
}

}  // namespace

bool ReadWav(const std::vector<uint8_t>& f, std::vector<int16_t>* samples, int* rate) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
      std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= f.size()) {
    const uint32_t size = Le(f, at + 4, 4);
    const size_t body = at + 8;
    // Subtracting cannot wrap, as the loop condition keeps body within the file.
    if (size > f.size() - body) return false;
    if (std::memcmp(&f[at], "fmt ", 4) == 0) {
      if (size < 16 || Le(f, body, 2) != 1 || Le(f, body + 2, 2) != 1 || Le(f, body + 14, 2) != 16)
        return false;
      *rate = static_cast<int>(Le(f, body + 4, 4));
      haveFormat = true;
    } else if (std::memcmp(&f[at], "data", 4) == 0 && haveFormat) {
      // An odd last byte is dropped: 7 bytes give 3 samples.
      samples->resize(size / 2);
      for (size_t i = 0; i < samples->size(); ++i)
        (*samples)[i] = static_cast<int16_t>(Le(f, body + 2 * i, 2));
      return true;
    }
    // Chunks are padded to an even length: a body at 20 with 5 bytes puts the next header at 26.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace skintest
