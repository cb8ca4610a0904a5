// The key store's file: any bytes must parse safely, and the canonical form must be stable
// (writing back what was read changes nothing more the second time).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string once = plat::registry::NormaliseStoreText(text);
  if (plat::registry::NormaliseStoreText(once) != once) std::abort();
  return 0;
}
