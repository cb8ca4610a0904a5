#include "engine/core/compress.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace engine {

std::unique_ptr<uint8_t[]> ZlibCompress(uint32_t* outLen, const uint8_t* src, uint32_t srcLen) {
  *outLen = 0;
  // compressBound covers the worst case, so one attempt is enough (an empty input included).
  uLongf size = compressBound(srcLen);
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[size]);
  if (!work) return nullptr;
  static const uint8_t kNothing = 0;
  if (compress(work.get(), &size, src ? src : &kNothing, srcLen) != Z_OK) return nullptr;
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
  if (!out) return nullptr;
  std::memcpy(out.get(), work.get(), size);
  *outLen = static_cast<uint32_t>(size);
  return out;
}

std::unique_ptr<uint8_t[]> ZlibUncompress(uint32_t* len, const uint8_t* src, uint32_t srcLen) {
  const uint32_t expected = *len;
  *len = 0;
  if (!src) return nullptr;
  // One spare byte so that an expected size of 0 still gives a valid buffer.
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(expected) + 1]());
  if (!out) return nullptr;
  uLongf produced = expected;
  if (uncompress(out.get(), &produced, src, srcLen) != Z_OK) return nullptr;
  *len = static_cast<uint32_t>(produced);
  return out;
}

}  // namespace engine
