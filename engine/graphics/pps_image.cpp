/*
 * Reads and writes the engine's pps pictures: a fixed header, an optional palette, then the frames
 * one after another, and an optional hot spot at the end. Each frame has its own small header and
 * up to two planes, one for colours or indices and one for alpha, which may be stored raw,
 * run-length coded or deflated. Parse checks every size before it allocates or reads, then decodes
 * the frames in order, because a frame may be stored as the XOR with the one before it. Encode is
 * the mirror image and keeps the smaller of the plain and the XOR form for each frame. A change to
 * the layout or the coding rules has to be made on both sides.
 */
#include "engine/graphics/pps_image.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The largest count a group can carry: 6 bits in the first byte and 8 in the second make 14 bits,
// or 16383.
constexpr uint32_t kMaxRleCount = 16383;

// The fields are little-endian and are put together byte by byte, so the pointer needs no
// alignment. None of these four helpers checks bounds; the caller has to.
uint16_t Rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Wr32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsPaletteFlags(uint32_t flags) {
  return (flags & (kImagePalette | kImagePaletteBlock)) != 0;
}

// Bytes of one decoded pixel for image flags.
uint32_t PixelBytes(uint32_t flags) {
  // A palette pixel is one index byte, followed by an alpha byte when the picture has alpha. True
  // colour takes four bytes even without alpha.
  if (IsPaletteFlags(flags)) return (flags & kImageAlpha) ? 2 : 1;
  return 4;
}

bool UnitsEqual(const uint8_t* a, const uint8_t* b, int unitSize) {
  if (unitSize == 1) return *a == *b;
  return std::memcmp(a, b, unitSize) == 0;
}

// Writes one group. The low two bits of the first byte give its kind: 0 short run, 1 short
// literal, 2 long run, 3 long literal. A run of 5 starts with 5 << 2 = 20. A literal of 200 is
// written as 35 and 3: 200 & 63 is 8, 8 << 2 | 3 is 35, and 200 >> 6 is 3. Counts must not exceed
// kMaxRleCount, or the second byte would lose bits.
void EmitGroup(std::vector<uint8_t>& out, bool run, const uint8_t* first, uint32_t count,
               int unitSize) {
  const uint8_t kind = run ? 0 : 1;
  if (count < 64) {
    out.push_back(static_cast<uint8_t>(count << 2 | kind));
  } else {
    out.push_back(static_cast<uint8_t>((count & 63) << 2 | (kind + 2)));
    out.push_back(static_cast<uint8_t>(count >> 6));
  }
  // A run stores its unit once, a literal stores all of its units.
  const size_t bytes = run ? unitSize : static_cast<size_t>(count) * unitSize;
  out.insert(out.end(), first, first + bytes);
}

std::vector<uint8_t> ZlibPlane(const uint8_t* plane, size_t size) {
  // compress needs room for the worst case and writes the real length back into len, to which the
  // buffer is then cut.
  uLongf len = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> out(len);
  if (compress(out.data(), &len, plane, static_cast<uLong>(size)) != Z_OK) return {};
  out.resize(len);
  return out;
}

// Inflates a zlib plane that must decode to exactly size bytes (its checksum checked).
bool UnzlibPlane(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // One decompressor is made per thread, reused for every plane and freed when the thread ends, so
  // threads can decode at the same time without a lock.
  static thread_local std::unique_ptr<libdeflate_decompressor, Free> d(
      libdeflate_alloc_decompressor());
  if (!d) return false;
  size_t actual = 0;
  // When it is given a place for the actual length, libdeflate also reports success for output
  // shorter than the buffer, so the length has to be compared here.
  return libdeflate_zlib_decompress(d.get(), in, inSize, out, size, &actual) ==
             LIBDEFLATE_SUCCESS &&
         actual == size;
}

// The stored planes of one frame.
struct EncodedFrame {
  // The flags of the frame's own header; XOR and, in the smallest mode, the chosen coding are
  // added after the frame is encoded.
  uint32_t flags = 0;
  // The colour or index plane, or the whole interleaved frame in raw mode.
  std::vector<uint8_t> a;
  // The alpha plane. It stays empty without alpha and in the raw and empty modes.
  std::vector<uint8_t> b;
  size_t Size() const { return a.size() + b.size(); }
};

