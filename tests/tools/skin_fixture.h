// Shared access to the skin the build generated, and to the generator's fonts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/skingen/canvas.h"
#include "tools/skingen/engine_io.h"
#include "tools/skingen/manifest.h"
#include "tools/skingen/picture.h"

namespace skintest {

inline skin::FontFiles TestFonts() {
  return {QDZV_FONT_CJK, QDZV_FONT_COND, QDZV_FONT_SANS, QDZV_FONT_SERIF};
}

// One pack of the generated skin, read whole.
struct LoadedPack {
  std::string file;  // UTF-8 path
  std::vector<uint8_t> bytes;
  std::vector<skin::PackRecord> records;
  uint32_t entryCount = 0, indexCount = 0;
  bool ok = false;
};

// The nine packs, loaded once.
const std::vector<LoadedPack>& Packs();
// The bytes stored under a full name (title + kind ending, GBK), searched in every pack; the
// pack index comes back in *pack. False when no pack holds the name.
bool Find(const std::string& fullName, std::vector<uint8_t>* bytes,
          const skin::PackRecord** rec = nullptr, int* pack = nullptr);
// A picture by title, decoded by the engine's codec.
bool Picture(const std::string& title, skin::Picture* out);

// Reads back a 16-bit mono PCM WAVE file; false when it is not one.
bool ReadWav(const std::vector<uint8_t>& file, std::vector<int16_t>* samples, int* rate);

}  // namespace skintest
