// The landlord application: the replay file on the command line, the replay start without hall
// or server, the file-type registration at every start, the settings read at start and written
// at exit, the sound switch, the broken network, the charge dialog, the shortfall prompt and the
// main window.
#include "game/landlord/landlord_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/frame_commands.h"
#include "framework/game_frame_wnd.h"
#include "framework/html_view.h"
#include "framework/web_dialogs.h"
#include "game/landlord/main_frame.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/engine/engine_fixture.h"
#include "tests/framework/hall_fixture.h"
#include "tests/framework/recording_frame.h"
#include "tests/support/http_test_server.h"

namespace {

using plat::registry::Root;

class TestLandlordApp : public CLandlordApp {
 public:
  std::vector<int> soundsPlayed;

 protected:
  void PlaySoundById(int id, uint32_t /*flags*/) override { soundsPlayed.push_back(id); }
};

// Scratch program, configuration and platform folders, the key store inside the scratch
// configuration folder, and a "no" to any question box (the hall is never started).
class Scratch {
 public:
  Scratch() {
    plat::registry::SetFolder(folders.config.File("registry"));
    plat::SetHeadlessMsgBoxAnswerer([this](const plat::MsgBoxRequest& r) {
      questions.push_back(r.text);
      return plat::MsgBoxAnswer::No;
    });
  }
  ~Scratch() {
    plat::SetHeadlessMsgBoxAnswerer(nullptr);
    plat::registry::SetFolder("");
    GameApp::SetFramePanelFactory(nullptr);
  }
  // A root frame for the main window that counts the start-up-done calls.
  void InstallRecordingRoot() {
    GameApp::SetFramePanelFactory([this] {
      auto f = std::make_unique<fwtest::LinkedFrame>();
      root = f.get();
      return std::unique_ptr<engine::Entity>(std::move(f));
    });
  }

