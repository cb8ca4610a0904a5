// The scene of the table's side panels: the headless root frame with a recording stand-in view
// as the panels' host, a skin of one-colour pictures for the panels' images, and the landlord
// application on a fake transport, whose chat lines and message boxes are kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "tests/game/support/game_harness.h"
#include "tests/panels/frame_fixture.h"

namespace sidetest {

using frametest::SkinPicture;

// The words little-endian, as they travel.
inline std::vector<uint8_t> Words(const std::vector<int32_t>& words) {
  std::vector<uint8_t> out;
  for (int32_t w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return out;
}
inline std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  return Words(std::vector<int32_t>(words));
}

// Which frame of a picture whose frame f is base + f a canvas pixel (0x00BBGGRR) shows; -1 for
// a pixel of anything else.
inline int FrameOf(uint32_t px, uint32_t base, int frames) {
  const uint32_t argb =
      0xFF000000u | ((px & 0xFF) << 16) | (px & 0xFF00) | ((px >> 16) & 0xFF);
  if (argb < base || argb - base >= static_cast<uint32_t>(frames)) return -1;
  return static_cast<int>(argb - base);
}

inline std::vector<SkinPicture> SideSkin() {
  return {
      {"deposit_section_number", 10, 14, 0xFF300000, 10},
      {"deposit_section_yishang", 24, 14, 0xFF310000},
      {"deposit_section_wanyishang", 36, 14, 0xFF320000},
      {"deposit_section_selected", 430, 50, 0xFF330000},
      {"deposit_section_right", 20, 20, 0xFF340000},
      {"deposit_section_01", 40, 16, 0xFF350000},
      {"deposit_section_02", 40, 16, 0xFF360000},
      {"deposit_section_03", 40, 16, 0xFF370000},
      {"bk_deposit_section2", 440, 200, 0xFF380000},
      {"bk_deposit_section3", 440, 270, 0xFF390000},
      {"bk_deposit_section4", 440, 340, 0xFF3A0000},
      {"btn_deposit_section", 50, 30, 0xFF3B0000, 4},
      {"btn_close_normal", 20, 20, 0xFF3C0000, 4},
      {"btn_select_deposit_section", 60, 26, 0xFF3D0000, 4},
      {"低保_背景框", 320, 220, 0xFF400000},
      {"低保_关闭按钮", 20, 20, 0xFF410000, 4},
      {"低保_充值按钮", 90, 30, 0xFF420000, 4},
      {"低保_领取奖励按钮", 90, 30, 0xFF430000, 4},
      {"低保_银子图标", 40, 40, 0xFF440000},
      {"低保_提示框", 96, 24, 0xFF450000},
  };
}

// A frame that keeps the boxes asked of it.
class BoxFrame : public frametest::RecordingFrame {
 public:
  struct Box {
    std::string text;
    bool hasOk = false;
    engine::EngineEvent ok{};
    int seconds = 0;
    int flags = 0;
    std::string face;
    bool quits = false;
  };
  void ShowMessageBox(const char* text, const engine::EngineEvent* ok, const engine::EngineEvent*,
                      int seconds, int flags, const char* face) override {
    boxes.push_back({text ? text : "", ok != nullptr, ok ? *ok : engine::EngineEvent{}, seconds,
                     flags, face ? face : "", false});
  }
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override {
    boxes.push_back({text ? text : "", false, {}, seconds, flags, face ? face : "", true});
  }
  std::vector<Box> boxes;
};

// The landlord application on the fake transport, its chat lines kept.
class SideApp : public gametest::HarnessApp {
 public:
  SideApp() : HarnessApp(nullptr) {}
};

class SideScene : public frametest::FrameScene<BoxFrame, SideApp> {
 public:
  static constexpr int32_t kOwnUser = 1001;

  SideScene() {
    Start(1024, 700, SideSkin());
    AddChildren();
    const engine::Rect r{40, 30, 900, 650};
    view->SetLayoutRect(&r);
    app.CommandLine().userId = kOwnUser;
    app.SetChairNo(0);
    nbx::hall::UserRecord& own = app.ChairRecord(0);
    own.SetUserId(kOwnUser);
    own.SetChair(0);
    own.SetName("south");
    own.SetSilver(10000);
    // The input bar that the shortfall prompts' OK speaks to.
    auto* bar = Objects()->Add(std::make_unique<frametest::RecordingChild>(), frame);
    bar->SetName(kSideInputBarName);
  }
  nbx::hall::UserRecord& Own() { return app.ChairRecord(0); }
  void Script(const std::vector<gametest::Outcome>& outcomes) {
    for (const gametest::Outcome& o : outcomes) app.transport.script.push_back(o);
  }
  std::vector<uint32_t> SentIds() const {
    std::vector<uint32_t> ids;
    for (const gametest::SentRequest& r : app.transport.sent) ids.push_back(r.id);
    return ids;
  }
  // Word `word` of the body of the request sent `index`-th; 0x7FFFFFFF when there is none.
  int32_t SentWord(size_t index, size_t word) const {
    if (index >= app.transport.sent.size()) return 0x7FFFFFFF;
    const std::vector<uint8_t>& b = app.transport.sent[index].body;
    if (b.size() < 4 * word + 4) return 0x7FFFFFFF;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | b[4 * word + static_cast<size_t>(i)];
    return static_cast<int32_t>(v);
  }
  // A button of the host's, as the view makes its own.
  engine::Button* MakeButton(const char* image, uint32_t command) {
    auto* b = static_cast<engine::Button*>(view->Register(std::make_unique<engine::Button>()));
    engine::ImageRef ref;
    view->GetImageRef(&ref, image, 0);
    engine::EngineEvent click;
    engine::MakeEvent(&click, view->GetId(), command, 0, 0);
    b->Create(&ref, &click, 0, 4);
    return b;
  }
  std::vector<std::string> calls;
};

}  // namespace sidetest
