// qdzv-pps: encodes a picture file (any format the engine shows, named by its extension; every
// frame of an animation) as a .pps picture.
//   qdzv-pps [--mode N] [--hotspot X,Y] input output.pps
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/pps_image.h"
#include "platform/image_decode.h"

namespace {

// Returns 2, so a caller can tell a wrong command line from a picture that failed, which exits
// with 1.
int Usage() {
  std::fprintf(stderr,
               "usage: qdzv-pps [--mode 1-6] [--hotspot X,Y] input output.pps\n"
               "  --mode     compression: 1 raw, 2 empty, 3 run-length, 4 run-length and zlib,\n"
               "             5 zlib, 6 the smaller of run-length and zlib (default)\n"
               "  --hotspot  cursor hot spot stored with the picture\n");
  return 2;
}

// A comma may end the number as well as the end of the text, so the X of "12,34" is parsed
// straight from the whole argument. Text without digits leaves end at text and fails. A number too
// large for long is clamped by strtol and then falls outside lo..hi. The value is stored before
// the last check, so *out may have changed even when the result is false.
bool ParseInt(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < lo || v > hi) return false;
  *out = v;
  return *end == '\0' || *end == ',';
}

// The picture format a file's extension names.
bool FormatOf(const std::string& path, plat::ImageFormat* out) {
  struct Row {
    const char* extension;
    plat::ImageFormat format;
  };
  static constexpr Row kRows[] = {
      {"png", plat::ImageFormat::Png},   {"jpg", plat::ImageFormat::Jpeg},
      {"jpeg", plat::ImageFormat::Jpeg}, {"gif", plat::ImageFormat::Gif},
      {"bmp", plat::ImageFormat::Bmp},   {"ico", plat::ImageFormat::Icon},
      {"tif", plat::ImageFormat::Tiff},  {"tiff", plat::ImageFormat::Tiff},
      {"tga", plat::ImageFormat::Targa}, {"mng", plat::ImageFormat::Mng},
      {"pcx", plat::ImageFormat::Pcx},   {"wbmp", plat::ImageFormat::Wbmp},
      {"wmf", plat::ImageFormat::Wmf},
  };
  // Searching for the slash too keeps a dot in a folder name from counting: "a.b/pic" stops at the
  // slash and has no extension.
  const size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Row& row : kRows) {
    if (ext == row.extension) {
      *out = row.format;
      return true;
    }
  }
  return false;
}

