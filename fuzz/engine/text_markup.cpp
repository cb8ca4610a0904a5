// Texts with font tags, as chat lines and server notices bring them: laid out, measured, drawn
// into a small canvas and fitted into a box. The first bytes choose the width, size and wrap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/font_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  static engine::FontEngine* engine = new engine::FontEngine();
  engine::FontState s;
  s.size = 1 + data[0] % 40;
  s.weight = 400;
  s.wrap = data[1] & 1;
  s.pitch = (data[1] >> 1) % 5;
  s.opacity = 255;
  const int width = data[2] % 97;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  text = text.c_str();  // the engine reads up to the first NUL, as callers hand it texts
  engine->SetState(s);
  engine->MeasureText(width, text.c_str());
  std::vector<uint8_t> canvas(static_cast<size_t>(width) * 24 * 4 + 4);
  engine->SetState(s);
  engine->DrawText(canvas.data(), width, 24, 0, 0, text.c_str());
  engine->ParseTag(text.data(), static_cast<int>(text.size()));
  std::string fitted = text;
  engine::FontState f = s;
  engine->FitTextToBox(width, 24, fitted, f, 0, 0, data[0] & 0x40 ? 16 : 0);
  return 0;
}
