// Glyph texts beyond their layout: the glyph pictures that land on the canvas when the digits
// come from a named picture strip, and counting as a timed action of the widget (it holds back
// the group that follows it and goes with the widget).
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/graphics/pps_image.h"
#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "objects_fixture.h"
#include "platform/fs.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

// Frame f of widgettest::FramePicture reads back from a canvas as this colour.
uint32_t FrameColour(int f) {
  return static_cast<uint32_t>(f + 1) << 16;
}

class GlyphStripTest : public widgettest::WidgetScene {
 protected:
  void TearDown() override {
    for (const std::string& f : files_) plat::RemoveFile(f);
    WidgetScene::TearDown();
  }
  // Registers a strip of `frames` frames of w x h pixels under `name`.
  void Strip(const char* name, int w, int h, int frames) {
    const std::string path =
        plat::GetTempDirectory() + "glyphs_" + std::to_string(getpid()) + "_" + name + ".pps";
    const std::vector<uint8_t> bytes = WritePps(widgettest::FramePicture(w, h, frames));
    ASSERT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
    files_.push_back(path);
    ASSERT_NE(panel_->AddResourceFile(path.c_str(), name), 0u);
  }
  // The colour of each column of the canvas's middle row.
  static std::vector<uint32_t> Row(const engine::TextEntity* canvas) {
    std::vector<uint32_t> out;
    for (int x = 0; x < canvas->GetCanvasWidth(); ++x)
      out.push_back(canvas->GetPixelAlpha(x, canvas->GetCanvasHeight() / 2) == 0
                        ? 0xFFFFFFFFu
                        : canvas->GetPixelColor(x, canvas->GetCanvasHeight() / 2));
    return out;
  }
  std::vector<std::string> files_;
};

TEST_F(GlyphStripTest, DigitsFromANamedStripAreDrawnSideBySide) {
  Strip("digits", 4, 6, 10);
  Strip("sign", 8, 6, 1);
  auto* n = Make<engine::NumberText>();
  n->CreateDigits("digits", 0);
  n->AddGlyphs("-", "sign");  // a one-byte glyph drawn at half of W outside proportional mode
  n->SetNumber(-20);
  engine::TextEntity* canvas = n->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetCanvasWidth(), 12);
  EXPECT_EQ(canvas->GetCanvasHeight(), 6);
  std::vector<uint32_t> want;
  for (int f : {0, 2, 0})  // the sign's only frame, then the digits 2 and 0
    for (int x = 0; x < 4; ++x) want.push_back(FrameColour(f));
  EXPECT_EQ(Row(canvas), want);

  // A gap where a character has no glyph: its space stays transparent.
  n->ClearSuffix();
  n->SetSuffix("x");
  n->SetNumber(7);
  want.assign(4, FrameColour(7));
  want.insert(want.end(), 4, 0xFFFFFFFFu);
  EXPECT_EQ(Row(n->GetCanvas()), want);
}

// A digit strip of fewer than ten frames repeats its frames for the missing digits.
TEST_F(GlyphStripTest, ShortDigitStripRepeatsItsFrames) {
  Strip("five", 4, 6, 5);
  auto* n = Make<engine::NumberText>();
  n->CreateDigits("five", engine::kGlyphLeftAligned);
  n->SetNumber(79);
  std::vector<uint32_t> want(4, FrameColour(2));
  want.insert(want.end(), 4, FrameColour(4));
  EXPECT_EQ(Row(n->GetCanvas()), want);
}

TEST_F(GlyphStripTest, MissingStripsAddNothing) {
  Strip("words", 4, 6, 2);
  auto* t = Make<engine::ImageText>();
  t->Create(8, 6, engine::kGlyphProportional);
  t->AddGlyphs("ab", "no such picture");
  t->AddGlyphs("abc", "words");  // two frames serve only the first two characters
  t->SetText("abc");
  // a and b take their frames' full width; c has no glyph and takes W / 2; spacing 0.
  std::vector<uint32_t> want(4, FrameColour(0));
  want.insert(want.end(), 4, FrameColour(1));
  want.insert(want.end(), 4, 0xFFFFFFFFu);
  EXPECT_EQ(Row(t->GetCanvas()), want);
}

class CountingTest : public objtest::Scene {
 protected:
  // Notes the number shown when each command event arrives.
  class Watcher : public objtest::Sprite {
   public:
    int HandleEvent(const engine::EngineEvent* ev) override {
      if (ev->code >= 80000000) seen.push_back({ev->code, text ? text->GetNumber() : 0});
      return Entity::HandleEvent(ev);
    }
    int OnActionEvent(const engine::EngineEvent* ev) override {
      if (ev->code >= 80000000) actionEvents.push_back(ev->code);
      return 1;
    }
    struct Seen {
      uint32_t code;
      int32_t number;
      bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::vector<uint32_t> actionEvents;
    engine::NumberText* text = nullptr;
  };

  void SetUp() override {
    Scene::SetUp();
    watcher_ = Place<Watcher>(300, 200);
    text_ = objects_->Add(std::make_unique<engine::NumberText>());
    text_->Create(20, 16, 0);
    watcher_->text = text_;
  }
  void RunFor(int ms) {
    for (int t = 0; t < ms; t += 11) Step();
  }
  Watcher* watcher_ = nullptr;
  engine::NumberText* text_ = nullptr;
};

TEST_F(CountingTest, TheGroupAfterTheCountWaitsForItsEnd) {
  text_->SetNumber(0);
  engine::EngineEvent done{watcher_->GetId(), 80000070, 0, 0};
  engine::EngineEvent next{watcher_->GetId(), 80000071, 0, 0};
  text_->BeginGroup();
  text_->CountTo(40, 10, 30, &done);
  text_->NextGroup();
  text_->Wait(0, &next);
  text_->EndGroup();
  RunFor(600);
  EXPECT_EQ(text_->GetNumber(), 40);
  using Seen = Watcher::Seen;
  EXPECT_EQ(watcher_->seen, (std::vector<Seen>{{80000070, 40}, {80000071, 40}}));
}

TEST_F(CountingTest, StoppingOrRemovingTheWidgetEndsTheCountWithoutItsEvent) {
  struct Case {
    bool remove;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    watcher_->seen.clear();
    watcher_->actionEvents.clear();
    if (!text_) {
      text_ = objects_->Add(std::make_unique<engine::NumberText>());
      text_->Create(20, 16, 0);
      watcher_->text = text_;
    }
    text_->SetNumber(0);
    engine::EngineEvent done{watcher_->GetId(), 80000070, 0, 0};
    text_->CountTo(1000, 1, 30, &done);
    RunFor(100);
    const int32_t reached = text_->GetNumber();
    EXPECT_GT(reached, 0) << c.remove;
    if (c.remove) {
      watcher_->text = nullptr;
      text_->DestroyObject(text_, false);
      text_ = nullptr;
    } else {
      text_->StopCounting();
    }
    RunFor(300);
    if (text_) {
      EXPECT_LE(text_->GetNumber(), reached + 1) << c.remove;
    }
    EXPECT_TRUE(watcher_->seen.empty()) << c.remove;  // never completed
    // A cancelled action still tells its event's receiver that it is over.
    EXPECT_EQ(watcher_->actionEvents, (std::vector<uint32_t>{80000070})) << c.remove;
  }
}

}  // namespace
