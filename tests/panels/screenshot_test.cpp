// The screenshot writer: the 16- and 32-bit conversions on small bitmaps (row padding, the
// 5-bit table), the JPEG read back with libjpeg (size, top row first), depths that write no
// file, a folder that cannot take the file, and our own window's presented frame.
#include "panels/jpeg_file.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/core/window_helpers.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "tests/framework/test_app.h"
#include "tests/temp_dir.h"

namespace {

// A frame that keeps the texts of its message boxes.
class BoxFrame : public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return nullptr; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent*, const engine::EngineEvent*,
                      int, int, const char*) override {
    boxes.emplace_back(text);
  }
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  std::vector<std::string> boxes;
};

// A 16-bit bitmap of the given rows (top row last, as a bottom-up bitmap holds them).
ScreenBits Bits16(int width, const std::vector<std::vector<uint16_t>>& bottomUpRows) {
  ScreenBits b;
  b.width = width;
  b.height = static_cast<int>(bottomUpRows.size());
  b.bitsPerPixel = 16;
  b.bytesPerRow = (width * 2 + 3) / 4 * 4;
  b.pixels.assign(static_cast<size_t>(b.bytesPerRow) * b.height, 0xEE);  // padding is junk
  for (int r = 0; r < b.height; ++r) {
    for (int x = 0; x < width; ++x) {
      b.pixels[r * b.bytesPerRow + x * 2] = static_cast<uint8_t>(bottomUpRows[r][x]);
      b.pixels[r * b.bytesPerRow + x * 2 + 1] = static_cast<uint8_t>(bottomUpRows[r][x] >> 8);
    }
  }
  return b;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

struct DecodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

bool Decode(const std::string& path, Decoded* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  DecodeError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) {
    std::longjmp(reinterpret_cast<DecodeError*>(c->err)->jump, 1);
  };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + static_cast<size_t>(cinfo.output_scanline) * out->width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}

TEST(Screenshot, SixteenBitPixelsTakeTheFiveBitTable) {
  struct Case {
    uint16_t pixel;
    uint8_t r, g, b;
  } cases[] = {
      {0x7FFF, 255, 255, 255}, {0x7C00, 255, 0, 0}, {0x03E0, 0, 255, 0},
      {0x0001, 0, 0, 16},      {0x001E, 0, 0, 248}, {0x0000, 0, 0, 0},
      {0x8000, 0, 0, 0},  // the top bit is not a colour
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgb = Rgb16ToRgb(Bits16(1, {{c.pixel}}));
    ASSERT_EQ(rgb.size(), 3u);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{c.r, c.g, c.b})) << std::hex << c.pixel;
  }
}

TEST(Screenshot, PaddedRowsAreNotSheared) {
  // Three pixels a row: 6 bytes padded to 8.
  const std::vector<uint8_t> rgb =
      Rgb16ToRgb(Bits16(3, {{0x7C00, 0x03E0, 0x001F}, {0x001F, 0x7C00, 0x03E0}}));
  const std::vector<uint8_t> want{255, 0, 0, 0, 255, 0, 0, 0, 255,
                                  0, 0, 255, 255, 0, 0, 0, 255, 0};
  EXPECT_EQ(rgb, want);

  ScreenBits b32;
  b32.width = 2;
  b32.height = 2;
  b32.bitsPerPixel = 32;
  b32.bytesPerRow = 8;
  b32.pixels = {1, 2, 3, 0xAA, 4, 5, 6, 0xAA, 7, 8, 9, 0xAA, 10, 11, 12, 0xAA};
  EXPECT_EQ(Rgb32ToRgb(b32), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
  // A bitmap shorter than its description converts to nothing.
  b32.pixels.resize(12);
  EXPECT_TRUE(Rgb32ToRgb(b32).empty());
}

TEST(Screenshot, TheJpegHoldsTheTopRowFirst) {
  qdzvtest::TempDir dir("qdzv-shot");
  // 5 x 4, bottom row (the buffer's first) black, the others white.
  std::vector<std::vector<uint16_t>> rows(4, std::vector<uint16_t>(5, 0x7FFF));
  rows[0].assign(5, 0);
  const std::string path = dir.program() + "a.jpg";
  ASSERT_EQ(WriteScreenBitsToJpeg(path.c_str(), Bits16(5, rows), 75), 1);
  Decoded d;
  ASSERT_TRUE(Decode(dir.File("a.jpg"), &d));
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.height, 4);
  EXPECT_GT(d.rgb[0], 200);                          // top row white
  EXPECT_LT(d.rgb[(3 * 5 + 2) * 3], 60);             // bottom row black
}

TEST(Screenshot, OtherDepthsWriteNoFile) {
  qdzvtest::TempDir dir("qdzv-shot");
  for (int depth : {24, 8, 0}) {
    ScreenBits b = Bits16(4, {{1, 2, 3, 4}});
    b.bitsPerPixel = depth;
    const std::string path = dir.program() + "d" + std::to_string(depth) + ".jpg";
    EXPECT_EQ(WriteScreenBitsToJpeg(path.c_str(), b, 75), 0) << depth;
    EXPECT_FALSE(plat::PathExists(path)) << depth;
  }
  EXPECT_EQ(RGBToJpegFile((dir.program() + "n.jpg").c_str(), nullptr, 4, 4, 75), 0);
}

TEST(Screenshot, AFolderThatCannotTakeTheFileGivesTheBox) {
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;
  BoxFrame frame;
  app.SetGameFrame(&frame);
  const std::string path = folders.exe.program() + "missing\\shot.jpg";
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(RGBToJpegFile(path.c_str(), rgb, 1, 1, 75), 0);
  EXPECT_EQ(frame.boxes, std::vector<std::string>{"JpegFile :\nCan't open " + path + "\n"});
  app.SetGameFrame(nullptr);
}

TEST(Screenshot, OurWindowsPresentedFrameIsCaptured) {
  plat::headless::Enable();
  std::string error;
  plat::WindowOptions options;
  options.bounds = {0, 0, 6, 3};
  auto window = plat::Window::Create(options, &error);
  ASSERT_TRUE(window) << error;
  // Top row red, the rest blue.
  std::vector<uint32_t> pixels(18, 0xFF0000FF);
  for (int x = 0; x < 6; ++x) pixels[x] = 0xFFFF0000;
  const plat::Rect all{0, 0, 6, 3};
  window->Present(reinterpret_cast<const uint8_t*>(pixels.data()), 6, 3, 6 * 4, &all, 1);
  ScreenBits bits;
  ASSERT_TRUE(CaptureWindowBits(*window, &bits));
  EXPECT_EQ(bits.width, 6);
  EXPECT_EQ(bits.height, 3);
  EXPECT_EQ(bits.bitsPerPixel, 32);
  const std::vector<uint8_t> rgb = Rgb32ToRgb(bits);
  // Bottom-up: the last row of the bitmap is the window's top row.
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 2 * 18, rgb.begin() + 2 * 18 + 3),
            (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t>{0, 0, 255}));

  qdzvtest::TempDir dir("qdzv-shot");
  engine::SetMainWindow(window.get());
  const std::string path = dir.program() + "w.jpg";
  EXPECT_EQ(CaptureDesktopToJpeg(path.c_str(), 75), 1);
  engine::SetMainWindow(nullptr);
  Decoded d;
  ASSERT_TRUE(Decode(dir.File("w.jpg"), &d));
  EXPECT_EQ(d.width, 6);
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(CaptureDesktopToJpeg(path.c_str(), 75), 0);  // no main window
}

}  // namespace
