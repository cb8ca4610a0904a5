#include "tests/tools/skin_fixture.h"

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
      all.push_back(std::move(lp));
    }
    return all;
  }();
  return packs;
}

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

}  // namespace skintest
