// The cursor services that buttons and panels use: system shapes, cursors made from picture
// files (with their hot spots), files that cannot serve, and hiding the system cursor.
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/graphics/pps_image.h"
#include "platform/fs.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

class CursorServiceTest : public WidgetScene {
 protected:
  void TearDown() override {
    for (const std::string& f : files_) plat::RemoveFile(f);
    WidgetScene::TearDown();
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path =
        plat::GetTempDirectory() + "cursor_" + std::to_string(getpid()) + "_" + name;
    EXPECT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
    files_.push_back(path);
    return path;
  }
  // A w x h .pps picture, with a hot spot when hotX >= 0.
  std::string Pps(const std::string& name, int w, int h, int hotX, int hotY) {
    ImageData img = FramePicture(w, h, 1);
    if (hotX >= 0) {
      img.flags |= kImageHotSpot;
      img.hotX = static_cast<int16_t>(hotX);
      img.hotY = static_cast<int16_t>(hotY);
    }
    return Write(name, WritePps(img));
  }
  plat::CursorShape Shape() { return Win().CurrentCursorShape(); }
  std::vector<std::string> files_;
};

// A 2 x 2 24-bit BMP: a 54-byte header and two rows padded to 8 bytes.
std::vector<uint8_t> SmallBmp() {
  std::vector<uint8_t> b(54 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  b[26] = 1;   // planes
  b[28] = 24;  // bits per pixel
  put32(34, 16);
  for (size_t i = 54; i < b.size(); ++i) b[i] = 0x80;
  return b;
}

TEST_F(CursorServiceTest, SystemShapesAndShowing) {
  const plat::Cursor* hand = EngineObject::StockCursor(plat::CursorShape::Hand);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(EngineObject::StockCursor(plat::CursorShape::Hand), hand);  // one per shape
  EXPECT_EQ(EngineObject::StockCursor(plat::CursorShape::Image),
            EngineObject::StockCursor(plat::CursorShape::Arrow));
  EXPECT_EQ(EngineObject::StockCursor(plat::CursorShape::Wait)->Shape(), plat::CursorShape::Wait);

  panel_->SetCursor(hand);
  EXPECT_EQ(Shape(), plat::CursorShape::Hand);
  panel_->SetCursor(nullptr);
  EXPECT_EQ(Shape(), plat::CursorShape::Arrow);

  panel_->ShowSystemCursor(false);
  EXPECT_FALSE(Win().CursorShown());
  panel_->ShowSystemCursor(true);
  EXPECT_TRUE(Win().CursorShown());
  // A new cursor brings a hidden system cursor back.
  panel_->ShowSystemCursor(false);
  panel_->SetCursor(hand);
  EXPECT_TRUE(Win().CursorShown());
}

TEST_F(CursorServiceTest, PictureFilesBecomeCursors) {
  const std::string pps = Pps("hot.pps", 8, 8, 3, 2);
  EXPECT_TRUE(panel_->SetCursorFromFile(pps.c_str()));
  EXPECT_EQ(Shape(), plat::CursorShape::Image);
  panel_->SetCursor(nullptr);
  EXPECT_TRUE(panel_->SetCursorFromFile(pps.c_str()));  // the kept cursor again
  EXPECT_EQ(Shape(), plat::CursorShape::Image);

  panel_->SetCursor(nullptr);
  const std::string bmp = Write("small.BMP", SmallBmp());  // any letter case of the ending
  EXPECT_TRUE(panel_->SetCursorFromFile(bmp.c_str()));
  EXPECT_EQ(Shape(), plat::CursorShape::Image);
}

TEST_F(CursorServiceTest, FilesThatCannotServeLeaveTheCursor) {
  const std::vector<std::string> bad = {
      plat::GetTempDirectory() + "no_such_cursor_file.pps",
      Write("garbage.png", {0x89, 'P', 'N', 'G', 1, 2, 3}),
      Write("garbage.pps", {1, 2, 3, 4, 5, 6, 7, 8}),
      Write("noext", SmallBmp()),
      Write("unknown.cur", SmallBmp()),
      Pps("hot_outside.pps", 4, 4, 9, 9),  // the hot spot must lie on the picture
      Pps("huge.pps", 300, 20, -1, 0),     // no cursor is that wide
      "",
  };
  const plat::Cursor* hand = EngineObject::StockCursor(plat::CursorShape::Hand);
  for (const std::string& path : bad) {
    panel_->SetCursor(hand);
    EXPECT_FALSE(panel_->SetCursorFromFile(path.c_str())) << path;
    EXPECT_EQ(Shape(), plat::CursorShape::Hand) << path;
  }
  EXPECT_FALSE(panel_->SetCursorFromFile(nullptr));
  EXPECT_EQ(Shape(), plat::CursorShape::Hand);

  // An object outside any engine has no paint module to decode with.
  LayoutObject lone;
  EXPECT_FALSE(lone.SetCursorFromFile(Pps("lone.pps", 4, 4, 0, 0).c_str()));
  lone.SetCursor(hand);  // no input module: nothing happens
}

}  // namespace