  fwtest::ScratchFolders folders;
  qdzvtest::TempDir files{"qdzv-replay"};
  std::vector<std::string> questions;
  fwtest::LinkedFrame* root = nullptr;
};

std::string RegistryText(std::string_view key) {
  std::string value;
  return plat::registry::GetString(Root::kClasses, key, "", value) ? value : "<missing>";
}

TEST(LandlordAppCommandLine, OnlyAnExistingFileIsKeptAndOnlyALowerCaseVqrepEndingPlaysIt) {
  Scratch s;
  s.files.Put("x.vqrep", "r");
  s.files.Put("x.txt", "t");
  s.files.Put("upper/X.VQREP", "r");
  s.files.Put("folder.vqrep/inside", "");
  const std::string self = plat::GetExePath();
  const std::string vqrep = s.files.File("x.vqrep"), txt = s.files.File("x.txt");
  const std::string upper = s.files.File("upper/X.VQREP");
  struct Case {
    std::string line;
    int replay;
    std::string kept;
  } cases[] = {
      {self, 0, ""},
      {"\"" + self + "\" \"" + vqrep + "\"", 1, vqrep},
      {self + " " + txt, 0, txt},
      {self + " " + upper, 0, upper},
      {self + " " + s.files.File("missing.vqrep"), 0, ""},
      {self + " " + s.files.File("folder.vqrep"), 0, ""},
      // Not the program's own command line: nothing is taken.
      {vqrep, 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    TestLandlordApp app;
    app.SetWholeCommandLine(c.line);
    EXPECT_EQ(app.ParseReplayCommandLine(), c.kept.empty() ? 0 : 1) << c.line;
    EXPECT_EQ(app.IsReplayMode(), c.replay) << c.line;
    EXPECT_EQ(app.IsStandalone(), c.replay) << c.line;
    EXPECT_EQ(app.GetReplayFilePath(), c.kept) << c.line;
  }
}

void ExpectReplayFileType(const Scratch& s) {
  EXPECT_EQ(RegistryText(".vqrep"), "VqReplay");
  EXPECT_EQ(RegistryText("VqReplay"), "Velquin存盘文件");
  EXPECT_EQ(RegistryText("VqReplay\\DefaultIcon"),
            s.folders.platform.program() + "share\\Image\\common\\replayico.ico");
  EXPECT_EQ(RegistryText("VqReplay\\Shell\\Open\\Command"),
            s.folders.platform.program() + "Zidovuva.exe %1");
}

TEST(LandlordAppStart, WithoutAHallTheFileTypeIsRegisteredAndTheStartEndsBeforeAWindow) {
  Scratch s;
  // A stale value is written over at every start.
  ASSERT_TRUE(plat::registry::SetString(Root::kClasses, ".vqrep", "", "Other"));
  TestLandlordApp app;
  app.SetWholeCommandLine(plat::GetExePath());
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(s.questions.size(), 1u) << "the offer to start the hall";
  EXPECT_EQ(app.GetFrameWnd(), nullptr);
  ExpectReplayFileType(s);
  app.ExitInstance();
}

TEST(LandlordAppStart, AReplayFileStartsWithPlaceholdersInsteadOfHallAndServer) {
  Scratch s;
  s.InstallRecordingRoot();
  s.files.Put("hand.vqrep", "r");
  TestLandlordApp app;
  app.SetWholeCommandLine(plat::GetExePath() + " \"" + s.files.File("hand.vqrep") + "\"");
  ASSERT_EQ(app.InitInstance(), 1);
  EXPECT_TRUE(s.questions.empty());
  EXPECT_EQ(app.IsReplayMode(), 1);
  EXPECT_EQ(app.GetReplayFilePath(), s.files.File("hand.vqrep"));
  ExpectReplayFileType(s);

  // The hall's fields.
  EXPECT_EQ(app.GetUserId(), 0);
  EXPECT_EQ(app.GetGameId(), 53);
  EXPECT_EQ(app.GetServerHost(), "127.0.0.1");
  EXPECT_EQ(app.CommandLine().field4, 1);
  EXPECT_EQ(app.GetRoomListKey(), 0);
  EXPECT_EQ(app.GetTableNo(), 0);
  EXPECT_EQ(app.GetChairNo(), 0);
  EXPECT_EQ(app.GetHallWnd(), 0u);
  EXPECT_EQ(app.IsLookOn(), 0);
  EXPECT_EQ(app.IsRelaunched(), 0);
  EXPECT_FALSE(app.GetGameDisplayName().empty());
  // Three placeholder players and a hundred rounds of scores v, v + 1, v + 2.
  EXPECT_EQ(app.GetPlayerCount(), 3);
  for (int chair = 0; chair < 3; ++chair) {
    EXPECT_EQ(app.IsChairOccupied(chair), 1) << chair;
    EXPECT_FALSE(app.GetChairUserName(chair).empty()) << chair;
  }
  EXPECT_EQ(app.RoundCount(), 100);
  // The sum of v = 1000100, 1000200, ... 1010000.
  const int32_t total = 100 * 1000100 + 100 * 99 / 2 * 100;
  EXPECT_EQ(app.RoundTotals()[0], total);
  EXPECT_EQ(app.RoundTotals()[1], total + 100);
  EXPECT_EQ(app.RoundTotals()[2], total + 200);
  const auto& last = app.RoundScores()[2];
  EXPECT_NE(std::find(last.begin(), last.end(), 1010002), last.end());

  // The start-up-done message waits in the window's queue.
  ASSERT_NE(s.root, nullptr);
  EXPECT_EQ(s.root->startupsDone, 0);
  plat::DispatchReady();
  EXPECT_EQ(s.root->startupsDone, 1);
  app.ExitInstance();
}

TEST(LandlordAppWindow, TheMainWindowIsAMainFrameWithItsTopBarUnderTheDisplayName) {
  Scratch s;
  s.InstallRecordingRoot();
  TestLandlordApp app;
  app.SetReplayMode(1);  // no hall link to open
  app.CommandLine().displayName = "欢乐斗地主";
  ASSERT_EQ(app.CreateMainWindow(), 1);
  auto* frame = dynamic_cast<CMainFrame*>(app.GetFrameWnd());
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetWindow(), nullptr);
  EXPECT_EQ(frame->GetWindow()->Title(), "欢乐斗地主");
  EXPECT_EQ(app.GetRegistryKey(), "欢乐斗地主");
  const CDialogBar* bar = frame->GetDialogBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->templateId, 141u);
  EXPECT_EQ(bar->controlId, 141u);
  EXPECT_TRUE(bar->dockedTop);
  // The root object is the frame panel, and it is the application's root frame.
  ASSERT_NE(s.root, nullptr);
  EXPECT_EQ(frame->GetRootObject(), s.root);
  EXPECT_EQ(app.GetGameFrame(), s.root);
}

