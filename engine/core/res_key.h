// Resource keys: a resource name is turned once into three 32-bit hashes of its bytes, and every
// resource and image index is keyed by that triple instead of by the string. Pack indexes store
// the same words, so the hash functions are part of the pack file format and must not change.
#pragma once

#include <cstdint>

namespace engine {

struct ResKey {
  uint32_t rs = 0;   // RSHash of the name
  uint32_t js = 0;   // JSHash of the name
  uint32_t h31 = 0;  // Hash31 of the name

  friend bool operator==(const ResKey&, const ResKey&) = default;
};

// Bytes enter RSHash and JSHash as signed chars (sign-extended to 32 bits) and Hash31 as
// unsigned bytes; names above 0x7F (GBK text) depend on that difference. A null name hashes as
// the empty name.
int32_t RSHash(const char* name);   // 0 .. 0x7FFFFFFF
int32_t JSHash(const char* name);   // 0 .. 0x7FFFFFFF
uint32_t Hash31(const char* name);  // no mask

ResKey* MakeResKey(ResKey* out, const char* name);
inline ResKey MakeResKey(const char* name) {
  ResKey key;
  MakeResKey(&key, name);
  return key;
}

// Order of every map keyed by ResKey: rs, then js, then h31, unsigned.
bool ResKeyLess(const ResKey& a, const ResKey& b);

struct ResKeyOrder {
  bool operator()(const ResKey& a, const ResKey& b) const { return ResKeyLess(a, b); }
};

}  // namespace engine
