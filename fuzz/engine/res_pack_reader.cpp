// Feeds arbitrary bytes to the pack reader as a pack in memory, walks every entry it accepts and
// loads it, and registers the same block with a resource module.
#include <cstddef>
#include <cstdint>

#include "engine/resources/pack.h"
#include "engine/resources/resource_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PackMemoryReader reader(data, size);
  if (reader.IsOpen() && reader.EntryCount() > 0) {
    reader.ResetIndex();
    do {
      const engine::PackIndexEntry e = reader.GetEntry();
      auto bytes = reader.LoadEntry(reader.Current());
      if (bytes && e.size > 0) (void)bytes[e.size - 1];
    } while (reader.NextEntry(0));
  }
  engine::ResourceModule module;
  module.AddPackMemory(data, size);
  return 0;
}
