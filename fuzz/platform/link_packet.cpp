// Feeds arbitrary bytes to the hall-link packet reader.
#include <cstddef>
#include <cstdint>

#include "platform/link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto p = plat::link::Packet::Decode(data, size);
  if (p) {
    std::vector<uint8_t> again = p->Encode();
    if (again.size() != size) __builtin_trap();
  }
  return 0;
}
