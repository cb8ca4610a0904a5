// Runs the text helpers that read skin and ini values (numbers, quoted names, comma lists, file
// names) over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* p = text.c_str();  // the helpers read up to the first zero byte
  (void)engine::TextToInt(p);
  (void)engine::StripQuotes(p);
  (void)engine::GetFileExtLower(p);
  (void)engine::GetFileBaseName(p);
  (void)engine::GetFileNameLowerExt(p);
  std::vector<std::string> parts;
  engine::SplitCommaList(p, &parts);
  std::vector<engine::StringValue> values;
  engine::StringValue::SplitValueList(p, &values);
  for (const auto& v : values) (void)v.AsBool();
  if (parts.size() != values.size()) __builtin_trap();
  engine::LowerCaseInPlace(text.data());
  return 0;
}
