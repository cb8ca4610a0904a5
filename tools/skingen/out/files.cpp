/*
 * Encodes pictures as BMP and PNG bytes in memory, and separately reads and writes whole files.
 * The three BMP functions share one template and differ in the pixel lookup they hand it and in
 * whether the colour key is used. The PNG path builds filtered rows, compresses them with zlib and
 * wraps the result in checksummed chunks. The encoders never touch the disk: a caller passes their
 * bytes to WriteIfChanged, which compares them with the old file through ReadWhole.
 */
#include "tools/skingen/out/files.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace skin {
namespace {

// Low byte first, as BMP headers need: 54 in 4 bytes comes out as 36 00 00 00 in hex.
void Le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// High byte first, the order PNG uses for its lengths, dimensions and checksums.
void Be(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes rows of a w x h image given by pixel(x, y) -> straight BGRA pointer.
// Pixels with alpha below 128 become the colour key when keyed.
template <typename PixelFn>
std::vector<uint8_t> Bmp24(int w, int h, uint32_t background, PixelFn pixel, bool keyed = false) {
  // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t dataBytes = stride * h;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; the same sum is the offset of the
  // pixels below.
  Le(out, 54 + dataBytes, 4);
  Le(out, 0, 4);
  Le(out, 54, 4);
  Le(out, 40, 4);
  Le(out, w, 4);
  // A positive height declares the rows bottom-up, so the loop below must start at the last row.
  Le(out, h, 4);
  Le(out, 1, 2);
  Le(out, 24, 2);
  Le(out, 0, 4);
  Le(out, dataBytes, 4);
  Le(out, 2835, 4);
  Le(out, 2835, 4);
  Le(out, 0, 4);
  Le(out, 0, 4);
  const int bg[3] = {static_cast<int>(background & 0xFF),
                     static_cast<int>((background >> 8) & 0xFF),
                     static_cast<int>((background >> 16) & 0xFF)};
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = pixel(x, y);
      // The key is written unblended, because a mixed colour would no longer equal it. Pixels that
      // pass the test still blend with the background.
      if (keyed && p[3] < 128) {
        out.insert(out.end(), {static_cast<uint8_t>(kColourKey & 0xFF),
                               static_cast<uint8_t>((kColourKey >> 8) & 0xFF),
                               static_cast<uint8_t>(kColourKey >> 16)});
        continue;
      }
      // Straight-alpha blend, with 127 added to round to nearest: 200 over 100 at alpha 128 gives
      // 38427 / 255 = 150.
      for (int c = 0; c < 3; ++c)
        out.push_back(static_cast<uint8_t>((p[c] * p[3] + bg[c] * (255 - p[3]) + 127) / 255));
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// The length counts the data alone, while the CRC covers type and data; start is therefore taken
// after the length is written.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> BmpFile(const Picture& p, int frame, uint32_t background) {
  return Bmp24(p.width, p.height, background, [&](int x, int y) { return p.Pixel(frame, x, y); });
}

std::vector<uint8_t> BmpFileKeyed(const Picture& p, int frame, uint32_t background) {
  return Bmp24(
      p.width, p.height, background, [&](int x, int y) { return p.Pixel(frame, x, y); }, true);
}

std::vector<uint8_t> BmpStrip(const Picture& p, uint32_t background) {
  // The strip is read as one wide image: with frames 10 wide, x = 23 is column 3 of frame 2.
  return Bmp24(p.width * p.frames, p.height, background,
               [&](int x, int y) { return p.Pixel(x / p.width, x % p.width, y); });
}

std::vector<uint8_t> PngFile(const Picture& p) {
  std::vector<uint8_t> raw;
  raw.reserve((static_cast<size_t>(p.width) * 4 + 1) * p.height);
  for (int y = 0; y < p.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = p.Pixel(0, x, y);
      // Pixels are stored as BGRA and PNG wants RGBA, so red and blue change places.
      raw.insert(raw.end(), {s[2], s[1], s[0], s[3]});
    }
  }
  // size goes in as the buffer's capacity and comes back as the compressed length, to which the
  // buffer is then cut.
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> z(size);
  compress2(z.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
  z.resize(size);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be(ihdr, p.width);
  Be(ihdr, p.height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

// Opening at the end makes tellg give the size. An empty file succeeds with no bytes; a file that
// cannot be opened leaves *bytes as it was.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes->data()), size);
  return static_cast<bool>(in);
}

// The new bytes go to a neighbouring ".new" file that is then renamed over the target, so a failed
// write leaves the old file in place. *error is set only when the result is false.
bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
  std::vector<uint8_t> old;
  if (ReadWhole(path, &old) && old == bytes) return true;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temp = path + ".new";
  {
    // The inner block closes the stream before the rename, since Windows may refuse to rename a
    // file that is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write '" + temp + "'";
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = "cannot replace '" + path + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace skin