// A root frame that asks the application for its store when the engine frees it.
class AskingRoot : public fwtest::LinkedFrame {
 public:
  explicit AskingRoot(int* storeSeen) : storeSeen_(storeSeen) {}
  ~AskingRoot() override {
    GameApp* app = GetApp();
    *storeSeen_ = app && app->GetGameInfo() ? 1 : 0;
  }

 private:
  int* storeSeen_;
};

TEST(LandlordAppWindow, TheWindowGoesBeforeTheGamesMembers) {
  Scratch s;
  int storeSeen = -1;
  GameApp::SetFramePanelFactory(
      [&] { return std::unique_ptr<engine::Entity>(std::make_unique<AskingRoot>(&storeSeen)); });
  {
    TestLandlordApp app;
    app.SetReplayMode(1);
    ASSERT_EQ(app.CreateMainWindow(), 1);
  }
  EXPECT_EQ(storeSeen, 1);
}

TEST(LandlordAppSettings, SixFlagsAreReadAtStartAndWrittenAtExitKeepingOtherLines) {
  Scratch s;
  {
    TestLandlordApp app;
    const std::string ini = app.GetIniPath();
    ASSERT_TRUE(plat::WriteIniString("Test", "IsMatch", "0", ini));
    ASSERT_TRUE(plat::WriteIniString("GAMESET", "SoundEffect", "1", ini));
    ASSERT_TRUE(plat::WriteIniString("GAMESET", "Music", "01", ini));
    ASSERT_TRUE(plat::WriteIniString("GAMESET", "RejectKanPaiAsk", "x", ini));
    ASSERT_TRUE(plat::WriteIniString("GAMESET", "RejectPassSound", "7", ini));
    app.SetWholeCommandLine(plat::GetExePath());
    EXPECT_EQ(app.InitInstance(), 0);  // no hall: the settings are read all the same
    EXPECT_EQ(app.GetSoundEffect(), 1);
    EXPECT_EQ(app.GetMusic(), 1);
    EXPECT_EQ(app.GetRejectKanPaiAsk(), 0);
    EXPECT_EQ(app.GetRejectPassSound(), 1);
    EXPECT_EQ(app.GetLikeReMaind(), 0);
    EXPECT_EQ(app.GetUnLikeTip(), 0);
    app.Settings().unLikeTip = 1;
    app.Settings().soundEffect = 0;
    app.ExitInstance();
    EXPECT_EQ(plat::GetIniString("GAMESET", "RejectPassSound", "", ini), "1");
    EXPECT_EQ(plat::GetIniString("GAMESET", "UnLikeTip", "", ini), "1");
    EXPECT_EQ(plat::GetIniString("GAMESET", "SoundEffect", "", ini), "0");
    EXPECT_EQ(plat::GetIniString("GAMESET", "LikeReMaind", "", ini), "0");
    EXPECT_EQ(plat::GetIniString("Test", "IsMatch", "", ini), "0");
  }
  // No section at all: every flag off, and the exit writes the six keys.
  qdzvtest::TempDir fresh{"qdzv-fresh"};
  plat::OverrideExeDirectory(fresh.path());
  TestLandlordApp app;
  app.SetWholeCommandLine(plat::GetExePath());
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(app.GetSoundEffect() + app.GetMusic() + app.GetRejectKanPaiAsk() +
                app.GetRejectPassSound() + app.GetLikeReMaind() + app.GetUnLikeTip(),
            0);
  app.ExitInstance();
  for (const char* key :
       {"SoundEffect", "Music", "RejectKanPaiAsk", "RejectPassSound", "LikeReMaind", "UnLikeTip"})
    EXPECT_EQ(plat::GetIniString("GAMESET", key, "", app.GetIniPath()), "0") << key;
}

