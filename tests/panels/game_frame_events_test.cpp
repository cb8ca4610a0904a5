// The root frame's event table and what its handlers reach: the frame's own operations, the
// links it hands to the hall or opens itself, the close request to the main window, the start-up
// hooks of its children, a looker-on leaving, and the avatar picture names with their file
// fallbacks.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/event_queue.h"
#include "frame_fixture.h"
#include "framework/game_utils.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"

namespace {

using engine::EngineEvent;
using frametest::FrameScene;

// A frame whose operations behind the event table are kept instead of run.
class EventFrame : public frametest::RecordingFrame {
 public:
  void ToggleFit() override { calls.push_back("fit"); }
  void Minimize() override { calls.push_back("minimise"); }
  void DragMove() override { calls.push_back("drag"); }
  void BeginDrag(int x, int y) override {
    calls.push_back("begin " + std::to_string(x) + " " + std::to_string(y));
  }
  void EndDrag() override { calls.push_back("end"); }
  void OpenSettings() override { calls.push_back("settings"); }
  void OpenHelp() override { calls.push_back("help"); }
  void OpenShop() override { calls.push_back("shop"); }
  void DoQuit() override { calls.push_back("quit"); }
  void OpenClothesShop(int id) override { calls.push_back("clothes " + std::to_string(id)); }
  void OnSignUpButton() override { calls.push_back("sign up"); }
  void OnGiveUpButton() override { calls.push_back("give up"); }
  void PlayMatchEnd(const uint8_t* data, size_t length) override {
    calls.push_back("match end " + std::string(reinterpret_cast<const char*>(data), length));
  }
  void ShowMatchResult(const uint8_t* data, size_t length) override {
    calls.push_back("result " + std::string(reinterpret_cast<const char*>(data), length));
  }
};

class FrameEventsTest : public ::testing::Test, public FrameScene<EventFrame> {
 protected:
  void TearDown() override { Stop(); }
  // Hands the event to the frame's handler and returns the calls it made.
  std::vector<std::string> Handle(uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    frame->calls.clear();
    EngineEvent ev{frame->GetId(), code, w, l};
    EXPECT_EQ(frame->HandleEvent(&ev), 1) << code;
    return frame->calls;
  }
};

// A payload as the event queue hands it over: a heap copy the receiver frees.
uintptr_t Payload(const std::string& text) {
  auto* copy = new uint8_t[text.size()];
  std::memcpy(copy, text.data(), text.size());
  return reinterpret_cast<uintptr_t>(copy);
}

TEST_F(FrameEventsTest, EveryCommandReachesItsOperation) {
  Start(1024, 700, frametest::FullSkin());
  app.Match().SetAwardUrl("http://award.test/?u=1");
  frame->MatchResult()[CGameFrame::kMatchAwardWord] = 77;
  frame->SetDetailCharacterId(23);
  engine::InputState at;
  at.pointerX = 7;
  at.pointerY = 9;
  const struct {
    uint32_t code;
    uintptr_t l;
    std::vector<std::string> calls;
  } table[] = {
      {kCmdFrameToggleFit, 0, {"fit"}},
      {kCmdFrameMinimize, 0, {"minimise"}},
      {kCmdFrameDragMove, 0, {"drag"}},
      {kCmdFrameDragBegin, reinterpret_cast<uintptr_t>(&at), {"begin 7 9"}},
      {kCmdFrameDragBegin, 0, {}},  // no point: no anchor
      {kCmdFrameDragEnd, 0, {"end"}},
      {kCmdFrameSettings, 0, {"settings"}},
      {kCmdFrameHelp, 0, {"help"}},
      {kCmdFrameShop, 0, {"shop"}},
      {kCmdFrameDoQuit, 0, {"quit"}},
      {kCmdFrameClothesShop, 0, {"clothes 23"}},
      {kCmdFrameSignUp, 0, {"sign up"}},
      {kCmdFrameGiveUp, 0, {"give up"}},
      {kCmdFrameAwardLink, 0, {"hall 1 http://award.test/?u=1&act=lj&awardid=77"}},
      {kCmdFrameExchangeLink, 0, {"hall 1 http://award.test/?u=1&act=dj"}},
      // Taken by the frame for the quit flow, the match screens and the player details.
      {kCmdFrameSendForcedQuit, 0, {}},
      {kCmdFrameForcedQuitBoxGone, 0, {}},
      {kCmdFrameAnswerQuitRequest, 0, {}},
      {kCmdFrameMatchScreen24, 0, {}},
      {kCmdFrameMatchScreen45, 0, {}},
      {kCmdFramePlayerDetailFirst, 0, {}},
      {kCmdFramePlayerDetailLast, 0, {}},
  };
  for (const auto& row : table) {
    EXPECT_EQ(Handle(row.code, 0, row.l), row.calls) << row.code;
  }
  // The match result events hand their payload on and free it (ASan holds the free).
  EXPECT_EQ(Handle(kCmdFramePlayMatchEnd, Payload("abc"), 3), (std::vector<std::string>{"match end abc"}));
  EXPECT_EQ(Handle(kCmdFrameShowMatchResult, Payload("xy"), 2), (std::vector<std::string>{"result xy"}));
}

TEST_F(FrameEventsTest, TheCloseButtonAsksTheMainWindowToClose) {
  Start(1024, 700, frametest::FullSkin());
  const plat::WindowId window = host.GetLoopWindow();
  for (uint32_t code : {kCmdFrameClose, kCmdFrameCloseWindow}) {
    EXPECT_TRUE(plat::WindowExists(window)) << code;
    EngineEvent ev{frame->GetId(), code, 0, 0};
    EXPECT_EQ(frame->HandleEvent(&ev), 1);
    if (code == kCmdFrameClose) break;  // the close is posted, not done at once
  }
  EXPECT_TRUE(plat::WindowExists(window));
  Pump(20);
  EXPECT_FALSE(plat::WindowExists(window));
  EXPECT_EQ(host.GetRootObject(), nullptr);
}

TEST_F(FrameEventsTest, LinksGoToTheHallOrAreOpenedHereWhenStandalone) {
  Start(1024, 700, frametest::FullSkin());
  frame->calls.clear();
  frame->CGameFrame::OpenClothesShop(-1);
  EXPECT_TRUE(frame->calls.empty());
  frame->CGameFrame::OpenClothesShop(5);
  frame->CGameFrame::OpenShop();
  plat::WriteIniString("Web", "ShopHost", "https://mall.test", app.GetIniPath());
  frame->CGameFrame::OpenShop();
  app.SetStandalone(1);
  frame->CGameFrame::OpenClothesShop(0);
  EXPECT_EQ(frame->calls, (std::vector<std::string>{
                              "hall 1 http://shop.qdzv.local/?clothesid=5",
                              "hall 1 shop.qdzv.local",
                              "hall 1 https://mall.test",
                              "open https://mall.test/?clothesid=0",
                          }));
}

TEST_F(FrameEventsTest, StartupRunsTheChildrensHooksThenEntersTheServer) {
  Start(1024, 700, frametest::FullSkin());
  frame->calls.clear();
  frame->OnStartupDone();  // no children yet: only the entry
  AddChildren();
  frame->OnStartupDone();
  EXPECT_EQ(view->startups, 1);
  EXPECT_EQ(bars->startups, 1);
  EXPECT_EQ(frame->calls, (std::vector<std::string>{"enter", "enter"}));
}

TEST_F(FrameEventsTest, ALookerLeavingIsToldToBothChildrenAndClearedWithTheSideBars) {
  Start(1024, 700, frametest::FullSkin());
  nbx::hall::UserRecord record;
  record.SetUserId(4711);

  // Without the side bars the record stays as it was.
  view = new frametest::RecordingChild();
  frame->SetMainGame(view);
  frame->OnLookerLeave(record);
  EXPECT_EQ(record.UserId(), 4711);
  ASSERT_EQ(view->seen.size(), 1u);
  EXPECT_EQ(view->seen[0].code, kCmdLookerLeave);
  EXPECT_EQ(view->userIdSeen, 4711);

  bars = new frametest::RecordingChild();
  frame->SetSubSystem(bars);
  frame->OnLookerLeave(record);
  EXPECT_EQ(record, nbx::hall::UserRecord()) << "the whole record is cleared";
  ASSERT_EQ(bars->seen.size(), 2u);
  EXPECT_EQ(bars->seen[0].code, kCmdLookerLeave);
  EXPECT_EQ(bars->userIdSeen, 4711) << "the side bars see the record before it is cleared";
  EXPECT_EQ(bars->seen[1].code, kCmdUserListRefresh);
}

// ---- Avatar pictures ----

// Writes a small PNG as a character's picture file of that name.
void WriteAvatar(const GameApp& app, int character, const char* file) {
  Magick::InitializeMagick(nullptr);
  const std::string dir = app.GetCharacterDir(character);
  ASSERT_TRUE(plat::MakeDirectoryTree(dir));
  Magick::Image image(Magick::Geometry(2, 2), Magick::Color("red"));
  image.magick("PNG");
  Magick::Blob blob;
  image.write(&blob);
  ASSERT_TRUE(
      plat::WriteFileBytes(dir + file, static_cast<const uint8_t*>(blob.data()), blob.length()));
}

std::string AvatarName(int character, int kind) {
  std::string out = "stale";
  return ::GetAvatarImageName(out, character, kind);
}

TEST(AvatarNames, ComeFromTheCharactersFileOrFallBackToCharacterZero) {
  const struct {
    int character;
    int kind;
    const char* files17;  // files of character 17 by kind: 1, 2, or 3 for the large one
    const char* files0;
    const char* name;
  } cases[] = {
      {17, 1, "1", "", "Character17Type1"},
      {17, 2, "1", "2", "Character0Type2"},  // 17 has no 48 x 48 file
      {17, 5, "3", "", "Character17Type5"},  // any other kind reads the 135 x 270 file
      {17, 3, "3", "", "Character17Type3"},
      {17, 2, "", "", ""},                   // nothing for 17 nor for 0
      {0, 1, "", "", ""},
      {-4, 1, "", "1", "Character0Type1"},
  };
  const auto fileOf = [](char kind) {
    return kind == '1' ? "32x32.png" : kind == '2' ? "48x48.png" : "135x270.png";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A scene of its own: pictures, once added, stay for the life of the engine.
    frametest::Scene scene;
    scene.Start(1024, 700, frametest::FullSkin());
    for (const char* k = c.files17; *k; ++k) WriteAvatar(scene.app, 17, fileOf(*k));
    for (const char* k = c.files0; *k; ++k) WriteAvatar(scene.app, 0, fileOf(*k));
    EXPECT_EQ(AvatarName(c.character, c.kind), c.name);
  }
}

TEST(AvatarNames, APictureOnceAddedIsFoundWithoutItsFile) {
  frametest::Scene scene;
  scene.Start(1024, 700, frametest::FullSkin());
  WriteAvatar(scene.app, 17, "48x48.png");
  ASSERT_EQ(AvatarName(17, 2), "Character17Type2");
  engine::ImageRef ref;
  scene.frame->GetImageRef(&ref, "Character17Type2", 0);
  ASSERT_NE(ref.image, nullptr);
  EXPECT_EQ(ref.width, 2);
  ASSERT_TRUE(plat::RemoveFile(scene.app.GetCharacterDir(17) + "48x48.png"));
  EXPECT_EQ(AvatarName(17, 2), "Character17Type2");
}

TEST(AvatarWithoutFrame, GivesTheEmptyName) {
  std::string out = "stale";
  EXPECT_EQ(::GetAvatarImageName(out, 0, 1), "");
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;  // an application with no frame
  EXPECT_EQ(::GetAvatarImageName(out, 0, 1), "");
}

}  // namespace
