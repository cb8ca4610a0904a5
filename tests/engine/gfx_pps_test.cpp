/*
 * Checks the PPS picture codec by encoding pictures built in memory and comparing what the decoder
 * returns, or by damaging the bytes and expecting a refusal. MakePicture, with Paint, supplies
 * repeatable pictures. Rd32, Wr32 and FrameFlags reach into the encoded bytes at fixed
 * little-endian offsets, so a change of the file layout has to be followed here too. The
 * run-length coder is also tested alone, against exact byte sequences. The last test takes an
 * encoded file through the disk and back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/pps_image.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/res_fixtures.h"

namespace {

using engine::ImageData;
using engine::PpsImage;
using gfxtest::Palette;
using gfxtest::TrueColor;

// The top byte is widened before its shift, since as an int a value of 0x80 or more would reach
// the sign bit. Nothing is bounds-checked: at + 4 must not exceed the size.
uint32_t Rd32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Least significant byte first, the order Rd32 reads. The four bytes must already exist, as the
// vector is not grown.
void Wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A picture with flat areas, a gradient and noise, so that every coding has work to do.
void Paint(ImageData& img, uint32_t seed) {
  const int bpp = img.BytesPerPixel();
  uint32_t x = seed;
  for (uint32_t i = 0; i < img.byteSize; ++i) {
    // The generator steps for flat and gradient bytes too, so the noise depends on seed and
    // position alone.
    x = x * 1103515245u + 12345u;
    const uint32_t pixel = i / bpp;
    // At the default width of 40, columns 0 to 12 are flat, 13 to 25 a gradient and 26 to 39
    // noise.
    const uint32_t col = pixel % img.width;
    uint8_t v;
    if (col < img.width / 3u) {
      v = 0x40;  // a flat band
    } else if (col < 2u * img.width / 3u) {
      v = static_cast<uint8_t>(pixel);  // a gradient
    } else {
      // The low bits of such a generator repeat after short periods, so the top byte is taken.
      v = static_cast<uint8_t>(x >> 24);  // noise
    }
    img.pixels[i] = v;
  }
  if (!img.IsPaletteImage() && !img.HasAlpha()) {
    // The reader fills in 255 where alpha is not stored, so another value here would fail the byte
    // comparison of the round trip.
    for (uint32_t i = 3; i < img.byteSize; i += 4) img.pixels[i] = 255;
  }
  if (img.IsPaletteImage()) {
    // Only the first byte of a pixel is the index; stepping by bpp leaves a following alpha byte
    // as painted. With 5 entries the flat 0x40 becomes 64 mod 5 = 4.
    for (uint32_t i = 0; i < img.byteSize; i += bpp) img.pixels[i] %= img.paletteCount;
  }
}

ImageData MakePicture(bool palette, bool alpha, int frames, int w = 40, int h = 7) {
  ImageData img;
  if (palette) {
    img = Palette(w, h, {}, {0x112233, 0x445566, 0x778899, 0xaabbcc, 0xddeeff},
                  alpha ? engine::kImageAlpha : 0, {}, frames);
    img.colorKey = 3;
    // The key comes back from a file only with this flag; without it the reader reports
    // kNoColorIndex.
    img.flags |= engine::kImageTransparent;
  } else {
    img = TrueColor(w, h, {}, alpha ? engine::kImageAlpha : 0, frames);
  }
  Paint(img, 7);
  if (frames > 1) {
    // Later frames repeat the first with a few changed pixels: the exclusive-or coding wins.
    const uint32_t frameBytes = img.byteSize / frames;
    // One byte of pixel 5 differs from frame 0, so an exclusive-or leaves almost nothing but zeros
    // in place of the noise.
    for (int f = 1; f < frames; ++f) {
      std::memcpy(img.pixels.get() + f * frameBytes, img.pixels.get(), frameBytes);
      img.pixels[f * frameBytes + 5 * img.BytesPerPixel()] ^= 1;
    }
    img.flags |= engine::kImageDelays;
    img.delays = std::make_unique<uint32_t[]>(frames);
    // Distinct values, 40, 50 and 60 for three frames, would expose delays stored in the wrong
    // order.
    for (int f = 0; f < frames; ++f) img.delays[f] = 40 + 10 * f;
  }
  return img;
}

// One picture layout, which the test crosses with modes 1 to 6.
struct RoundTrip {
  const char* name;
  bool palette;
  bool alpha;
  int frames;
  bool hotSpot;
};

TEST(PpsCodec, RoundTripsEveryModeAndLayout) {
  const RoundTrip cases[] = {
      {"true colour", false, false, 1, false},
      {"true colour with alpha", false, true, 1, false},
      {"palette", true, false, 1, false},
      {"palette with alpha", true, true, 1, false},
      {"true colour frames with hot spot", false, true, 3, true},
      {"palette frames", true, true, 3, false},
  };
  for (const RoundTrip& c : cases) {
    for (int mode = 1; mode <= 6; ++mode) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      ImageData img = MakePicture(c.palette, c.alpha, c.frames);
      if (c.hotSpot) {
        img.flags |= engine::kImageHotSpot;
        // A negative value shows whether the sign survives the 16-bit half of the stored word.
        img.hotX = -3;
        img.hotY = 12;
      }
      const std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, mode);
      ASSERT_FALSE(file.empty());
      EXPECT_EQ(Rd32(file, 24), file.size());
      ImageData back;
      std::string error;
      // Parse returns the decoded byte count, or 0 on failure, so one comparison covers both
      // success and size.
      ASSERT_EQ(PpsImage::Parse(file.data(), file.size(), &back, &error), img.byteSize) << error;
      EXPECT_EQ(back.width, img.width);
      EXPECT_EQ(back.height, img.height);
      EXPECT_EQ(back.frameCount, img.frameCount);
      EXPECT_EQ(back.flags, img.flags);
      EXPECT_EQ(back.colorKey, img.colorKey);
      EXPECT_EQ(back.hotX, img.hotX);
      EXPECT_EQ(back.hotY, img.hotY);
      // Fatal on a mismatch, because the memcmp below reads img.byteSize bytes from both buffers.
      ASSERT_EQ(back.byteSize, img.byteSize);
      if (mode == engine::kPpsEmpty) {
        EXPECT_EQ(back.pixels[0], 0);  // no pixel data: the reader leaves zeros
      } else {
        EXPECT_EQ(0, std::memcmp(back.pixels.get(), img.pixels.get(), img.byteSize));
      }
      if (c.palette) {
        ASSERT_TRUE(back.palette);
        EXPECT_EQ(back.paletteCount, img.paletteCount);
        EXPECT_EQ(0, std::memcmp(back.palette.get(), img.palette.get(), img.paletteCount * 3));
      }
      if (c.frames > 1) {
        ASSERT_TRUE(back.delays);
        for (int f = 0; f < c.frames; ++f) EXPECT_EQ(back.delays[f], img.delays[f]);
      }
    }
  }
}

// Frame headers in file order, for looking at the flags the encoder chose.
std::vector<uint32_t> FrameFlags(const std::vector<uint8_t>& file, size_t paletteBytes) {
  std::vector<uint32_t> flags;
  // The frames follow the palette. Each header has its flags at 0 and the sizes of its two planes
  // at 8 and 12, which together lead to the next header. Pass only encoder output and the exact
  // palette size, 3 bytes an entry, as no position is checked.
  size_t pos = engine::kPpsHeaderSize + paletteBytes;
  const uint32_t frames = file[8] | file[9] << 8;
  for (uint32_t i = 0; i < frames; ++i) {
    flags.push_back(Rd32(file, pos));
    pos += engine::kPpsFrameHeaderSize + Rd32(file, pos + 8) + Rd32(file, pos + 12);
  }
  return flags;
}

TEST(PpsCodec, ExclusiveOrOnlyForLaterFramesThatShrink) {
  ImageData img = MakePicture(false, true, 3);
  const std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, engine::kPpsSmallest);
  const std::vector<uint32_t> flags = FrameFlags(file, 0);
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_FALSE(flags[0] & engine::kPpsFrameXor);
  EXPECT_TRUE(flags[1] & engine::kPpsFrameXor);
  EXPECT_TRUE(flags[2] & engine::kPpsFrameXor);

  // A single frame: no exclusive-or and no display time, even with a delay array.
  ImageData one = MakePicture(false, false, 1);
  one.flags |= engine::kImageDelays;
  one.delays = std::make_unique<uint32_t[]>(1);
  one.delays[0] = 500;
  const std::vector<uint8_t> f1 = PpsImage::Encode(one, nullptr, engine::kPpsSmallest);
  EXPECT_FALSE(FrameFlags(f1, 0)[0] & engine::kPpsFrameXor);
  // The display time sits at offset 4 of the frame header; the 500 must not turn up there.
  EXPECT_EQ(Rd32(f1, engine::kPpsHeaderSize + 4), 0u);
}

TEST(PpsCodec, TrueColourWithoutAlphaDecodesOpaque) {
  ImageData img = MakePicture(false, false, 1);
  // Replaces the 255 that Paint wrote, so a 255 after decoding can only come from the reader.
  for (uint32_t i = 3; i < img.byteSize; i += 4) img.pixels[i] = 17;  // not stored
  for (int mode : {3, 4, 5, 6}) {
    ImageData back;
    const std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, mode);
    ASSERT_NE(PpsImage::Parse(file.data(), file.size(), &back), 0u);
    for (uint32_t i = 3; i < back.byteSize; i += 4) ASSERT_EQ(back.pixels[i], 255) << mode;
  }
}

TEST(PpsCodec, HotSpotWordEndsTheFile) {
  ImageData img = TrueColor(1, 1, {0xff010203}, engine::kImageHotSpot);
  img.hotX = 0x1234;
  img.hotY = -2;
  const std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, engine::kPpsRaw);
  // File header, frame header, one raw pixel, hot spot.
  ASSERT_EQ(file.size(), 32u + 20u + 4u + 4u);
  // hotX takes the high half and hotY the low half in two's complement, where -2 is 0xfffe.
  EXPECT_EQ(Rd32(file, file.size() - 4), 0x1234fffeu);
  EXPECT_EQ(Rd32(file, 24), file.size());
}

TEST(PpsCodec, PaletteBlockPicturesKeepTheirBlock) {
  ImageData img = Palette(2, 2, {1, 2, 3, 4}, {}, 0);
  // Plain assignment drops any flag Palette set, so the transparent flag is absent for the colour
  // key check below.
  img.flags = engine::kImagePaletteBlock;
  img.paletteCount = 200;  // larger than the block: readers must stay inside the buffer
  uint8_t block[32];
  for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(100 + i);
  const std::vector<uint8_t> file = PpsImage::Encode(img, block, engine::kPpsRle);
  ImageData back;
  ASSERT_EQ(PpsImage::Parse(file.data(), file.size(), &back), 4u);
  EXPECT_EQ(0, std::memcmp(back.palette.get(), block, 32));
  EXPECT_EQ(back.colorKey, engine::kNoColorIndex);  // no transparent flag: no index
  // 200 entries claim 600 bytes, of which the block fills the first 32; this is the last one.
  EXPECT_EQ(back.palette[200 * 3 - 1], 0);          // padded to the claimed entries
}

// The low two bits of a token give its kind: 0 short run, 1 short literal, 2 long run, 3 long
// literal. The upper six bits are the count, to which a long token adds 64 times its second byte.
// So 0x08 is a run of 2, 0x05 a literal of 1, and 0xFE 0xFF a run of 63 + 255 * 64 = 16383.
struct RleCase {
  const char* name;
  int unitSize;
  std::vector<uint8_t> units;
  std::vector<uint8_t> coded;
};

std::vector<uint8_t> Repeat(std::vector<uint8_t> unit, size_t times) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

TEST(PpsRle, CodesRunsAndLiteralsExactly) {
  // The first case is one unit over the longest run, and its leftover triplet stays a run of 1
  // (0x04), whereas a lone unit between runs becomes a literal (0x05). The long literal counts 6 +
  // 1 * 64 = 70.
  const RleCase cases[] = {
      {"16384 equal triplets", 3, Repeat({1, 2, 3}, 16384), {0xFE, 0xFF, 1, 2, 3, 0x04, 1, 2, 3}},
      {"lone unit between runs", 1, {7, 7, 9, 5, 5}, {0x08, 7, 0x05, 9, 0x08, 5}},
      {"two equal units are a run", 1, {4, 4}, {0x08, 4}},
      {"runs of different values stay apart", 1, {1, 1, 2, 2}, {0x08, 1, 0x08, 2}},
      {"long literal", 1,
       [] {
         std::vector<uint8_t> v;
         for (int i = 0; i < 70; ++i) v.push_back(static_cast<uint8_t>(i));
         return v;
       }(),
       [] {
         std::vector<uint8_t> v = {(6 << 2) | 3, 1};
         for (int i = 0; i < 70; ++i) v.push_back(static_cast<uint8_t>(i));
         return v;
       }()},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The coder counts units, not bytes: the triplet case has 16384 units in 49152 bytes.
    const size_t count = c.units.size() / c.unitSize;
    EXPECT_EQ(engine::PpsRleEncode(c.units.data(), count, c.unitSize), c.coded);
    std::vector<uint8_t> back(c.units.size());
    ASSERT_TRUE(engine::PpsRleDecode(c.coded.data(), c.coded.size(), back.data(), count, c.unitSize,
                                     c.unitSize));
    EXPECT_EQ(back, c.units);
  }
}

TEST(PpsRle, RefusesPlanesThatDoNotFitTheFrame) {
  struct Bad {
    const char* name;
    std::vector<uint8_t> coded;
  };
  // Each plane is decoded into a frame of two one-byte units and has to fill it exactly.
  const Bad cases[] = {
      {"too many units", {0x0C, 1}},         // run of 3 into 2
      {"too few units", {0x04, 1}},          // run of 1 into 2
      {"run without its unit", {0x08}},      //
      {"literal past the end", {0x09, 1}},   // literal of 2, one unit given
      {"long token without count", {0x02}},  //
      {"long run beyond the frame", {0xFE, 0xFF, 1}},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[2] = {};
    EXPECT_FALSE(engine::PpsRleDecode(c.coded.data(), c.coded.size(), out, 2, 1, 1));
  }
  // A zero-count run still consumes its unit.
  const uint8_t zero[] = {0x00, 9, 0x08, 4};
  uint8_t out[2] = {};
  ASSERT_TRUE(engine::PpsRleDecode(zero, sizeof zero, out, 2, 1, 1));
  // Were the 9 left unread, it would be taken as a token, a literal of 2, and out[0] would be 8.
  EXPECT_EQ(out[0], 4);
}

TEST(PpsCodec, SmallestModeKeepsRunLengthOnATie) {
  // Search small index planes for one whose run-length and zlib codings are equally large.
  bool found = false;
  for (int w = 1; w <= 64 && !found; ++w) {
    for (int pattern = 0; pattern < 8 && !found; ++pattern) {
      ImageData img = Palette(w, 1, {}, {0, 0, 0, 0, 0, 0, 0, 0});
      // Pattern 0 is a single run, pattern 1 has runs of three, pattern 2 starts 0 0 1 2 2 3. The
      // mask keeps the index within the 8 palette entries.
      for (int i = 0; i < w; ++i) img.pixels[i] = static_cast<uint8_t>((i * pattern / 3) & 7);
      const size_t rle = engine::PpsRleEncode(img.pixels.get(), w, 1).size();
      // Holds the buffer's capacity going in; compress replaces it with the length used, which is
      // what gets compared.
      uLongf zlen = compressBound(w);
      std::vector<uint8_t> z(zlen);
      compress(z.data(), &zlen, img.pixels.get(), w);
      if (rle != zlen) continue;
      found = true;
      const std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, engine::kPpsSmallest);
      EXPECT_EQ(FrameFlags(file, 8 * 3)[0] & (engine::kPpsFrameRle | engine::kPpsFrameZlib),
                engine::kPpsFrameRle);
    }
  }
  // Without this, a search that met no tie would pass with nothing checked.
  EXPECT_TRUE(found);
}

TEST(PpsCodec, EncoderRefusesPicturesItCannotDescribe) {
  ImageData none;
  EXPECT_TRUE(PpsImage::Encode(none, nullptr, 6).empty());
  ImageData shortBlock = MakePicture(false, false, 2);
  shortBlock.byteSize /= 2;  // claims two frames, holds one
  EXPECT_TRUE(PpsImage::Encode(shortBlock, nullptr, 6).empty());
  ImageData ok = MakePicture(false, false, 1);
  EXPECT_TRUE(PpsImage::Encode(ok, nullptr, 0).empty());
  EXPECT_TRUE(PpsImage::Encode(ok, nullptr, 7).empty());
  // Changed last, so that the two refusals above rest on the mode alone.
  ok.frameColumns = 2;
  EXPECT_TRUE(PpsImage::Encode(ok, nullptr, 6).empty());
}

// Mutations of a good file that a reader must refuse without reading past the data.
TEST(PpsCodec, MalformedFilesAreRefusedAndLeaveTheRecordAlone) {
  ImageData img = MakePicture(true, true, 2, 8, 4);
  const std::vector<uint8_t> good = PpsImage::Encode(img, nullptr, engine::kPpsRle);
  const size_t pal = img.paletteCount * 3;
  // Mutations get this as p: flags at p, plane sizes at p + 8 and p + 12, decoded size at p + 16,
  // coded data from p + 20.
  const size_t frame0 = engine::kPpsHeaderSize + pal;
  struct Mutation {
    const char* name;
    void (*apply)(std::vector<uint8_t>&, size_t frame0);
  };
  const Mutation cases[] = {
      {"wrong magic", [](std::vector<uint8_t>& f, size_t) { f[0] = 'q'; }},
      {"mode 0", [](std::vector<uint8_t>& f, size_t) { f[3] = 0; }},
      {"mode 7", [](std::vector<uint8_t>& f, size_t) { f[3] = 7; }},
      {"no frames", [](std::vector<uint8_t>& f, size_t) { f[8] = f[9] = 0; }},
      {"257 palette entries", [](std::vector<uint8_t>& f, size_t) { f[28] = 1, f[29] = 1; }},
      {"file size beyond the data",
       [](std::vector<uint8_t>& f, size_t) { Wr32(f, 24, Rd32(f, 24) + 1); }},
      {"decoded size disagrees",
       [](std::vector<uint8_t>& f, size_t) { Wr32(f, 20, Rd32(f, 20) + 2); }},
      {"picture too large",
       [](std::vector<uint8_t>& f, size_t) {
         f[8] = 1, f[9] = 0;
         f[10] = 0, f[11] = 0x40, f[12] = 0, f[13] = 0x40;  // 16384 x 16384, 2 bytes a pixel
         // Matches the new dimensions, 16384 * 16384 * 2, so the header does not merely contradict
         // itself.
         Wr32(f, 20, 0x20000000u);
       }},
      {"frame claims true colour", [](std::vector<uint8_t>& f, size_t p) { f[p] &= ~1; }},
      {"frame drops its alpha plane", [](std::vector<uint8_t>& f, size_t p) { f[p] &= ~4; }},
      {"frame size disagrees", [](std::vector<uint8_t>& f, size_t p) { Wr32(f, p + 16, 1); }},
      {"plane beyond the data", [](std::vector<uint8_t>& f, size_t p) { Wr32(f, p + 8, 100000); }},
      {"plane one byte short",
       [](std::vector<uint8_t>& f, size_t p) {
         // The byte moves from the first plane to the second, so the total still fits the file and
         // only decoding can notice.
         Wr32(f, p + 8, Rd32(f, p + 8) - 1);
         Wr32(f, p + 12, Rd32(f, p + 12) + 1);
       }},
      {"run token overflows the frame",
       [](std::vector<uint8_t>& f, size_t p) { f[p + 20] = 0xFE; }},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.name);
    std::vector<uint8_t> bad = good;
    m.apply(bad, frame0);
    ImageData out;
    // A marker value: a refused file must not touch the caller's record, not even its size fields.
    out.width = 99;
    std::string error;
    EXPECT_EQ(PpsImage::Parse(bad.data(), bad.size(), &out, &error), 0u);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.width, 99);
    EXPECT_FALSE(out.pixels);
  }
  // Every cut of the file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    // The size field keeps the full length, so it disagrees with each cut that still contains it.
    // The first cut is empty.
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    ImageData out;
    ASSERT_EQ(PpsImage::Parse(cut.data(), cut.size(), &out, nullptr), 0u) << n;
  }
}

TEST(PpsCodec, DamagedZlibPlaneIsRefused) {
  ImageData img = MakePicture(false, true, 1, 16, 4);
  std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, engine::kPpsZlib);
  // The fifth byte of the plane lies behind zlib's two-byte header, in the compressed data. Damage
  // that still inflates is left to zlib's checksum.
  file[engine::kPpsHeaderSize + engine::kPpsFrameHeaderSize + 4] ^= 0x55;
  ImageData out;
  EXPECT_EQ(PpsImage::Parse(file.data(), file.size(), &out, nullptr), 0u);
}

class PpsSaveTest : public restest::ScratchDir {};

TEST_F(PpsSaveTest, SaveWritesExactlyTheFileImage) {
  ImageData img = MakePicture(false, true, 2);
  std::vector<uint8_t> file = PpsImage::Encode(img, nullptr, engine::kPpsSmallest);
  const size_t size = file.size();
  file.push_back(0xAA);  // bytes past the file-size field are not written
  EXPECT_EQ(PpsImage::Save(file, Path("none\\pic.pps").c_str()), 0);  // no such folder
  ASSERT_EQ(PpsImage::Save(file, Path("pic.pps").c_str()), 1);
  std::vector<uint8_t> back;
  ASSERT_EQ(plat::ReadFileBytes(Path("pic.pps"), back), plat::FileStatus::kOk);
  EXPECT_EQ(back.size(), size);
  ImageData decoded;
  EXPECT_EQ(PpsImage::Parse(back.data(), back.size(), &decoded), img.byteSize);

  // This byte belongs to the magic. A refusal must also leave no file behind.
  file[0] = 'x';
  EXPECT_EQ(PpsImage::Save(file, Path("bad.pps").c_str()), 0);
  EXPECT_FALSE(plat::PathExists(Path("bad.pps")));
}

}  // namespace