TEST(LandlordAppSlots, TheFrameworksQuestionsAreAnsweredFromTheGameAndItsStore) {
  Scratch s;
  TestLandlordApp app;
  GameApp& base = app;
  EXPECT_EQ(base.GetChairCount(), 3);
  EXPECT_EQ(base.GetEnterValue(), 0);
  EXPECT_EQ(base.GetGameInfo(), static_cast<IGameData*>(app.GetGameInfo()));
  EXPECT_NE(dynamic_cast<CLandlordConnect*>(base.GetConnect()), nullptr);
  EXPECT_NE(base.GetNotify(), nullptr);
  // A room that records hands and refuses forced quits still gets neither here.
  app.Room().SetExtFlags(static_cast<int32_t>(kRoomExtFlag20000));
  EXPECT_EQ(base.HasRoomExtFlag20000(), 0);
  EXPECT_EQ(base.CanRequestForcedQuit(), 0);
  // The framework's two data slots are the store's table block and its game data.
  const GameDataBlock table = base.GetGameDataBlock();
  EXPECT_EQ(table.data, app.GetGameInfo()->TableBlockBytes());
  EXPECT_EQ(table.capacity, CLandlordGameInfo::kTableBlockBytes);
  const GameDataBlock data = base.GetGameDataBlock2();
  EXPECT_EQ(data.data, reinterpret_cast<uint8_t*>(app.GetGameData()));
  EXPECT_EQ(data.capacity, sizeof(LandlordGameData));
  // The view's questions.
  CCardGameApp& family = app;
  app.GetGameData()->header.throwWait = 25;
  EXPECT_EQ(family.GetTurnSeconds(), 25);
  EXPECT_EQ(family.GetLevelValue(), 1);
  EXPECT_EQ(family.GetSeatCardCapacity(), 20);
  EXPECT_EQ(family.GetRejectKanPaiAsk(), 0);
  app.Settings().rejectKanPaiAsk = 1;
  EXPECT_EQ(family.GetRejectKanPaiAsk(), 1);
  // The flags the views keep here.
  app.SetWideTable(5);
  EXPECT_EQ(app.IsWideTable(), 1);
  app.SetPlayerLeftFlag(1);
  EXPECT_EQ(app.GetPlayerLeftFlag(), 1);
}

TEST(LandlordAppSound, SoundResourcesPlayOnlyWhileTheSoundEffectsAreOn) {
  Scratch s;
  struct Case {
    int soundEffect;
    const char* name;
    std::vector<int> played;
  } cases[] = {
      {0, "#7", {}}, {0, "7", {}}, {1, "#7", {7}}, {1, "12", {12}},
      {1, "snd_pass", {}}, {1, "#", {}}, {1, nullptr, {}},
  };
  for (const Case& c : cases) {
    TestLandlordApp app;
    app.Settings().soundEffect = c.soundEffect;
    app.PlaySoundResource(c.name, 0);
    EXPECT_EQ(app.soundsPlayed, c.played) << c.soundEffect << " " << (c.name ? c.name : "null");
  }
}

TEST(LandlordAppNetwork, ABrokenNetworkSetsTheRestartAndSaysSoOutsideReplays) {
  Scratch s;
  for (int replay : {1, 0}) {
    TestLandlordApp app;
    fwtest::RecordingFrame frame;
    app.SetGameFrame(&frame);
    if (replay) app.SetReplayMode(1);
    app.OnNetworkBroken();
    if (replay) {
      EXPECT_TRUE(frame.boxes.empty());
      EXPECT_EQ(app.GetRestartOnExit(), 0);
    } else {
      EXPECT_EQ(app.GetRestartOnExit(), 1);
      ASSERT_EQ(frame.boxes.size(), 1u);
      EXPECT_TRUE(frame.boxes[0].quits);
      EXPECT_EQ(frame.boxes[0].text, "您的网络出现了异常，请重新登录大厅。");
      EXPECT_EQ(frame.boxes[0].seconds, 10);
      EXPECT_EQ(frame.boxes[0].flags, 0);
      EXPECT_EQ(frame.boxes[0].face, "");
    }
    app.SetRestartOnExit(0);  // the test starts no program
    app.SetGameFrame(nullptr);
  }
}

