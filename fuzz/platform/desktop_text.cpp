// Text from the desktop (typing, the clipboard) turned into GBK: whatever the bytes, the result
// is well-formed one- and two-byte GBK, and typed text comes out as exactly those bytes.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"

namespace {

void CheckGbk(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (c < 0x81 || c > 0xFE || i + 1 >= text.size()) std::abort();
    const unsigned char t = static_cast<unsigned char>(text[++i]);
    if (t < 0x40 || t > 0xFE || t == 0x7F) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string utf8(reinterpret_cast<const char*>(data), size);
  const std::string dropped = plat::DesktopTextToGbk(utf8, 0);
  const std::string replaced = plat::DesktopTextToGbk(utf8, '?');
  CheckGbk(dropped);
  CheckGbk(replaced);
  if (dropped.size() > replaced.size()) std::abort();

  // The same bytes as one typed-text event (cut to what an event holds, at a zero byte).
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = 1;
  if (size)
    std::memcpy(e.text.text, data, size < sizeof e.text.text - 1 ? size : sizeof e.text.text - 1);
  plat::InputTranslator translator(1, false);
  std::vector<plat::InputMessage> out;
  translator.Translate(e, false, out);
  std::string typed;
  for (const plat::InputMessage& m : out) {
    if (m.code != plat::kMsgChar || m.w > 0xFF) std::abort();
    typed.push_back(static_cast<char>(m.w));
  }
  if (typed != plat::DesktopTextToGbk(e.text.text, 0)) std::abort();
  return 0;
}
