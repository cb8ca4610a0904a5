// Profile text from disk: reading any key must be safe, and a write followed by a read must
// give back the written value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string value;
  for (const char* section : {"a", "SKIN", "throwwait"}) {
    for (const char* key : {"k", "Path", "1025"}) {
      if (plat::FindIniValue(text, section, key, value)) plat::ParseIniInt(value);
    }
  }
  if (!plat::SetIniValue(text, "throwwait", "1025", "42")) std::abort();
  if (!plat::FindIniValue(text, "THROWWAIT", "1025", value) || value != "42") std::abort();
  return 0;
}