// The shortfall record {0, 0, carried, required, 0, 0, 0, 0}.
std::vector<uint8_t> ShortfallRecord(int32_t carried, int32_t required) {
  std::vector<uint8_t> r(32, 0);
  for (int i = 0; i < 4; ++i) {
    r[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(carried) >> (8 * i));
    r[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(required) >> (8 * i));
  }
  return r;
}

TEST(LandlordAppShortfall, ThePromptQuitsOffersTheSafeBoxOrStaysQuiet) {
  Scratch s;
  const auto record = ShortfallRecord(1200, 50000);
  {
    // Silver cannot be moved in this room: the quit box.
    TestLandlordApp app;
    fwtest::RecordingFrame frame;
    app.SetGameFrame(&frame);
    app.PromptSilverShortfall(record.data(), record.size());
    ASSERT_EQ(frame.boxes.size(), 1u);
    EXPECT_TRUE(frame.boxes[0].quits);
    EXPECT_EQ(frame.boxes[0].text, "对不起，您的银子不够啦！");
    EXPECT_EQ(frame.boxes[0].seconds, 10);
    EXPECT_EQ(frame.boxes[0].flags, 0x30);
    EXPECT_EQ(frame.boxes[0].face, "qjf没钱");
    app.SetGameFrame(nullptr);
  }
  auto safeBoxApp = [](TestLandlordApp& app) {
    app.Room().SetOptions(kRoomOptionSilver);
    app.Room().SetConfigs(kRoomConfigSafeBox);
  };
  {
    TestLandlordApp app;
    safeBoxApp(app);
    fwtest::RecordingFrame frame;
    app.SetGameFrame(&frame);
    app.PromptSilverShortfall(record.data(), record.size());
    ASSERT_EQ(frame.boxes.size(), 1u);
    const auto& box = frame.boxes[0];
    EXPECT_FALSE(box.quits);
    EXPECT_EQ(box.text, "本区间最少需携带银子50000两\r\n您只携带了1200两\r\n仍少了48800两,是否从保险箱划银？");
    ASSERT_TRUE(box.hasOk);
    EXPECT_EQ(box.ok.target, frame.Object(kSideInputBarName)->GetId());
    EXPECT_EQ(box.ok.code, kCmdInputBarTakeFromSafeBox);
    EXPECT_EQ(box.ok.wparam, 50000u);
    EXPECT_EQ(box.ok.lparam, 0u);
    EXPECT_EQ(box.seconds, 10);
    EXPECT_EQ(box.flags, 0x35);
    EXPECT_EQ(box.face, "qjf财神");

    // Extreme words do not overflow the difference.
    frame.boxes.clear();
    const auto extreme = ShortfallRecord(INT32_MIN, INT32_MAX);
    app.PromptSilverShortfall(extreme.data(), extreme.size());
    ASSERT_EQ(frame.boxes.size(), 1u);
    EXPECT_NE(frame.boxes[0].text.find("仍少了4294967295两"), std::string::npos);

    // A record too short for its words, or no input bar: nothing.
    frame.boxes.clear();
    app.PromptSilverShortfall(record.data(), 15);
    app.PromptSilverShortfall(nullptr, 0);
    frame.Remove(kSideInputBarName);
    app.PromptSilverShortfall(record.data(), record.size());
    EXPECT_TRUE(frame.boxes.empty());
    app.SetGameFrame(nullptr);
  }
}

TEST(LandlordAppChargeUrl, TheAddressIsCopiedCutOnACharacterAndNullChangesNothing) {
  Scratch s;
  TestLandlordApp app;
  app.SetChargeUrl("http://pay.test/charge.htm");
  EXPECT_EQ(app.GetChargeUrl(), "http://pay.test/charge.htm");
  app.SetChargeUrl(nullptr);
  EXPECT_EQ(app.GetChargeUrl(), "http://pay.test/charge.htm");
  // 254 ASCII bytes and a two-byte character do not fit 255 bytes: the character goes whole.
  const std::string longText = std::string(254, 'a') + "银";
  app.SetChargeUrl(longText.c_str());
  EXPECT_EQ(app.GetChargeUrl(), std::string(254, 'a'));
}