// Encodes one decoded frame (n pixels of pixelBytes bytes) by the mode.
EncodedFrame EncodeFrame(const uint8_t* src, uint32_t n, bool palette, bool alpha, int mode) {
  EncodedFrame f;
  const uint32_t pixelBytes = palette ? (alpha ? 2 : 1) : 4;
  // Palette and alpha are repeated in every frame because Parse refuses a frame whose bits differ
  // from the picture's.
  f.flags = (palette ? kPpsFramePalette : 0) | (alpha ? kPpsFrameAlpha : 0);
  if (mode == kPpsRaw) {
    f.a.assign(src, src + static_cast<size_t>(n) * pixelBytes);
    return f;
  }
  if (mode == kPpsEmpty) return f;

  // Split into the colour or index plane and the alpha plane.
  const int unit = palette ? 1 : 3;
  // The planes are split because neighbouring colours or neighbouring alpha values repeat far more
  // often than whole mixed pixels do. Colour units are three bytes; without the alpha flag the
  // fourth byte of a pixel is not stored.
  std::vector<uint8_t> planeA(static_cast<size_t>(n) * unit);
  std::vector<uint8_t> planeB;
  if (alpha) planeB.resize(n);
  if (palette) {
    for (uint32_t i = 0; i < n; ++i) {
      planeA[i] = src[i * pixelBytes];
      if (alpha) planeB[i] = src[i * 2 + 1];
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      std::memcpy(&planeA[i * 3], src + i * 4, 3);
      if (alpha) planeB[i] = src[i * 4 + 3];
    }
  }

  // In the first three cases the mode alone tells the decoder how both planes are coded. The
  // smallest mode chooses for each frame, so it has to record its choice in the flags.
  switch (mode) {
    case kPpsRle:
      f.a = PpsRleEncode(planeA.data(), n, unit);
      if (alpha) f.b = PpsRleEncode(planeB.data(), n, 1);
      break;
    case kPpsRleZlib:
      f.a = PpsRleEncode(planeA.data(), n, unit);
      if (alpha) f.b = ZlibPlane(planeB.data(), planeB.size());
      break;
    case kPpsZlib:
      f.a = ZlibPlane(planeA.data(), planeA.size());
      if (alpha) f.b = ZlibPlane(planeB.data(), planeB.size());
      break;
    default: {  // kPpsSmallest
      std::vector<uint8_t> rle = PpsRleEncode(planeA.data(), n, unit);
      std::vector<uint8_t> z = ZlibPlane(planeA.data(), planeA.size());
      // Equal sizes go to the run-length form, which needs no inflating.
      if (rle.size() <= z.size()) {
        f.a = std::move(rle);
        f.flags |= kPpsFrameRle;
      } else {
        f.a = std::move(z);
        f.flags |= kPpsFrameZlib;
      }
      // Alpha is always deflated in this mode, so one pair of coding flags, for the first plane,
      // is enough.
      if (alpha) f.b = ZlibPlane(planeB.data(), planeB.size());
      break;
    }
  }
  return f;
}

// Places whole units from a block of inflated bytes; colour triplets 4 bytes apart become whole
// pixels with alpha 255, as the run-length path writes them.
void ScatterUnits(const uint8_t* s, size_t units, uint8_t* out, int unit, int stride) {
  if (unit == 1) {
    // Only one byte per pixel is written. The bytes between keep their values, which lets alpha be
    // laid over colours that are already in place.
    for (size_t i = 0; i < units; ++i) out[i * stride] = s[i];
  } else {
    for (size_t i = 0; i < units; ++i, s += 3) {
      const uint32_t v = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                         static_cast<uint32_t>(s[2]) << 16 | 0xff000000u;
      std::memcpy(out + i * 4, &v, 4);
    }
  }
}

