/*
 * Computes the three hashes of a resource name and orders the resulting keys. MakeResKey runs each
 * function over the whole name, and ResKeyLess compares the stored words. All arithmetic is on
 * unsigned 32-bit words, so overflow wraps by definition.
 */
#include "engine/core/res_key.h"

namespace engine {

namespace {
// A name byte as a signed char widened to 32 bits, then taken as an unsigned word.
inline uint32_t SignedByte(char c) {
  // Byte 0xC4 becomes 0xFFFFFFC4 here, while Hash31 adds it as 196.
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}
}  // namespace

int32_t RSHash(const char* name) {
  uint32_t hash = 0;
  uint32_t a = 63689;
  for (const char* p = name ? name : ""; *p; ++p) {
    hash = hash * a + SignedByte(*p);
    a *= 378551u;
  }
  return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}

int32_t JSHash(const char* name) {
  uint32_t hash = 1315423911u;
  for (const char* p = name ? name : ""; *p; ++p) {
    hash ^= (hash << 5) + (hash >> 2) + SignedByte(*p);
  }
  return static_cast<int32_t>(hash & 0x7FFFFFFFu);
}

uint32_t Hash31(const char* name) {
  uint32_t hash = 0;
  for (const char* p = name ? name : ""; *p; ++p) {
    // For "ab": 97 * 31 + 98 = 3105.
    hash = hash * 31u + static_cast<unsigned char>(*p);
  }
  return hash;
}

ResKey* MakeResKey(ResKey* out, const char* name) {
  out->rs = static_cast<uint32_t>(RSHash(name));
  out->js = static_cast<uint32_t>(JSHash(name));
  out->h31 = Hash31(name);
  return out;
}

bool ResKeyLess(const ResKey& a, const ResKey& b) {
  if (a.rs != b.rs) return a.rs < b.rs;
  // Later words only break ties, so keys are equivalent only when all three match.
  if (a.js != b.js) return a.js < b.js;
  return a.h31 < b.h31;
}

}  // namespace engine