// The charge dialog on a running engine; the page comes from a local server.
class LandlordAppCharge : public enginetest::HeadlessEngine {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartEngine(800, 600, kWithObjects));
    port_ = std::to_string(server_.port());
    HtmlView::SetHostMapForTests({"pay.test:" + port_ + ":127.0.0.1"});
    root_ = objects_->Add(std::make_unique<fwtest::LinkedFrame>());
    app_.SetGameFrame(root_);
    app_.CommandLine().userId = 42;
    app_.ChairRecord(0).SetUserId(42);
    app_.ChairRecord(0).SetSilver(1000);
    app_.Room().SetMinSilver(8000);  // a shortfall of 7000: tier 5
  }
  void TearDown() override {
    app_.SetGameFrame(nullptr);
    HtmlView::SetHostMapForTests({});
    HeadlessEngine::TearDown();
  }
  int ChargeDialogs() {
    int n = 0;
    for (uint32_t id = 1; id < 4096; ++id) {
      if (dynamic_cast<CWebChargeDlg*>(objects_->FindObjectById(id))) ++n;
    }
    return n;
  }

  qdzvtest::HttpTestServer server_{
      qdzvtest::HttpReply{200, "<p>charge</p>", "", true, qdzvtest::HttpReply::Mode::kWhole, 0}};
  std::string port_;
  Scratch scratch_;
  TestLandlordApp app_;
  fwtest::LinkedFrame* root_ = nullptr;
};

TEST_F(LandlordAppCharge, OneDialogOpensOnThePageWithTheTierAndNeverTwice) {
  // No address yet: nothing is made.
  EXPECT_EQ(app_.OpenChargeDialog(), 0);
  EXPECT_EQ(app_.GetChargeDialog(), nullptr);

  const std::string url = "http://pay.test:" + port_ + "/charge.htm";
  app_.SetChargeUrl(url.c_str());
  EXPECT_EQ(app_.GetChargeTier(), 5);
  ASSERT_EQ(app_.OpenChargeDialog(), 1);
  CWebChargeDlg* dialog = app_.GetChargeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
  const std::string first = dialog->PageAddress();
  EXPECT_EQ(first.rfind(url + "?", 0), 0u) << first;
  EXPECT_NE(first.find("&init_money=5"), std::string::npos) << first;

  // Open already: the second call changes nothing.
  app_.ChairRecord(0).SetSilver(7999);  // would be tier 1
  EXPECT_EQ(app_.OpenChargeDialog(), 0);
  EXPECT_EQ(dialog->PageAddress(), first);
  EXPECT_EQ(ChargeDialogs(), 1);

  // Closed, it opens again as the same dialog with the tier of now.
  dialog->Close();
  ASSERT_EQ(app_.OpenChargeDialog(), 1);
  EXPECT_EQ(app_.GetChargeDialog(), dialog);
  EXPECT_NE(dialog->PageAddress().find("&init_money=1"), std::string::npos);
  EXPECT_EQ(ChargeDialogs(), 1);
  EXPECT_TRUE(server_.WaitForRequests(1));
}

TEST_F(LandlordAppCharge, WithSectionsOnTheTierFollowsTheStoresCurrentSection) {
  // Section records from byte 28, 36 bytes each, the minimum silver in word 1.
  std::vector<uint8_t> body(28 + 2 * 36, 0);
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) body[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put(0, 2);            // the current section
  put(8, 2);            // two sections
  put(28 + 4, 50000);   // section 1
  put(28 + 40, 400000);  // section 2
  app_.GetGameInfo()->SetDepositSections(body.data(), body.size());
  app_.GetGameInfo()->SetSectionsEnabled(1);
  EXPECT_EQ(app_.GetChargeTier(), 50);    // 399000 short of section 2
  EXPECT_EQ(app_.GetChargeTier(1), 10);   // the view's choice: 49000 short
}

}  // namespace
