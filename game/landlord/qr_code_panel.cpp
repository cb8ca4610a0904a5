/*
 * Takes the text out of a server block, has libqrencode turn it into modules and paints those as a
 * complete bitmap file in memory. A failure at any step before painting gives an empty result,
 * with the module count left at 0.
 */
#include "game/landlord/qr_code_panel.h"

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace qrpanel {
namespace {

// Bytes go out lowest first, as the bitmap format wants, whatever the byte order of the machine.
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Lets unique_ptr release the library's object on each return path.
struct CodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::string ReadQrText(const uint8_t* block, size_t length) {
  // Also guards the subtraction below, which would wrap for a block shorter than the offset.
  if (block == nullptr || length <= kQrTextOffset) return {};
  const char* text = reinterpret_cast<const char*>(block + kQrTextOffset);
  const size_t room = length - kQrTextOffset;
  const void* end = std::memchr(text, 0, room);
  const size_t n = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text) : room;
  return std::string(text, n);
}

std::vector<uint8_t> BuildQrBitmap(const std::string& text, int* modules) {
  if (modules != nullptr) *modules = 0;
  if (text.empty()) return {};
  // The encoder reads a zero-terminated text; std::string keeps one after its bytes, and a text
  // with an inner zero would be cut there, so it is refused instead of encoded short.
  if (text.find('\0') != std::string::npos) return {};
  std::unique_ptr<QRcode, CodeFree> code(
      QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
  if (!code || code->width <= 0 || code->data == nullptr) return {};

  const int w = code->width;
  const size_t side = static_cast<size_t>(w) * kModulePixels;
  const size_t rowBytes = 3 * side;  // 24 w, always a multiple of 4
  const size_t pixelBytes = rowBytes * side;
  // Zero filling covers the header fields not written below, such as compression. For 21 modules
  // the side is 168 pixels, a row 504 bytes and the file 54 + 504 * 168 = 84726 bytes.
  std::vector<uint8_t> file(kBitmapHeaderBytes + pixelBytes, 0);

  uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  PutU32(h + 2, static_cast<uint32_t>(file.size()));
  PutU32(h + 10, static_cast<uint32_t>(kBitmapHeaderBytes));
  PutU32(h + 14, 40);
  PutU32(h + 18, static_cast<uint32_t>(side));
  PutU32(h + 22, static_cast<uint32_t>(-static_cast<int32_t>(side)));  // rows top-down
  PutU16(h + 26, 1);
  PutU16(h + 28, 24);

  uint8_t* pixels = h + kBitmapHeaderBytes;
  std::memset(pixels, 0xFF, pixelBytes);
  for (int my = 0; my < w; ++my) {
    for (int mx = 0; mx < w; ++mx) {
      // The lowest bit of a module byte is its colour, 1 for dark; the library keeps other flags
      // in the higher bits.
      if ((code->data[static_cast<size_t>(my) * w + mx] & 1) == 0) continue;
      for (int py = 0; py < kModulePixels; ++py) {
        uint8_t* row = pixels + (static_cast<size_t>(my) * kModulePixels + py) * rowBytes;
        std::memset(row + static_cast<size_t>(mx) * kModulePixels * 3, 0, kModulePixels * 3);
      }
    }
  }
  if (modules != nullptr) *modules = w;
  return file;
}

}  // namespace qrpanel
