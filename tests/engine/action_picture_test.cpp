// PictureEntity's frame arithmetic, which the frame-animation action relies on.
#include <gtest/gtest.h>

#include "engine/objects/picture_entity.h"

namespace {

using namespace engine;

TEST(PictureFrames, DelayBetweenWrapsPastTheLastFrame) {
  ImageData img;
  img.serial = 1;
  img.width = 1;
  img.height = 1;
  img.frameCount = 4;
  img.byteSize = 16;
  img.pixels = std::make_unique<uint8_t[]>(16);
  img.delays = std::make_unique<uint32_t[]>(4);
  const uint32_t delays[4] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) img.delays[i] = delays[i];
  ImageRef ref;
  ref.serial = 1;
  ref.image = &img;
  ref.width = 8;
  ref.height = 6;
  PictureEntity pic;
  // The width comes out as the reference's 8, not as the 1 of the image behind it.
  pic.SetImage(&ref, true);
  EXPECT_EQ(pic.GetWidth(), 8);
  EXPECT_EQ(pic.GetKind(), 2);
  struct Case {
    int from, to;
    uint32_t sum;
  } cases[] = {{3, 1, 40 + 10}, {0, 4, 100}, {2, 2, 0}, {1, 3, 50}};
  // A sum takes in the start frame and leaves out the end frame: 3 to 1 adds frames 3 and 0, 40 +
  // 10. An end of 4 is not wrapped to 0, or the full 100 would come out as 0.
  for (const Case& c : cases) {
    EXPECT_EQ(pic.GetDelayBetween(c.from, c.to), c.sum) << c.from << "->" << c.to;
  }
  EXPECT_EQ(pic.GetFrameDelay(65536 + 2), 30u);  // frame numbers are 16-bit
  pic.SetFrame(6);
  EXPECT_EQ(pic.GetFrame(), 2);
}

}  // namespace
