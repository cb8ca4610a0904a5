// The image cache, holder refreshing, decoding by extension and the frame-rate meter.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/graphics/pps_image.h"
#include "tests/engine/paint_fixtures.h"
#include "tests/platform/image_decode_fixtures.h"

namespace {

using namespace painttest;
using gfxtest::TrueColor;

class PaintModuleTest : public PaintScene {
 protected:
  // Registers bytes as a resource file of the given name.
  void AddResource(const char* name, const std::vector<uint8_t>& bytes) {
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    ResKey key;
    resources_->AddData(&key, name, std::move(data), static_cast<uint32_t>(bytes.size()));
  }
  std::vector<uint8_t> Pps(uint32_t argb, int frames = 1) {
    ImageData img =
        TrueColor(2, 2, {argb, argb, argb, argb, argb, argb, argb, argb, argb, argb, argb, argb},
                  frames > 1 ? kImageDelays : 0, frames);
    if (frames > 1) {
      img.delays = std::make_unique<uint32_t[]>(frames);
      for (int f = 0; f < frames; ++f) img.delays[f] = 100;
    }
    return WritePps(img);
  }
};

TEST_F(PaintModuleTest, LoadNeedsTheResourceModule) {
  GameCore bare;
  EXPECT_EQ(bare.LoadModule(std::make_unique<GdiPaintModule>(), true, true), kModuleLoadFailed);
  EXPECT_EQ(core_.GetInt(18), 1);  // the loaded back end says so
}

TEST_F(PaintModuleTest, CachedPicturesGetSerialsFromTwo) {
  AddResource("back.pps", Pps(0xFF112233, 3));
  EXPECT_EQ(paint_->GetImageSerial(), 1u);
  ImageRef ref;
  paint_->GetImageRef(&ref, "back", 5);
  ASSERT_NE(ref.image, nullptr);
  EXPECT_EQ(ref.serial, 2u);
  EXPECT_EQ(paint_->GetImageSerial(), 2u);
  EXPECT_EQ(ref.frame, 2);  // 5 mod 3
  EXPECT_EQ(ref.width, 2);
  EXPECT_EQ(ref.matteColor, kNoColor);
  EXPECT_EQ(ref.key, MakeResKey("back.imge"));
  paint_->GetImageRef(&ref, "back", -1);
  EXPECT_EQ(ref.frame, 2);  // negative frames wrap to the end, not below zero
  EXPECT_EQ(paint_->CachedCount(), 1u);
}

TEST_F(PaintModuleTest, MissingAndOverlongNamesGiveAZeroReference) {
  ImageRef ref;
  paint_->GetImageRef(&ref, "nothing", 0);
  EXPECT_EQ(ref.image, nullptr);
  EXPECT_EQ(ref.serial, 0u);
  EXPECT_EQ(ref.matteColor, 0u);
  const std::string longName(255, 'a');
  paint_->GetImageRef(&ref, longName.c_str(), 0);
  EXPECT_EQ(ref.image, nullptr);
  EXPECT_EQ(paint_->GetImage(nullptr), nullptr);
}

TEST_F(PaintModuleTest, ASecondAddUnderACachedKeyKeepsTheFirst) {
  const ResKey key = MakeResKey("a.imge");
  ImageData first = TrueColor(1, 1, {0xFFFF0000});
  ImageData second = TrueColor(2, 2, {});
  ImageData* stored = paint_->AddImage(key, &first);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(first.pixels, nullptr);  // moved into the cache
  EXPECT_EQ(paint_->AddImage(key, &second), stored);
  EXPECT_EQ(stored->width, 1);
  EXPECT_NE(second.pixels, nullptr);  // left with the caller
  EXPECT_EQ(paint_->GetImageSerial(), 2u);
}

TEST_F(PaintModuleTest, RemovingAnUnknownNameDestroysNothing) {
  ImageData img = TrueColor(1, 1, {0xFF000000});
  paint_->AddImage(MakeResKey("kept.imge"), &img);
  paint_->RemoveImage("other");
  paint_->RemoveImage(nullptr);
  EXPECT_EQ(paint_->CachedCount(), 1u);
  paint_->RemoveImage("kept");
  EXPECT_EQ(paint_->CachedCount(), 0u);
}

TEST_F(PaintModuleTest, AddImageCopyCachesAPrivateCopy) {
  ImageData img = TrueColor(1, 1, {0xFF010203});
  ImageRef src;
  src.image = &img;
  ASSERT_TRUE(paint_->AddImageCopy(src, "copy"));
  ImageData* copy = paint_->FindCached(MakeResKey("copy.imge"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->pixels.get(), img.pixels.get());
  EXPECT_EQ(gfxtest::GetArgb(copy->pixels.get()), 0xFF010203u);
}

// A holder whose picture was removed and loaded again never reads the released record: the
// draw pass re-points it by key and draws it with the new picture's serial.
TEST_F(PaintModuleTest, StaleHoldersAreRefreshedByKeyAndDrawn) {
  AddResource("card.pps", Pps(0xFF0000FF));
  ImageRef ref;
  paint_->GetImageRef(&ref, "card", 0);
  ASSERT_NE(ref.image, nullptr);
  ImageHolder holder;
  holder.SetRef(ref);
  EXPECT_TRUE(paint_->IsHolderCurrent(holder));

  paint_->RemoveImage("card");
  EXPECT_FALSE(paint_->IsHolderCurrent(holder));
  AddResource("card.pps", Pps(0xFF00FF00));  // the resource module gave its bytes away
  clock_.Advance(1000);  // a holder's first reload waits for the engine's first second
  core_.Tick();
  paint_->Clear(0);
  paint_->RenderDrawList(List({{0, 0, kW, kH}}, {{At(4, 4, 2, 2), &holder}}));
  EXPECT_EQ(Out(3, 3), 0xFF00FF00u);
  EXPECT_TRUE(paint_->IsHolderCurrent(holder));
  EXPECT_EQ(holder.GetSerial(), 3u);
}

TEST_F(PaintModuleTest, AStaleHolderNeverReadsItsReleasedRecord) {
  AddResource("chip.pps", Pps(0xFF0000FF));
  ImageRef ref;
  paint_->GetImageRef(&ref, "chip", 0);
  ASSERT_NE(ref.image, nullptr);
  ImageHolder holder;
  holder.SetRef(ref);
  EXPECT_TRUE(holder.IsCurrent());
  EXPECT_TRUE(holder.GetPixel(1, 1));
  EXPECT_EQ(holder.GetPixelAlpha(1, 1), 255u);

  // The record is released and its slot taken by another picture; the holder still names the
  // old address. Hit tests and pixel reads must not read whatever lives there now.
  paint_->RemoveImage("chip");
  AddResource("other.pps", Pps(0xFF00FF00));
  ImageRef other;
  paint_->GetImageRef(&other, "other", 0);
  ASSERT_NE(other.image, nullptr);
  EXPECT_FALSE(holder.IsCurrent());
  EXPECT_FALSE(holder.GetPixel(1, 1));
  EXPECT_EQ(holder.GetPixelColor(1, 1), 0u);
  EXPECT_EQ(holder.GetPixelAlpha(1, 1), 0u);
}

TEST_F(PaintModuleTest, AFailedRefreshIsRetriedAfterASecond) {
  ImageHolder holder;
  ImageRef ref;
  ref.serial = 9;  // a picture that is not cached and has no resource
  ref.image = reinterpret_cast<ImageData*>(uintptr_t{0x10});  // never read
  ref.key = MakeResKey("gone.imge");
  holder.SetRef(ref);
  core_.Tick();
  EXPECT_EQ(paint_->RefreshHolder(&holder), 0);
  const uint32_t tried = holder.lastRefresh;
  AddResource("gone.pps", Pps(0xFF0000FF));
  EXPECT_EQ(paint_->RefreshHolder(&holder), 0);  // too soon: the load is not tried again
  clock_.Advance(1000);
  core_.Tick();
  EXPECT_EQ(paint_->RefreshHolder(&holder), 1);
  EXPECT_NE(holder.lastRefresh, tried);
  EXPECT_TRUE(paint_->IsHolderCurrent(holder));
}

TEST_F(PaintModuleTest, DecodingGoesByExtension) {
  const auto gif = imgtest::MakeGif(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0},
                                    {{{0, 1, 3, 2, 3, 0}, 0, 3}, {{2, 2, 2, 1, 1, 1}, 7, 3}});
  ImageData img;
  ASSERT_EQ(
      paint_->DecodeImage(gif.data(), static_cast<uint32_t>(gif.size()), RSHash(".gif"), &img), 1);
  EXPECT_EQ(img.frameCount, 2);
  EXPECT_EQ(img.flags, kImagePalette | kImageTransparent | kImageDelays);
  EXPECT_EQ(img.colorKey, 3u);
  ASSERT_NE(img.delays, nullptr);
  EXPECT_EQ(img.delays[0], 40u);  // no delay given
  EXPECT_EQ(img.delays[1], 70u);
  EXPECT_EQ(img.byteSize, 12u);

  std::vector<uint32_t> palette(16, 0x808080);
  const auto bmp = imgtest::MakeBmp16(2, 1, {1, 5}, palette);
  ImageData pal;
  ASSERT_EQ(
      paint_->DecodeImage(bmp.data(), static_cast<uint32_t>(bmp.size()), RSHash(".bmp"), &pal), 1);
  EXPECT_EQ(pal.flags, kImagePalette);
  EXPECT_EQ(pal.paletteCount, 16);
  EXPECT_EQ(pal.colorKey, kNoColorIndex);
  EXPECT_EQ(pal.frameCount, 1);

  ImageData none;
  EXPECT_EQ(
      paint_->DecodeImage(gif.data(), static_cast<uint32_t>(gif.size()), RSHash(".txt"), &none), 0);
  EXPECT_EQ(paint_->DecodeImage(nullptr, 0, RSHash(".pps"), &none), 0);
  EXPECT_EQ(paint_->DecodeImage(gif.data(), 5, RSHash(".gif"), &none), 0);
}

TEST_F(PaintModuleTest, PpsWithAFixedPaletteBlockIsRefused) {
  ImageData img = gfxtest::Palette(2, 1, {0, 1}, {0xFF0000, 0x00FF00}, kImagePaletteBlock);
  const std::vector<uint8_t> bytes = WritePps(img);
  ASSERT_FALSE(bytes.empty());
  ImageData out;
  EXPECT_EQ(paint_->DecodePps(bytes.data(), static_cast<uint32_t>(bytes.size()), &out), 0u);
  EXPECT_EQ(out.pixels, nullptr);
}

TEST_F(PaintModuleTest, FrameRateMeterAveragesItsSamples) {
  paint_->SetInterval(0);
  const uint64_t start = paint_->GetLastTick();
  ASSERT_EQ(start, 0u);
  paint_->Update(10);  // dt 10
  paint_->Update(30);  // dt 20
  paint_->Update(40);  // dt 10
  paint_->OnTick();    // dt 0
  EXPECT_DOUBLE_EQ(paint_->GetFPS(), (100 + 50 + 100 + 999.99) / 4);
  for (uint64_t t = 50; t < 50 + 10 * 1000; t += 10) paint_->Update(t);
  EXPECT_NEAR(paint_->GetFPS(), 100.0, 1.0);  // the running average after 100 samples
}

// A back end that notes every picture it is asked to free, and whether its pixels were gone
// when its own FreeImage returned.
class FreeRecordingPaint : public GdiPaintModule {
 public:
  struct Freed {
    uintptr_t image;
    bool pixelsGone;
  };
  void FreeImage(ImageData* image) override {
    GdiPaintModule::FreeImage(image);
    freed.push_back({reinterpret_cast<uintptr_t>(image), image->pixels == nullptr});
  }
  std::vector<Freed> freed;
};

TEST(PaintReleaseTest, ReleaseMessageFreesAPrivatePicture) {
  GameCore core;
  ASSERT_EQ(core.LoadModule(std::make_unique<ResourceModule>(), true, true), kEngineOk);
  auto owned = std::make_unique<FreeRecordingPaint>();
  FreeRecordingPaint* paint = owned.get();
  ASSERT_EQ(core.LoadModule(std::move(owned), true, true), kEngineOk);

  auto* canvas = new ImageData(TrueColor(2, 2, {}));
  canvas->serial = kSerialPrivate;
  const auto address = reinterpret_cast<uintptr_t>(canvas);
  core.SendModuleMessage(kPaintModuleId, kMsgReleaseCanvas, address, 0);
  // The picture went through the back end's FreeImage, pixels and all (the record itself is
  // deleted after it, which the leak sanitizer also checks).
  ASSERT_EQ(paint->freed.size(), 1u);
  EXPECT_EQ(paint->freed[0].image, address);
  EXPECT_TRUE(paint->freed[0].pixelsGone);
  // An empty message frees nothing.
  core.SendModuleMessage(kPaintModuleId, kMsgReleaseCanvas, 0, 0);
  EXPECT_EQ(paint->freed.size(), 1u);
}

}  // namespace
