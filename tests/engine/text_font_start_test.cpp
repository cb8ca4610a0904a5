// A font engine whose glyph back end cannot start: it logs the failure, shows the error box and
// goes on laying text out with blank glyphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/objects/text_entity.h"
#include "platform/font.h"
#include "platform/fs.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "tests/temp_dir.h"

namespace {

using engine::FontEngine;
using engine::TextEntity;

// Sends the engine log to a scratch folder, where EngineLogText reads it back, and keeps every
// message box request in boxes_ for the test to inspect.
class FontStartFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::Enable();
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    plat::OverrideExeDirectory(plat::FromLinuxPath(dir_) + "\\");
    plat::SetHeadlessMsgBoxAnswerer([this](const plat::MsgBoxRequest& r) {
      boxes_.push_back(r);
      return plat::MsgBoxAnswer::Ok;
    });
  }
  void TearDown() override {
    // These settings are process-wide, so each is put back for later tests; the answerer also
    // captures this and must not outlive the fixture.
    plat::FontRenderer::SimulateStartFailure(false);
    plat::SetHeadlessMsgBoxAnswerer({});
    plat::OverrideExeDirectory("");
  }
  std::string EngineLogText() const {
    // A log that does not open gives empty text, so the search in the test fails.
    std::ifstream in(std::filesystem::path(dir_) / engine::EngineLogFileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  qdzvtest::TempDir scratch_{"qdzv_fontstart"};
  std::string dir_;
  std::vector<plat::MsgBoxRequest> boxes_;
};

TEST_F(FontStartFailure, IsLoggedAndShownOnceThenTextIsLaidOutBlank) {
  // The failure is on only while broken is constructed; clearing it lets the second engine below
  // start normally.
  plat::FontRenderer::SimulateStartFailure(true);
  FontEngine broken;
  plat::FontRenderer::SimulateStartFailure(false);

  // An ASSERT, because the lines below index boxes_[0].
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "错误");
  // rfind from position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(boxes_[0].text.rfind("字体创建 由于以下错误而失败: ", 0), 0u) << boxes_[0].text;
  EXPECT_GT(boxes_[0].text.size(), std::string("字体创建 由于以下错误而失败: ").size())
      << "the box names the reason";
  EXPECT_EQ(boxes_[0].buttons, plat::MsgBoxButtons::Ok);
  EXPECT_EQ(boxes_[0].icon, plat::MsgBoxIcon::Error);
  EXPECT_NE(EngineLogText().find("字体创建错误，m_hBitmap==NULL||m_data==NULL"), std::string::npos);

  // Drawing goes on: nothing is inked, and layout answers as a working engine does.
  TextEntity t;
  t.Create(60, 20, 0xff00ff, &broken);
  t.SetTextColor(0xFFFFFF, 1.0);
  t.DrawText(0, 0, "ab<underline>中文</underline>");
  const uint8_t* px = t.GetPixels();
  for (int i = 0; i < 60 * 20 * 4; ++i) ASSERT_EQ(px[i], 0) << i;

  FontEngine working;
  EXPECT_EQ(boxes_.size(), 1u) << "a back end that starts shows nothing";
  TextEntity w;
  w.Create(60, 20, 0xff00ff, &working);
  // Wrapping depends on the advances and not on glyph bitmaps, so both engines must give the same
  // height.
  EXPECT_EQ(t.MeasureText("abc中文abc中文", 30), w.MeasureText("abc中文abc中文", 30));
}

}  // namespace