// Decodes plane A or B by its coding into out with the given unit placement.
bool DecodePlane(bool rle, const uint8_t* in, size_t inSize, uint8_t* out, uint32_t n, int unit,
                 int stride) {
  // The run-length decoder can place units at any supported distance itself, so it needs no
  // temporary buffer.
  if (rle) return PpsRleDecode(in, inSize, out, n, unit, stride);
  const size_t planeSize = static_cast<size_t>(n) * unit;
  // A plane without gaps inflates straight into the picture. Otherwise, such as indices placed two
  // bytes apart, the inflater's continuous output goes to a scratch block first and is spread from
  // there.
  if (stride == unit) return UnzlibPlane(in, inSize, out, planeSize);
  auto scratch = std::make_unique_for_overwrite<uint8_t[]>(planeSize);
  if (!UnzlibPlane(in, inSize, scratch.get(), planeSize)) return false;
  ScatterUnits(scratch.get(), n, out, unit, stride);
  return true;
}

// A true-colour frame whose colour and alpha planes are both zlib streams: both are inflated,
// then every pixel is written once.
bool DecodeZlibPixels(const uint8_t* a, size_t sizeA, const uint8_t* b, size_t sizeB, uint8_t* out,
                      uint32_t n) {
  // One block holds both planes, colours first. For 100 pixels the colours take bytes 0 to 299 and
  // alpha takes 300 to 399. Nothing is written to out until both streams have inflated completely.
  auto colour = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(n) * 4);
  uint8_t* alpha = colour.get() + static_cast<size_t>(n) * 3;
  if (!UnzlibPlane(a, sizeA, colour.get(), static_cast<size_t>(n) * 3)) return false;
  if (!UnzlibPlane(b, sizeB, alpha, n)) return false;
  const uint8_t* c = colour.get();
  for (uint32_t i = 0; i < n; ++i, c += 3) {
    const uint32_t v = static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 |
                       static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(alpha[i]) << 24;
    std::memcpy(out + static_cast<size_t>(i) * 4, &v, 4);
  }
  return true;
}

}  // namespace

// Walks the units once and cuts them into runs and literals. The one-byte units A A B C C C become
// a run of 2, a literal of 1 and a run of 3, written as 8 A 5 B 12 C. No units give an empty
// result.
std::vector<uint8_t> PpsRleEncode(const uint8_t* units, size_t count, int unitSize) {
  std::vector<uint8_t> out;
  if (count == 0) return out;
  // Only a first guess to save reallocations; the vector grows when the data packs less well.
  out.reserve(count * unitSize / 4 + 16);
  auto at = [&](size_t i) { return units + i * unitSize; };
  // A unit is part of a run when it equals its left or its right neighbour.
  auto isRun = [&](size_t i) {
    return (i > 0 && UnitsEqual(at(i), at(i - 1), unitSize)) ||
           (i + 1 < count && UnitsEqual(at(i), at(i + 1), unitSize));
  };
  size_t i = 0;
  bool runI = isRun(0);
  while (i < count) {
    size_t j = i + 1;
    bool runJ = j < count ? isRun(j) : false;
    // A group ends at the count limit, where the kind changes, or, inside a run, where the value
    // changes. The last test is what separates A A B B, since all four units count as part of a
    // run.
    while (j < count && j - i < kMaxRleCount && runJ == runI &&
           (!runI || UnitsEqual(at(j), at(i), unitSize))) {
      ++j;
      runJ = j < count ? isRun(j) : false;
    }
    EmitGroup(out, runI, at(i), static_cast<uint32_t>(j - i), unitSize);
    i = j;
    // The answer for the unit that starts the next group is already known and is carried over
    // instead of being worked out again.
    runI = runJ;
  }
  return out;
}

