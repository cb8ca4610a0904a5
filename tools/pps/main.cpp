// qdzv-pps: encodes a picture file (PNG, or any format GraphicsMagick reads; every frame of an
// animation) as a .pps picture.
//   qdzv-pps [--mode N] [--hotspot X,Y] input output.pps
#include <Magick++.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/pps_image.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qdzv-pps [--mode 1-6] [--hotspot X,Y] input output.pps\n"
               "  --mode     compression: 1 raw, 2 empty, 3 run-length, 4 run-length and zlib,\n"
               "             5 zlib, 6 the smaller of run-length and zlib (default)\n"
               "  --hotspot  cursor hot spot stored with the picture\n");
  return 2;
}

bool ParseInt(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || v < lo || v > hi) return false;
  *out = v;
  return *end == '\0' || *end == ',';
}

// Reads every frame of the input, composed to full frames of one size, into one picture.
bool ReadPicture(const std::string& path, engine::ImageData* out, std::string* error) {
  std::list<Magick::Image> raw;
  Magick::readImages(&raw, path);
  if (raw.empty()) {
    *error = "no picture in the file";
    return false;
  }
  // Animation frames may store only what changed; composed, every frame is a whole picture.
  std::list<Magick::Image> frames;
  if (raw.size() > 1) {
    Magick::coalesceImages(&frames, raw.begin(), raw.end());
  } else {
    frames = std::move(raw);
  }
  const size_t w = frames.front().columns();
  const size_t h = frames.front().rows();
  if (w == 0 || h == 0 || w > 0xffff || h > 0xffff || frames.size() > 0xffff) {
    *error = "picture size outside 1..65535 pixels or too many frames";
    return false;
  }
  const uint64_t frameBytes = static_cast<uint64_t>(w) * h * 4;
  const uint64_t total = frameBytes * frames.size();
  if (total > engine::kPpsMaxDecodedSize) {
    *error = "picture too large";
    return false;
  }
  bool alpha = false;
  for (const Magick::Image& f : frames) alpha = alpha || f.matte();

  engine::ImageData img;
  img.width = static_cast<uint16_t>(w);
  img.height = static_cast<uint16_t>(h);
  img.frameCount = static_cast<uint16_t>(frames.size());
  img.byteSize = static_cast<uint32_t>(total);
  img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
  img.flags = alpha ? engine::kImageAlpha : 0;
  if (frames.size() > 1) {
    img.flags |= engine::kImageDelays;
    img.delays = std::make_unique<uint32_t[]>(frames.size());
  }
  size_t i = 0;
  for (Magick::Image& f : frames) {
    if (f.columns() != w || f.rows() != h) {
      *error = "frames of different sizes";
      return false;
    }
    uint8_t* dst = img.pixels.get() + frameBytes * i;
    f.write(0, 0, w, h, "BGRA", Magick::CharPixel, dst);
    if (!f.matte()) {
      for (uint64_t k = 3; k < frameBytes; k += 4) dst[k] = 255;
    }
    // Animation delays are hundredths of a second; an unset one shows for 40 ms.
    if (img.delays) img.delays[i] = f.animationDelay() ? f.animationDelay() * 10u : 40u;
    ++i;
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
    if (arg == "--mode" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 1, 6, &mode)) return Usage();
    } else if (arg == "--hotspot" && i + 1 < argc) {
      const char* v = argv[++i];
      const char* comma = std::strchr(v, ',');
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

  Magick::InitializeMagick(argv[0]);
  engine::ImageData img;
  std::string error;
  try {
    if (!ReadPicture(files[0], &img, &error)) {
      std::fprintf(stderr, "qdzv-pps: %s: %s\n", files[0].c_str(), error.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qdzv-pps: %s: %s\n", files[0].c_str(), e.what());
    return 1;
  }
  if (hotSpot) {
    img.flags |= engine::kImageHotSpot;
    img.hotX = static_cast<int16_t>(hotX);
    img.hotY = static_cast<int16_t>(hotY);
  }
  const std::vector<uint8_t> pps = engine::WritePps(img, static_cast<int>(mode));
  if (pps.empty()) {
    std::fprintf(stderr, "qdzv-pps: %s: cannot be encoded\n", files[0].c_str());
    return 1;
  }
  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pps.data()), static_cast<std::streamsize>(pps.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "qdzv-pps: cannot write %s\n", files[1].c_str());
    return 1;
  }
  return 0;
}
