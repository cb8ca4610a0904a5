// Small picture files written byte by byte for the decoder tests: a GIF with frames, delays and
// a transparent index, a 16-colour BMP and an icon with two pictures; and any format the
// library can write, made from BGRA pixels.
#pragma once

#include <Magick++.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imgtest {

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

struct GifFrame {
  std::vector<uint8_t> indexes;  // width × height, rows top to bottom
  uint16_t delay = 0;            // hundredths of a second
  int transparent = -1;
};

// A GIF of frames of the screen's size over one global palette (0xRRGGBB entries, a power of
// two of them). Codes are 9 bits wide: every pixel is a literal and a clear code comes often
// enough that the code width never grows.
inline std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint32_t>& palette,
                                    const std::vector<GifFrame>& frames) {
  std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  Put16(v, w);
  Put16(v, h);
  v.push_back(static_cast<uint8_t>(0x80 | 0x70 | (bits - 1)));
  v.push_back(0);
  v.push_back(0);
  for (size_t i = 0; i < (1u << bits); ++i) {
    const uint32_t c = i < palette.size() ? palette[i] : 0;
    v.push_back((c >> 16) & 255);
    v.push_back((c >> 8) & 255);
    v.push_back(c & 255);
  }
  if (frames.size() > 1) {  // loop forever
    const uint8_t app[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                           'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    v.insert(v.end(), app, app + sizeof app);
  }
  for (const GifFrame& f : frames) {
    v.insert(v.end(), {0x21, 0xF9, 4});
    v.push_back(static_cast<uint8_t>((1 << 2) | (f.transparent >= 0 ? 1 : 0)));
    Put16(v, f.delay);
    v.push_back(static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0));
    v.push_back(0);
    v.push_back(0x2C);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, w);
    Put16(v, h);
    v.push_back(0);
    v.push_back(8);  // minimum code size: clear 256, end 257
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int nbits = 0;
    auto emit = [&](uint32_t code) {
      acc |= code << nbits;
      nbits += 9;
      while (nbits >= 8) {
        bytes.push_back(acc & 255);
        acc >>= 8;
        nbits -= 8;
      }
    };
    int run = 0;
    emit(256);
    for (uint8_t p : f.indexes) {
      if (run == 200) {
        emit(256);
        run = 0;
      }
      emit(p);
      ++run;
    }
    emit(257);
    if (nbits > 0) bytes.push_back(acc & 255);
    for (size_t at = 0; at < bytes.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bytes.size() - at);
      v.push_back(static_cast<uint8_t>(n));
      v.insert(v.end(), bytes.begin() + at, bytes.begin() + at + n);
    }
    v.push_back(0);
  }
  v.push_back(0x3B);
  return v;
}

// An uncompressed 4-bit BMP, rows bottom to top as the format keeps them.
inline std::vector<uint8_t> MakeBmp16(int w, int h, const std::vector<uint8_t>& indexes,
                                      const std::vector<uint32_t>& palette) {
  const int rowBytes = ((w + 1) / 2 + 3) & ~3;
  const uint32_t offset = 14 + 40 + 16 * 4;
  std::vector<uint8_t> v = {'B', 'M'};
  Put32(v, offset + rowBytes * h);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, 40);
  Put32(v, w);
  Put32(v, h);
  Put16(v, 1);
  Put16(v, 4);
  Put32(v, 0);
  Put32(v, rowBytes * h);
  Put32(v, 2835);
  Put32(v, 2835);
  Put32(v, 16);
  Put32(v, 0);
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
    v.push_back(c & 255);
    v.push_back((c >> 8) & 255);
    v.push_back((c >> 16) & 255);
    v.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < w; ++x) {
      const uint8_t i = indexes[y * w + x] & 15;
      row[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(i << 4) : i;
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

// An icon file holding 32-bit pictures, each given as its side and one BGRA value for all pixels.
inline std::vector<uint8_t> MakeIcon(const std::vector<std::pair<int, uint32_t>>& pictures) {
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(pictures.size()));
  std::vector<std::vector<uint8_t>> bodies;
  for (const auto& [side, argb] : pictures) {
    std::vector<uint8_t> b;
    Put32(b, 40);
    Put32(b, side);
    Put32(b, side * 2);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (int i = 0; i < side * side; ++i) Put32(b, argb);
    const int maskRow = ((side + 31) / 32) * 4;
    b.insert(b.end(), static_cast<size_t>(maskRow) * side, 0);
    bodies.push_back(std::move(b));
  }
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    v.push_back(static_cast<uint8_t>(pictures[i].first));
    v.push_back(static_cast<uint8_t>(pictures[i].first));
    v.push_back(0);
    v.push_back(0);
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, static_cast<uint32_t>(bodies[i].size()));
    Put32(v, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& b : bodies) v.insert(v.end(), b.begin(), b.end());
  return v;
}

// A picture of w × h BGRA pixels written by the library in the named format.
inline std::vector<uint8_t> WriteWithLibrary(const std::string& magick, int w, int h,
                                             const std::vector<uint8_t>& bgra, bool alpha) {
  Magick::InitializeMagick(nullptr);
  Magick::Image image(w, h, "BGRA", Magick::CharPixel, bgra.data());
  image.matte(alpha);
  image.magick(magick);
  if (magick == "JPEG") image.quality(100);
  Magick::Blob blob;
  image.write(&blob);
  const auto* p = static_cast<const uint8_t*>(blob.data());
  return std::vector<uint8_t>(p, p + blob.length());
}

}  // namespace imgtest