namespace {

// Places one unit. Colour triplets placed 4 bytes apart are written as whole pixels with alpha
// 255; an alpha plane decoded afterwards replaces that byte.
template <int Unit, int Stride>
inline void PutUnit(uint8_t* o, const uint8_t* u) {
  if constexpr (Unit == 3 && Stride == 4) {
    const uint32_t v = static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 |
                       static_cast<uint32_t>(u[2]) << 16 | 0xff000000u;
    std::memcpy(o, &v, 4);
  } else {
    // Writes exactly Unit bytes, so with a wider stride the other bytes of the pixel are left
    // alone.
    std::memcpy(o, u, Unit);
  }
}

// Reads groups until the input ends, and succeeds only if they add up to exactly count units. Unit
// size and stride are template arguments so that the inner copies have a fixed size. On failure
// out may already be partly written.
template <int Unit, int Stride>
bool RleDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t count) {
  size_t pos = 0;
  size_t done = 0;
  while (pos < inSize) {
    const uint8_t t = in[pos++];
    const uint32_t kind = t & 3;
    size_t n = t >> 2;
    if (kind >= 2) {
      if (pos >= inSize) return false;
      // The second byte carries the count above its low 6 bits: first byte 35 and second byte 3
      // give 8 | 3 << 6 = 200.
      n |= static_cast<size_t>(in[pos++]) << 6;
    }
    // done never exceeds count, so the subtraction cannot wrap, and this test keeps every write
    // below inside out.
    if (n > count - done) return false;
    uint8_t* o = out + done * Stride;
    if (kind == 0 || kind == 2) {
      // Compares with what is left rather than adding to pos, so a large size cannot overflow the
      // check. The literal branch does the same.
      if (inSize - pos < static_cast<size_t>(Unit)) return false;
      const uint8_t* u = in + pos;
      pos += Unit;
      if constexpr (Unit == 1 && Stride == 1) {
        std::memset(o, *u, n);
      } else {
        for (size_t k = 0; k < n; ++k) PutUnit<Unit, Stride>(o + k * Stride, u);
      }
    } else {
      const size_t bytes = n * Unit;
      if (inSize - pos < bytes) return false;
      const uint8_t* u = in + pos;
      pos += bytes;
      if constexpr (Unit == Stride) {
        std::memcpy(o, u, bytes);
      } else {
        for (size_t k = 0; k < n; ++k) PutUnit<Unit, Stride>(o + k * Stride, u + k * Unit);
      }
    }
    done += n;
  }
  // Input that stops early leaves units unwritten and is refused.
  return done == count;
}

}  // namespace

// Picks the compiled version for a unit size and stride. DecodeFrame needs 1 and 1 for bare
// indices, 1 and 2 for indices or alpha in two-byte pixels, 3 and 4 for colours, and 1 and 4 for
// alpha in true colour. A pair not listed is refused before anything is written.
bool PpsRleDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t count, int unitSize,
                  int outStride) {
  if (unitSize == 3 && outStride == 4) return RleDecode<3, 4>(in, inSize, out, count);
  if (unitSize == 3 && outStride == 3) return RleDecode<3, 3>(in, inSize, out, count);
  if (unitSize == 1 && outStride == 1) return RleDecode<1, 1>(in, inSize, out, count);
  if (unitSize == 1 && outStride == 2) return RleDecode<1, 2>(in, inSize, out, count);
  if (unitSize == 1 && outStride == 4) return RleDecode<1, 4>(in, inSize, out, count);
  return false;
}

