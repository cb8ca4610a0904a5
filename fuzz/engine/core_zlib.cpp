// Feeds arbitrary bytes to ZlibUncompress: the first two bytes give the expected size (so the
// output stays small), the rest is the stream.
#include <cstddef>
#include <cstdint>

#include "engine/core/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t len = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8);
  const uint32_t expected = len;
  auto out = engine::ZlibUncompress(&len, data + 2, static_cast<uint32_t>(size - 2));
  if (out && len > expected) __builtin_trap();
  return 0;
}
