// Stand-in bodies of the format functions until the engine's own codec, pack writer, key hashes
// and text conversion are available to link; each body follows the engine's format exactly.
#include "tools/skingen/engine_io.h"

#include <iconv.h>
#include <zlib.h>

#include <cstring>

namespace skin {
namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& plane) {
  uLongf size = compressBound(plane.size());
  std::vector<uint8_t> out(size);
  compress(out.data(), &size, plane.data(), plane.size());
  out.resize(size);
  return out;
}

}  // namespace

NameKey KeyOfName(std::string_view name) {
  uint32_t rs = 0, a = 63689, js = 1315423911, h31 = 0;
  for (char ch : name) {
    uint32_t s = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
    rs = rs * a + s;
    a *= 378551;
    js ^= (js << 5) + (js >> 2) + s;
    h31 = h31 * 31 + static_cast<unsigned char>(ch);
  }
  return {rs & 0x7FFFFFFF, js & 0x7FFFFFFF, h31};
}

uint32_t TypeOfExtension(std::string_view dotExtension) {
  return KeyOfName(dotExtension).rs;
}

std::vector<uint8_t> EncodePps(const Picture& p) {
  const bool delays = p.frames > 1 && p.delays.size() == static_cast<size_t>(p.frames);
  const uint32_t flags = 0x08 | (delays ? 0x10 : 0);
  const size_t n = static_cast<size_t>(p.width) * p.height;
  std::vector<uint8_t> out(32);
  out[0] = 'p';
  out[1] = 'p';
  out[2] = 's';
  out[3] = 5;  // both planes deflated
  Put32(out, 4, flags);
  Put16(out, 8, static_cast<uint16_t>(p.frames));
  Put16(out, 10, static_cast<uint16_t>(p.width));
  Put16(out, 12, static_cast<uint16_t>(p.height));
  Put32(out, 16, 0xFF00FF);
  Put32(out, 20, static_cast<uint32_t>(n * 4 * p.frames));
  for (int f = 0; f < p.frames; ++f) {
    std::vector<uint8_t> colour(n * 3), alpha(n);
    const uint8_t* src = p.Frame(f);
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(&colour[i * 3], src + i * 4, 3);
      alpha[i] = src[i * 4 + 3];
    }
    std::vector<uint8_t> a = Deflate(colour), b = Deflate(alpha);
    size_t at = out.size();
    out.resize(at + 20);
    Put32(out, at, 0x04);
    Put32(out, at + 4, p.frames > 1 && !p.delays.empty() ? p.delays[f] : 0);
    Put32(out, at + 8, static_cast<uint32_t>(a.size()));
    Put32(out, at + 12, static_cast<uint32_t>(b.size()));
    Put32(out, at + 16, static_cast<uint32_t>(n * 4));
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
  }
  Put32(out, 24, static_cast<uint32_t>(out.size()));
  return out;
}

bool DecodePps(const std::vector<uint8_t>& file, Picture* out) {
  if (file.size() < 32 || file[0] != 'p' || file[1] != 'p' || file[2] != 's' || file[3] != 5)
    return false;
  Picture p;
  const uint32_t flags = Get32(file, 4);
  p.frames = Get16(file, 8);
  p.width = Get16(file, 10);
  p.height = Get16(file, 12);
  const size_t n = static_cast<size_t>(p.width) * p.height;
  p.bgra.resize(n * 4 * p.frames);
  size_t at = 32;
  for (int f = 0; f < p.frames; ++f) {
    if (at + 20 > file.size()) return false;
    const uint32_t frameFlags = Get32(file, at);
    const uint32_t sizeA = Get32(file, at + 8), sizeB = Get32(file, at + 12);
    if (flags & 0x10) p.delays.push_back(Get32(file, at + 4));
    at += 20;
    if (sizeA > file.size() - at || sizeB > file.size() - at - sizeA) return false;
    std::vector<uint8_t> colour(n * 3), alpha(n, 255);
    uLongf len = colour.size();
    if (uncompress(colour.data(), &len, &file[at], sizeA) != Z_OK || len != colour.size())
      return false;
    if (frameFlags & 0x04) {
      len = alpha.size();
      if (uncompress(alpha.data(), &len, &file[at + sizeA], sizeB) != Z_OK || len != n)
        return false;
    }
    at += sizeA + sizeB;
    uint8_t* dst = p.bgra.data() + n * 4 * f;
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(dst + i * 4, &colour[i * 3], 3);
      dst[i * 4 + 3] = alpha[i];
    }
  }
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

std::string GbkToUtf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* dst = out.data();
  iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace skin