// data points just past the frame's header, out must have room for one whole frame, and prev is
// the decoded frame before it or null for the first.
bool PpsImage::DecodeFrame(const uint8_t* data, size_t dataSize, const uint8_t* prev, uint8_t* out,
                           const PpsFileHeader& file, const PpsFrameHeader& frame, int mode) {
  // Added in 64 bits, because the sum of two 32-bit sizes could wrap and pass the test.
  if (static_cast<uint64_t>(frame.sizeA) + frame.sizeB > dataSize) return false;
  const uint32_t n = static_cast<uint32_t>(file.width) * file.height;
  const bool palette = (frame.flags & kPpsFramePalette) != 0;
  const bool alpha = (frame.flags & kPpsFrameAlpha) != 0;
  const uint32_t pixelBytes = palette ? (alpha ? 2 : 1) : 4;
  const size_t frameSize = static_cast<size_t>(n) * pixelBytes;
  // out was sized from the picture's header, so the frame must agree with the size worked out from
  // its own flags before anything is written.
  if (frame.decodedSize != frameSize) return false;

  switch (mode) {
    case kPpsRaw:
      if (frame.sizeA != frameSize) return false;
      std::memcpy(out, data, frameSize);
      break;
    case kPpsEmpty:
      // Nothing is stored, so out keeps the zeros Parse allocated for this mode.
      break;
    case kPpsRle:
    case kPpsRleZlib:
    case kPpsZlib:
    case kPpsSmallest: {
      bool rleA = mode == kPpsRle || mode == kPpsRleZlib;
      if (mode == kPpsSmallest) {
        const uint32_t coding = frame.flags & (kPpsFrameRle | kPpsFrameZlib);
        // Exactly one of the two coding bits must be set; neither or both is refused.
        if (coding != kPpsFrameRle && coding != kPpsFrameZlib) return false;
        rleA = coding == kPpsFrameRle;
      }
      // Alpha is run-length coded in one mode only. The mixed and smallest modes always deflate
      // it.
      const bool rleB = mode == kPpsRle;
      if (!alpha && frame.sizeB != 0) return false;
      const uint8_t* planeA = data;
      const uint8_t* planeB = data + frame.sizeA;
      if (palette) {
        // The index is the first byte of each pixel, so the step is 1 without alpha and 2 with it;
        // alpha then fills the second bytes.
        if (!DecodePlane(rleA, planeA, frame.sizeA, out, n, 1, pixelBytes)) return false;
        if (alpha && !DecodePlane(rleB, planeB, frame.sizeB, out + 1, n, 1, 2)) {
          return false;
        }
      } else {
        // With both planes deflated, each pixel can be put together in one pass instead of being
        // written by the colour plane and touched again by alpha.
        if (alpha && !rleA && !rleB) {
          if (!DecodeZlibPixels(planeA, frame.sizeA, planeB, frame.sizeB, out, n)) return false;
          break;
        }
        if (!DecodePlane(rleA, planeA, frame.sizeA, out, n, 3, 4)) return false;
        // The colour plane wrote alpha 255 into every pixel; an alpha plane replaces it.
        if (alpha && !DecodePlane(rleB, planeB, frame.sizeB, out + 3, n, 1, 4)) {
          return false;
        }
      }
      break;
    }
    default:
      return false;
  }
  // Applied in place once the planes are decoded: a stored 0x05 over a previous 0x12 gives 0x17.
  // The first frame has no predecessor, so its XOR bit has no effect.
  if (prev != nullptr && (frame.flags & kPpsFrameXor)) {
    for (size_t i = 0; i < frameSize; ++i) out[i] ^= prev[i];
  }
  return true;
}

uint32_t PpsImage::Parse(const uint8_t* data, size_t size, ImageData* out) {
  std::string error;
  const uint32_t result = Parse(data, size, out, &error);
  if (result == 0) EngineLog("pps image refused: %s", error.c_str());
  return result;
}

