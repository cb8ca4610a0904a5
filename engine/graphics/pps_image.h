// The engine's own picture format, ".pps": one picture with all its frames, true colour or
// palette indexes, each with an optional alpha plane. Each frame is stored as one or two planes,
// compressed by the file's mode (run-length, zlib, or the smaller of the two), optionally as the
// exclusive-or with the previous frame. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/image.h"

namespace engine {

// Compression modes (header byte 3).
enum PpsMode : int {
  kPpsRaw = 1,       // the decoded frame unchanged
  kPpsEmpty = 2,     // no pixel data
  kPpsRle = 3,       // run-length colour and alpha planes
  kPpsRleZlib = 4,   // run-length colour plane, zlib alpha plane
  kPpsZlib = 5,      // zlib colour and alpha planes
  kPpsSmallest = 6,  // colour plane run-length or zlib, whichever is smaller; zlib alpha plane
};

// Frame flag bits.
inline constexpr uint32_t kPpsFramePalette = 0x01;
inline constexpr uint32_t kPpsFrameAlpha = 0x04;
inline constexpr uint32_t kPpsFrameRle = 0x10;
inline constexpr uint32_t kPpsFrameZlib = 0x20;
inline constexpr uint32_t kPpsFrameXor = 0x40;

inline constexpr size_t kPpsHeaderSize = 32;
inline constexpr size_t kPpsFrameHeaderSize = 20;
inline constexpr size_t kPpsPaletteBlockSize = 32;
// Largest decoded picture a file may describe (all frames together). A file's few bytes can
// claim an enormous picture (mode 2 frames carry no data at all), so the claim is bounded
// before anything is allocated for it.
inline constexpr uint32_t kPpsMaxDecodedSize = 256u << 20;

struct PpsFileHeader {
  uint8_t mode = 0;
  uint32_t flags = 0;
  uint16_t frameCount = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t colorKey = 0;
  uint32_t decodedSize = 0;
  uint32_t fileSize = 0;
  uint16_t paletteCount = 0;
};

struct PpsFrameHeader {
  uint32_t flags = 0;
  uint32_t delay = 0;
  uint32_t sizeA = 0;
  uint32_t sizeB = 0;
  uint32_t decodedSize = 0;
};

class PpsImage {
 public:
  // Decodes a file image of size bytes into out. Returns the decoded size of all frames, or 0
  // when the data is not a well-formed picture (out is then left untouched and the reason is
  // logged). Serial, frame columns and timestamp are left to the caller.
  static uint32_t Parse(const uint8_t* data, size_t size, ImageData* out);
  // As Parse, but hands back the reason for a refusal instead of logging it.
  static uint32_t Parse(const uint8_t* data, size_t size, ImageData* out, std::string* error);

  // Decodes one frame. data holds the frame's planes (dataSize bytes, at least sizeA + sizeB),
  // prev the previous decoded frame or null, out the frame's place in the pixel block (the frame
  // header's decoded size, which the caller has checked). Returns false for malformed planes.
  static bool DecodeFrame(const uint8_t* data, size_t dataSize, const uint8_t* prev, uint8_t* out,
                          const PpsFileHeader& file, const PpsFrameHeader& frame, int mode);

  // Encodes a picture into a whole file image. paletteBlock is the 32-byte block written for
  // pictures with kImagePaletteBlock (null writes zeros). An empty result means the picture or
  // the mode cannot be encoded (missing pixels, a pixel block smaller than its frames, a grid
  // layout, a mode outside 1..6).
  static std::vector<uint8_t> Encode(const ImageData& image, const uint8_t* paletteBlock, int mode);

  // Writes a file image to path (engine path form, '/' or '\'). Returns 1 when the whole image
  // was written, 0 for a wrong magic, a size field that disagrees with the image, or a failed
  // write.
  static int Save(const std::vector<uint8_t>& fileImage, const char* path);
};

// Encodes a picture as a .pps file image in the given mode (6, the smallest, by default).
inline std::vector<uint8_t> WritePps(const ImageData& image, int mode = kPpsSmallest) {
  return PpsImage::Encode(image, nullptr, mode);
}

// Run-length coding of count units of unitSize bytes (3 for colour triplets, 1 for index and
// alpha planes).
std::vector<uint8_t> PpsRleEncode(const uint8_t* units, size_t count, int unitSize);
// Decodes a run-length plane of inSize bytes into exactly count units, placing unit i at
// out + i * outStride (unit and stride: 3 and 3, 3 and 4, 1 and 1, 2 or 4). Colour triplets placed
// 4 bytes apart become whole pixels with alpha 255. Returns false when the tokens run past the
// input or describe more or fewer units than count.
bool PpsRleDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t count, int unitSize,
                  int outStride);

}  // namespace engine