// Reads every frame of the input, composed to full frames of one size, into one true-colour
// picture.
bool ReadPicture(const std::string& path, engine::ImageData* out, std::string* error) {
  plat::ImageFormat format;
  if (!FormatOf(path, &format)) {
    *error = "no picture format for this file name";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be read";
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  plat::DecodedImage picture;
  if (!plat::DecodeImage(bytes.data(), bytes.size(), format, &picture, error)) return false;

  const size_t w = static_cast<size_t>(picture.width);
  const size_t h = static_cast<size_t>(picture.height);
  const size_t frames = static_cast<size_t>(picture.frameCount);
  // Width, height and frame count are stored in 16 bits below, so larger values have to be refused
  // before the casts.
  if (w == 0 || h == 0 || w > 0xffff || h > 0xffff || frames == 0 || frames > 0xffff) {
    *error = "picture size outside 1..65535 pixels or too many frames";
    return false;
  }
  // The product needs 64 bits: three factors of 65535 give about 2.8e14, and four bytes for each
  // pixel still fit.
  const uint64_t pixelCount = static_cast<uint64_t>(w) * h * frames;
  if (pixelCount * 4 > engine::kPpsMaxDecodedSize) {
    *error = "picture too large";
    return false;
  }

  engine::ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = static_cast<uint16_t>(frames);
  img.byteSize = static_cast<uint32_t>(pixelCount * 4);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  uint8_t* dst = img.pixels.get();
  bool alpha = picture.alpha;
  // An indexed pixel takes step bytes, the palette index first and then the alpha if there is one.
  // With a step of 2, pixel 3 has its index at byte 6 and its alpha at byte 7.
  if (picture.palette) {
    // Palette pictures become true colour: the entry's colour, and the pixel's alpha or, without
    // an alpha plane, none for the transparent index.
    const size_t step = static_cast<size_t>(picture.BytesPerPixel());
    const int entries = picture.PaletteCount();
    for (uint64_t i = 0; i < pixelCount; ++i, dst += 4) {
      const int index = picture.pixels[i * step];
      // An index past the end of the palette gives black instead of reading outside the table. The
      // output order is blue, green, red, alpha, so the palette's red, green, blue are swapped.
      const uint8_t* rgb = index < entries ? &picture.paletteRgb[index * 3u] : nullptr;
      dst[0] = rgb ? rgb[2] : 0;
      dst[1] = rgb ? rgb[1] : 0;
      dst[2] = rgb ? rgb[0] : 0;
      dst[3] = picture.alpha ? picture.pixels[i * step + 1]
                             : (index == picture.transparentIndex ? 0 : 255);
      // One pixel that is not fully opaque is enough to mark the whole picture as having alpha,
      // which covers a used transparent index.
      alpha = alpha || dst[3] != 255;
    }
  } else {
    // The bytes are copied unchanged, so this branch relies on the decoder giving four bytes per
    // pixel in the order written above.
    std::copy_n(picture.pixels.data(), img.byteSize, dst);
  }
  img.flags = alpha ? engine::kImageAlpha : 0;
  if (frames > 1) {
    // Animation delays are hundredths of a second; an unset one shows for 40 ms.
    img.flags |= engine::kImageDelays;
    img.delays = std::make_unique<uint32_t[]>(frames);
    for (size_t f = 0; f < frames; ++f) {
      // A frame beyond the end of the delay list counts as unset. A delay of 7 becomes 70 ms, and
      // 0 becomes 40 ms.
      const uint32_t d = f < picture.delays.size() ? picture.delays[f] : 0;
      img.delays[f] = d ? d * 10u : 40u;
    }
  }
  *out = std::move(img);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long mode = engine::kPpsSmallest;
  bool hotSpot = false;
  long hotX = 0, hotY = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, fails this test and ends in the usage message
    // through the '-' branch below. A lone "-" is taken as a file name.
    if (arg == "--mode" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 1, 6, &mode)) return Usage();
    } else if (arg == "--hotspot" && i + 1 < argc) {
      const char* v = argv[++i];
      const char* comma = std::strchr(v, ',');
      // X is read up to the comma and Y from the character after it, so "3,-4" gives 3 and -4. The
      // limits are those of int16_t, so the later casts lose nothing.
      if (comma == nullptr || !ParseInt(v, -32768, 32767, &hotX) ||
          !ParseInt(comma + 1, -32768, 32767, &hotY)) {
        return Usage();
      }
      hotSpot = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Usage();

  engine::ImageData img;
  std::string error;
  if (!ReadPicture(files[0], &img, &error)) {
    std::fprintf(stderr, "qdzv-pps: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  if (hotSpot) {
    // The flag is added with OR, since ReadPicture has already set the alpha and delay flags.
    img.flags |= engine::kImageHotSpot;
    img.hotX = static_cast<int16_t>(hotX);
    img.hotY = static_cast<int16_t>(hotY);
  }
  const std::vector<uint8_t> pps = engine::WritePps(img, static_cast<int>(mode));
  // Encoding is checked before the output is opened, so a failure here leaves an existing output
  // file as it was.
  if (pps.empty()) {
    std::fprintf(stderr, "qdzv-pps: %s: cannot be encoded\n", files[0].c_str());
    return 1;
  }
  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pps.data()), static_cast<std::streamsize>(pps.size()));
  // Closing flushes the buffered data, so the test below also catches a late write error, besides
  // a failed open or write.
  out.close();
  if (!out) {
    std::fprintf(stderr, "qdzv-pps: cannot write %s\n", files[1].c_str());
    return 1;
  }
  return 0;
}