// Works on a local picture that is moved to out only at the end, so a refused file leaves the
// caller's record as it was. The result is the decoded size, which is never 0 for an accepted
// picture. error may be null.
uint32_t PpsImage::Parse(const uint8_t* data, size_t size, ImageData* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return 0u;
  };
  if (data == nullptr || out == nullptr) return fail("no data");
  if (size < kPpsHeaderSize) return fail("shorter than its header");
  if (data[0] != 'p' || data[1] != 'p' || data[2] != 's') return fail("wrong magic");

  PpsFileHeader h;
  h.mode = data[3];
  // The frame-changed bit is masked here and in Encode, so it is neither taken from a file nor
  // stored in one.
  h.flags = Rd32(data + 4) & ~kImageFrameChanged;
  h.frameCount = Rd16(data + 8);
  h.width = Rd16(data + 10);
  h.height = Rd16(data + 12);
  h.colorKey = Rd32(data + 16);
  h.decodedSize = Rd32(data + 20);
  h.fileSize = Rd32(data + 24);
  h.paletteCount = Rd16(data + 28);

  if (h.mode < kPpsRaw || h.mode > kPpsSmallest) return fail("unknown compression mode");
  if (h.frameCount == 0) return fail("no frames");
  if (h.width == 0 || h.height == 0) return fail("empty frame size");
  if (h.paletteCount > 256) return fail("more than 256 palette entries");
  // The data may be longer than the file it holds, but not shorter. Later reads are bounded by
  // this field, so trailing bytes are ignored.
  if (h.fileSize > size) return fail("file size field beyond the data");
  if (h.fileSize < kPpsHeaderSize) return fail("file size field below the header");

  const bool palette = IsPaletteFlags(h.flags);
  const bool alpha = (h.flags & kImageAlpha) != 0;
  const uint64_t n = static_cast<uint64_t>(h.width) * h.height;
  const uint64_t frameSize = n * PixelBytes(h.flags);
  // The 64-bit product cannot overflow with 16-bit sides and frame count. For 100 x 50 true-colour
  // pixels and 3 frames the field must read 60000. After this test the frame offsets below are
  // known to stay inside the pixel block.
  if (frameSize * h.frameCount != h.decodedSize) return fail("decoded size disagrees with frames");
  // Has to come before the pixel block is allocated, since a few header bytes could otherwise ask
  // for gigabytes.
  if (h.decodedSize > kPpsMaxDecodedSize) return fail("picture too large");

  // pos never passes end, because each step is checked before it is taken; that is why end - pos
  // can be used unsigned throughout.
  const size_t end = h.fileSize;
  size_t pos = kPpsHeaderSize;
  ImageData img;
  img.width = h.width;
  img.height = h.height;
  img.frameCount = h.frameCount;
  img.colorKey = h.colorKey;
  img.flags = h.flags;
  img.paletteCount = h.paletteCount;
  img.byteSize = h.decodedSize;
  img.frameColumns = 1;

  // The palette buffer always holds at least paletteCount entries, so that every reader can
  // bound an index by paletteCount alone; a 32-byte block is padded with zeros.
  if (h.flags & kImagePaletteBlock) {
    if (end - pos < kPpsPaletteBlockSize) return fail("palette block beyond the data");
    // With 16 entries the buffer takes 48 bytes, of which the file fills the first 32.
    const size_t bytes = std::max<size_t>(kPpsPaletteBlockSize, h.paletteCount * 3u);
    img.palette = std::make_unique<uint8_t[]>(bytes);
    std::memcpy(img.palette.get(), data + pos, kPpsPaletteBlockSize);
    pos += kPpsPaletteBlockSize;
    // Without the transparent flag the stored key means nothing for these pictures, so it is
    // replaced by the value for no index.
    if (!(h.flags & kImageTransparent)) img.colorKey = kNoColorIndex;
  } else if (h.flags & kImagePalette) {
    const size_t bytes = h.paletteCount * 3u;
    if (end - pos < bytes) return fail("palette beyond the data");
    // At least one byte is allocated, so a palette picture with no entries still has a non-null
    // palette.
    img.palette = std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1));
    std::memcpy(img.palette.get(), data + pos, bytes);
    pos += bytes;
  }
  if (h.flags & kImageDelays) img.delays = std::make_unique<uint32_t[]>(h.frameCount);

  // Every other mode writes each byte of every frame; frames stored without data (mode 2)
  // decode as zero pixels.
  const size_t blockSize = std::max<uint32_t>(h.decodedSize, 1);
  img.pixels = h.mode == kPpsEmpty ? std::make_unique<uint8_t[]>(blockSize)
                                   : std::make_unique_for_overwrite<uint8_t[]>(blockSize);
  const uint32_t expectFlags = (palette ? kPpsFramePalette : 0) | (alpha ? kPpsFrameAlpha : 0);
  uint8_t* prev = nullptr;
  for (uint32_t i = 0; i < h.frameCount; ++i) {
    if (end - pos < kPpsFrameHeaderSize) return fail("frame header beyond the data");
    PpsFrameHeader fh;
    fh.flags = Rd32(data + pos) & 0xffff;
    fh.delay = Rd32(data + pos + 4);
    fh.sizeA = Rd32(data + pos + 8);
    fh.sizeB = Rd32(data + pos + 12);
    fh.decodedSize = Rd32(data + pos + 16);
    pos += kPpsFrameHeaderSize;
    // Palette and alpha decide the bytes per pixel, so a frame that disagreed would be decoded
    // with the wrong stride. The other bits may differ from frame to frame.
    if ((fh.flags & (kPpsFramePalette | kPpsFrameAlpha)) != expectFlags) {
      return fail("frame flags disagree with the image flags");
    }
    if (fh.decodedSize != frameSize) return fail("frame size disagrees with the image");
    if (static_cast<uint64_t>(fh.sizeA) + fh.sizeB > end - pos)
      return fail("planes beyond the data");
    uint8_t* frameOut = img.pixels.get() + frameSize * i;
    if (!DecodeFrame(data + pos, end - pos, prev, frameOut, h, fh, h.mode)) {
      return fail("malformed frame planes");
    }
    // Without the delay flag there is no array, and the stored delay is read but dropped.
    if (img.delays) img.delays[i] = fh.delay;
    pos += static_cast<size_t>(fh.sizeA) + fh.sizeB;
    // Points at the finished frame, after its own XOR, so a chain of XOR frames builds up
    // correctly.
    prev = frameOut;
  }
  if (h.flags & kImageHotSpot) {
    if (end - pos < 4) return fail("hot spot beyond the data");
    // The upper half is X and the lower half Y, both signed: 0x00050003 gives X 5 and Y 3.
    const uint32_t word = Rd32(data + pos);
    img.hotX = static_cast<int16_t>(word >> 16);
    img.hotY = static_cast<int16_t>(word & 0xffff);
  }
  *out = std::move(img);
  return h.decodedSize;
}

