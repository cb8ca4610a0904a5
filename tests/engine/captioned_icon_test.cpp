// The captioned icon in a scene: where its plate, picture and caption stand in both layouts,
// the highlighted plate with its badge, the caption setters and the translucent drag copy.
#include "engine/objects/captioned_icon.h"

#include <cstring>
#include <vector>

#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

// A solid picture of w x h pixels per frame, every pixel argb.
ImageData Solid(int w, int h, uint32_t argb, int frames = 1) {
  ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha, frames);
  for (int i = 0; i < w * h * frames; ++i) gfxtest::PutArgb(&img.pixels[i * 4], argb);
  if (frames > 1) {
    img.flags |= kImageDelays;
    img.delays = std::make_unique<uint32_t[]>(frames);
    for (int f = 0; f < frames; ++f) img.delays[f] = 100;
  }
  return img;
}

ImageRef RefOf(ImageData& img) {
  ImageRef ref;
  ref.serial = img.serial;
  ref.image = &img;
  ref.width = img.width;
  ref.height = img.height;
  return ref;
}

// The canvas pixel as 0xAARRGGBB.
uint32_t Argb(const TextEntity* t, int x, int y) {
  return (t->GetPixelAlpha(x, y) << 24) |
         (TextEntity::ToArgb(t->GetPixelColor(x, y), 1) & 0xFFFFFF);
}

class CaptionedIconTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    core_.InitDefaults();  // icon cell 40, caption font 12
  }
  CaptionedIcon* Make() { return objects_->Add(std::make_unique<CaptionedIcon>()); }
  // The canvas's pixels, for telling whether something drew on it.
  static std::vector<uint8_t> Pixels(const TextEntity* t) {
    const size_t n = static_cast<size_t>(t->GetCanvasWidth()) * t->GetCanvasHeight() * 4;
    return std::vector<uint8_t>(t->GetPixels(), t->GetPixels() + n);
  }
  // Whether a pixel of the rectangle shows rgb (each channel within 0x40: text edges blend).
  static bool Ink(const TextEntity* t, int l, int top, int r, int b, uint32_t rgb) {
    auto near = [](uint32_t a, uint32_t b, int shift) {
      const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
      return d > -0x40 && d < 0x40;
    };
    for (int y = top; y < b; ++y) {
      for (int x = l; x < r; ++x) {
        const uint32_t p = Argb(t, x, y);
        if ((p >> 24) != 0 && near(p, rgb, 0) && near(p, rgb, 8) && near(p, rgb, 16)) return true;
      }
    }
    return false;
  }
};