// Produces a complete file in memory, or an empty vector when the picture or the mode cannot be
// stored.
std::vector<uint8_t> PpsImage::Encode(const ImageData& image, const uint8_t* paletteBlock,
                                      int mode) {
  if (mode < kPpsRaw || mode > kPpsSmallest) return {};
  if (image.width == 0 || image.height == 0 || image.frameCount == 0 || !image.pixels) return {};
  // The loop below finds frame i at frameSize * i, which needs frames stored one after another and
  // not in several columns.
  if (image.frameColumns > 1) return {};
  if (image.paletteCount > 256) return {};
  const bool palette = image.IsPaletteImage();
  const bool alpha = image.HasAlpha();
  const bool block = (image.flags & kImagePaletteBlock) != 0;
  if (!block && (image.flags & kImagePalette) && image.paletteCount > 0 && !image.palette) {
    return {};
  }
  const uint32_t n = static_cast<uint32_t>(image.width) * image.height;
  const uint64_t frameSize = static_cast<uint64_t>(n) * PixelBytes(image.flags);
  const uint64_t total = frameSize * image.frameCount;
  // The pixel block must really hold all frames, and the total has to fit the header's 32-bit
  // field.
  if (total > image.byteSize || total > 0xffffffffu) return {};

  const uint32_t storedFlags = image.flags & ~kImageFrameChanged;
  std::vector<EncodedFrame> frames;
  std::vector<uint32_t> times;
  frames.reserve(image.frameCount);
  std::vector<uint8_t> xored(frameSize);
  const uint8_t* prev = nullptr;
  for (uint32_t i = 0; i < image.frameCount; ++i) {
    const uint8_t* src = image.pixels.get() + frameSize * i;
    EncodedFrame plain = EncodeFrame(src, n, palette, alpha, mode);
    if (prev != nullptr) {
      // The XOR is taken against the original pixels of the previous frame, not its encoded form,
      // because the decoder has a finished frame at that point. Little change between frames gives
      // mostly zeros, which pack well.
      for (size_t k = 0; k < frameSize; ++k) xored[k] = src[k] ^ prev[k];
      EncodedFrame x = EncodeFrame(xored.data(), n, palette, alpha, mode);
      // A tie keeps the plain form. In the raw and empty modes both sizes are equal, so XOR is
      // never chosen there.
      if (x.Size() < plain.Size()) {
        x.flags |= kPpsFrameXor;
        plain = std::move(x);
      }
    }
    frames.push_back(std::move(plain));
    // A single picture has no timing, so its delay is written as 0 even if the record has one.
    times.push_back(image.frameCount > 1 && image.delays ? image.delays[i] : 0);
    prev = src;
  }

  // The length is worked out first because the header stores it ahead of the data. These sums must
  // follow the same conditions as the writes below, or the fields and the buffer would disagree.
  size_t fileSize = kPpsHeaderSize;
  if (block) {
    fileSize += kPpsPaletteBlockSize;
  } else if (image.flags & kImagePalette) {
    fileSize += image.paletteCount * 3u;
  }
  for (const EncodedFrame& f : frames) fileSize += kPpsFrameHeaderSize + f.Size();
  if (storedFlags & kImageHotSpot) fileSize += 4;
  if (fileSize > 0xffffffffu) return {};

  // Starts filled with zeros, so header bytes that no write covers are 0.
  std::vector<uint8_t> out(fileSize);
  uint8_t* p = out.data();
  p[0] = 'p';
  p[1] = 'p';
  p[2] = 's';
  p[3] = static_cast<uint8_t>(mode);
  Wr32(p + 4, storedFlags);
  Wr16(p + 8, image.frameCount);
  Wr16(p + 10, image.width);
  Wr16(p + 12, image.height);
  Wr32(p + 16, image.colorKey);
  Wr32(p + 20, static_cast<uint32_t>(total));
  Wr32(p + 24, static_cast<uint32_t>(fileSize));
  Wr16(p + 28, image.paletteCount);
  size_t pos = kPpsHeaderSize;
  if (block) {
    // The fixed block comes from the argument, not from the picture's own palette; when it is null
    // the block stays zero but still takes its place.
    if (paletteBlock) std::memcpy(p + pos, paletteBlock, kPpsPaletteBlockSize);
    pos += kPpsPaletteBlockSize;
  } else if (image.flags & kImagePalette) {
    if (image.paletteCount > 0) std::memcpy(p + pos, image.palette.get(), image.paletteCount * 3u);
    pos += image.paletteCount * 3u;
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    const EncodedFrame& f = frames[i];
    Wr32(p + pos, f.flags);
    Wr32(p + pos + 4, times[i]);
    // Both plane sizes are written even when they are 0, since the reader uses them to find the
    // next frame.
    Wr32(p + pos + 8, static_cast<uint32_t>(f.a.size()));
    Wr32(p + pos + 12, static_cast<uint32_t>(f.b.size()));
    Wr32(p + pos + 16, static_cast<uint32_t>(frameSize));
    pos += kPpsFrameHeaderSize;
    if (!f.a.empty()) std::memcpy(p + pos, f.a.data(), f.a.size());
    pos += f.a.size();
    if (!f.b.empty()) std::memcpy(p + pos, f.b.data(), f.b.size());
    pos += f.b.size();
  }
  if (storedFlags & kImageHotSpot) {
    // Y passes through an unsigned 16-bit cast so that a negative value cannot spread into X. X 5
    // and Y -1 give 0x0005ffff.
    Wr32(p + pos, static_cast<uint32_t>(static_cast<uint16_t>(image.hotX)) << 16 |
                      static_cast<uint16_t>(image.hotY));
  }
  return out;
}

// Returns 0 without touching the disk when the bytes do not look like a pps file, otherwise the
// result of the write.
int PpsImage::Save(const std::vector<uint8_t>& fileImage, const char* path) {
  if (path == nullptr || fileImage.size() < kPpsHeaderSize) return 0;
  if (fileImage[0] != 'p' || fileImage[1] != 'p' || fileImage[2] != 's') return 0;
  // The length comes from the header, so bytes beyond the stated file size are not written. It has
  // to lie between the header size and the buffer size, or the write would read past the vector.
  const uint32_t fileSize = Rd32(fileImage.data() + 24);
  if (fileSize < kPpsHeaderSize || fileSize > fileImage.size()) return 0;
  return WriteWholeFile(path, fileImage.data(), fileSize);
}

}  // namespace engine