TEST_F(CaptionedIconTest, PlatePictureAndCaptionStandWhereTheLayoutPutsThem) {
  // Cell 40 and caption font 12 (the default settings). Offsets are from the plate's top-left.
  struct {
    const char* name;
    bool vertical;
    int imageW, imageH;
    int lines;  // caption lines (vertical) or caption bytes (horizontal)
    int plateW, plateH;
    int picW, picH, picX, picY;
    int capW, capH, capX, capY;
  } cases[] = {
      {"vertical, wide picture shrunk", true, 100, 50, 2, 70, 74, 40, 20, 35, 25, 60, 24, 35, 57},
      {"vertical, one caption line", true, 30, 30, 1, 70, 62, 30, 30, 35, 25, 60, 12, 35, 51},
      {"horizontal, small picture kept", false, 30, 30, 8, 98, 50, 30, 30, 25, 25, 48, 50, 74, 25},
      {"horizontal, tall picture shrunk", false, 50, 100, 4, 74, 50, 20, 40, 25, 25, 24, 50, 62,
       25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData img = Solid(c.imageW, c.imageH, 0xFF0000FF);
    ImageRef ref = RefOf(img);
    CaptionedIcon* icon = Make();
    if (c.vertical) {
      icon->CreateVertical(&ref, "ab", false, c.lines);
    } else {
      icon->CreateHorizontal(&ref, "ab", c.lines, false);
    }
    EXPECT_EQ(icon->GetLayout(), c.vertical ? 0 : 1);
    // The icon is moved as a whole: its parts follow the plate.
    icon->MoveTo(200, 100);
    TextEntity* plate = icon->GetPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(icon->GetBody(), plate);
    EXPECT_EQ(plate->GetWidth(), c.plateW);
    EXPECT_EQ(plate->GetHeight(), c.plateH);
    EXPECT_EQ(icon->GetWidthInt(), c.plateW);
    EXPECT_EQ(plate->GetX(), 200);
    const double l = plate->GetLeft(), t = plate->GetTop();
    PictureEntity* pic = icon->GetPicture();
    EXPECT_EQ(pic->GetWidth(), c.picW);
    EXPECT_EQ(pic->GetHeight(), c.picH);
    EXPECT_EQ(pic->GetX() - l, c.picX);
    EXPECT_EQ(pic->GetY() - t, c.picY);
    TextEntity* cap = icon->GetCaptionCanvas();
    EXPECT_EQ(cap->GetCanvasWidth(), c.capW);
    EXPECT_EQ(cap->GetCanvasHeight(), c.capH);
    EXPECT_EQ(cap->GetX() - l, c.capX);
    EXPECT_EQ(cap->GetY() - t, c.capY);
    EXPECT_DOUBLE_EQ(pic->GetZ(), plate->GetZ() + 0.0000001);
    EXPECT_DOUBLE_EQ(cap->GetZ(), plate->GetZ() + 0.0000001);
    EXPECT_EQ(plate->GetLayer(), kTopLayer);
    // White caption on a transparent canvas.
    EXPECT_TRUE(Ink(cap, 0, 0, c.capW, c.capH, 0xFFFFFF));
  }
}

TEST_F(CaptionedIconTest, HighlightShowsATranslucentFramedPlateWithTheBadge) {
  ImageData img = Solid(30, 30, 0xFF0000FF);
  ImageRef ref = RefOf(img);
  CaptionedIcon* icon = Make();
  icon->CreateVertical(&ref, "", false, 1);
  TextEntity* plate = icon->GetPlate();
  icon->SetBadge(3);
  EXPECT_EQ(Argb(plate, 20, 6), 0u);  // the badge waits for the next highlight

  icon->SetHighlight(1);
  EXPECT_EQ(icon->GetHighlight(), 1u);
  EXPECT_DOUBLE_EQ(plate->GetOpacity(), 0.4);
  EXPECT_DOUBLE_EQ(icon->GetPicture()->GetOpacity(), 1.0);  // only the plate is translucent
  EXPECT_EQ(Argb(plate, 0, 0), 0xFF000000u);                // black frame
  EXPECT_EQ(Argb(plate, 69, 61), 0xFF000000u);
  EXPECT_EQ(Argb(plate, 40, 40), 0xFFFFFFFFu);  // white plate
  // "3" in black (the inverse of white) in the top-left corner, inside the frame.
  EXPECT_TRUE(Ink(plate, 2, 2, 10, 16, 0x000000));
  EXPECT_FALSE(Ink(plate, 20, 2, 68, 16, 0x000000));

  icon->SetHighlight(0);
  EXPECT_DOUBLE_EQ(plate->GetOpacity(), 1.0);
  EXPECT_EQ(Argb(plate, 0, 0), 0u);
  EXPECT_EQ(Argb(plate, 40, 40), 0u);
  // On the transparent plate the badge is drawn in the inverse of the key colour.
  EXPECT_TRUE(Ink(plate, 2, 2, 10, 16, 0x00FF00));
  EXPECT_FALSE(Ink(plate, 2, 2, 10, 16, 0x000000));

  icon->SetBadge(-1);
  icon->SetHighlight(0);
  EXPECT_FALSE(Ink(plate, 2, 2, 10, 16, 0x00FF00));
}

TEST_F(CaptionedIconTest, SetTextKeepsTheCaptionDrawnAndSetCaptionRedrawsIt) {
  ImageData img = Solid(30, 30, 0xFF0000FF);
  ImageRef ref = RefOf(img);
  CaptionedIcon* icon = Make();
  icon->CreateHorizontal(&ref, "ab", 8, false);
  TextEntity* cap = icon->GetCaptionCanvas();
  const std::vector<uint8_t> before = Pixels(cap);
  icon->SetText("wxyz");
  EXPECT_EQ(icon->GetCaption(), "wxyz");
  EXPECT_EQ(Pixels(cap), before);

  icon->SetCaption("wxyz", 0x0000FF, 0xFF00FF);
  EXPECT_NE(Pixels(cap), before);
  EXPECT_TRUE(Ink(cap, 0, 0, cap->GetCanvasWidth(), cap->GetCanvasHeight(), 0xFF0000));
  EXPECT_FALSE(Ink(cap, 0, 0, cap->GetCanvasWidth(), cap->GetCanvasHeight(), 0xFFFFFF));
}

TEST_F(CaptionedIconTest, SetImageFitsAndPlacesTheNewPicture) {
  ImageData first = Solid(30, 30, 0xFF0000FF);
  ImageData second = Solid(80, 160, 0xFF00FF00);
  ImageRef a = RefOf(first), b = RefOf(second);
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    CaptionedIcon* icon = Make();
    if (vertical) {
      icon->CreateVertical(&a, "x", false, 1);
    } else {
      icon->CreateHorizontal(&a, "x", 4, false);
    }
    PictureEntity* pic = icon->GetPicture();
    const double x = pic->GetX(), y = pic->GetY();
    icon->SetImage(&b);
    EXPECT_EQ(pic->GetWidth(), 20);
    EXPECT_EQ(pic->GetHeight(), 40);
    EXPECT_EQ(pic->GetX(), x);
    EXPECT_EQ(pic->GetY(), y);
    ImageRef shown;
    EXPECT_EQ(pic->GetImageRef(&shown)->image, &second);
  }
}

TEST_F(CaptionedIconTest, DragImageIsATranslucentCopyOfTheIcon) {
  ImageData img = Solid(30, 30, 0xFF0000FF);  // blue
  ImageRef ref = RefOf(img);
  CaptionedIcon* icon = Make();
  icon->CreateVertical(&ref, "ab", false, 1);
  icon->MoveTo(100, 100);
  icon->SetZ(5.0);
  TextEntity* canvas = icon->CreateText(60, 90, 0xFF00FF);
  icon->DrawDragImage(canvas);
  EXPECT_EQ(canvas->GetWidth(), 70);
  EXPECT_EQ(canvas->GetHeight(), 62);
  EXPECT_EQ(canvas->GetCanvasWidth(), 70);
  EXPECT_EQ(canvas->GetCanvasHeight(), 62);
  EXPECT_DOUBLE_EQ(canvas->GetOpacity(), 0.75);
  EXPECT_DOUBLE_EQ(canvas->GetZ(), icon->GetZ() + 1.0);
  // The picture (30 x 30, centred 35, 25 from the plate's corner) and the white caption.
  EXPECT_EQ(Argb(canvas, 20, 10), 0xFF0000FFu);
  EXPECT_EQ(Argb(canvas, 49, 39), 0xFF0000FFu);
  EXPECT_EQ(Argb(canvas, 19, 10), 0u);
  EXPECT_EQ(Argb(canvas, 50, 39), 0u);
  EXPECT_TRUE(Ink(canvas, 5, 45, 65, 57, 0xFFFFFF));

  icon->DrawDragImage(nullptr);  // nothing to paint into
}

TEST_F(CaptionedIconTest, AnimatedPictureCyclesItsFrames) {
  ImageData img = Solid(20, 20, 0xFF0000FF, 3);
  ImageRef ref = RefOf(img);
  CaptionedIcon* still = Make();
  still->CreateVertical(&ref, "", false, 1);
  CaptionedIcon* moving = Make();
  moving->CreateHorizontal(&ref, "", 2, true);
  for (int i = 0; i < 15; ++i) Step();  // 165 ms: the first 100 ms frame is over
  EXPECT_EQ(still->GetPicture()->GetFrame(), 0);
  EXPECT_EQ(moving->GetPicture()->GetFrame(), 1);
}

}  // namespace
