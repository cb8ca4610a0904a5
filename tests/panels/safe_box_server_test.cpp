// The safe box against the local server on 127.0.0.1: the client's dialogs and key pad talk to an
// in-process server with one silver room, whose user file gives the balance, the protection
// password and the room's silver bounds. The balance shown on opening, a save then a take with
// the password's answer, a wrong answer and the fresh challenge after it, a password the pad
// cannot enter, a box without a password, the refusals of the bounds, a quick take while the
// pad is open for the take dialog, and what Persist writes back after each move.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/ini.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "tests/panels/safe_box_fixture.h"
#include "tests/temp_dir.h"

namespace {

using namespace safeboxtest;

constexpr int32_t kUser = 42;  // the scene's own user, at chair 1
constexpr int32_t kCarried = 9000;
const char kPassword[] = "24681357";

class SafeBoxServerTest : public SafeBoxScene {
 protected:
  void TearDown() override {
    app_.connect.Close();
    if (thread_.joinable()) {
      server_->Stop();
      thread_.join();
    }
    SafeBoxScene::TearDown();
  }

  // Starts the server with this user file (a silver room of one table, robots at the other
  // chairs) and moves the scene's connection from its scripted peer to it, entering table 0.
  void StartServer(const std::string& users, bool persist = false) {
    ASSERT_TRUE(dir_.ok());
    dir_.Put("users.ini", users);
    server::ServerConfig config;
    config.port = 0;
    config.roomId = app_.GetRoomId();
    config.tables = 1;
    config.roomOptions = kRoomOptionSilver;
    config.usersPath = UsersPath();
    config.persist = persist;
    config.robotDelayMs = 0;
    config.dealAnimMs = 0;
    // The scene's clock moves only when the test pumps: without a budget the requests of one
    // test never meet the per-second limit of a frozen second.
    config.maxRequestsPerSecond = 0;
    server_ = std::make_unique<server::Server>(config);
    std::string error;
    ASSERT_TRUE(server_->Open(&error)) << error;
    server::InstallBasicRequests(*server_);
    room_ = std::make_unique<server::Room>(*server_);
    thread_ = std::thread([this] { server_->Run(); });
    ASSERT_TRUE(server_->WaitRunning(3000));

    app_.connect.Close();
    app_.SetTableNo(0);
    app_.Seat(kUser, 1, "自己").SetSilver(kCarried);
    app_.connect.InitCipher();
    app_.connect.SetNotifyThread(plat::CurrentThreadId());
    int proxyFailed = 0;
    ASSERT_EQ(app_.connect.Connect("", "127.0.0.1", server_->Port(), &proxyFailed), 1);
    ASSERT_EQ(app_.connect.EnterGame(error), 1) << error;
  }
  std::string UsersPath() const { return dir_.File("users.ini"); }
  // The user's section with this balance and password (none when empty), and the room's bounds.
  static std::string Users(int32_t safeBox, const std::string& password, int32_t minSilver = 0,
                           int32_t maxSilver = 0) {
    std::string s = "[Room]\nMinSilver=" + std::to_string(minSilver) +
                    "\nMaxSilver=" + std::to_string(maxSilver) + "\n[User.42]\nName=Own\nSilver=" +
                    std::to_string(kCarried) + "\nSafeBox=" + std::to_string(safeBox) + "\n";
    if (!password.empty()) s += "SafePassword=" + password + "\n";
    return s;
  }
  int32_t FileValue(const char* key) {
    return plat::GetIniInt("User.42", key, -1, UsersPath());
  }

  CSafeBoxDlg* OpenBox() {
    bar_->OpenSafeBox();
    return bar_->GetSafeBox();
  }
  // Saves through the dialog and the question's OK.
  void Save(CSafeBoxDlg* box, const char* amount) {
    Send(box, kSafeBoxOpenSave);
    CSaveDepositDlg* save = box->GetSaveDialog();
    ASSERT_NE(save, nullptr);
    TypeAmount(save, amount);
    Send(save, kSaveDepositOk);
    ASSERT_FALSE(frame_.boxes.empty());
    ASSERT_EQ(frame_.boxes.back().ok.code, kSaveDepositConfirmed);
    PressOk(frame_.boxes.back());
  }
  // Asks to take; the key pad when the server sent a challenge, else null.
  CNumKeyPadDlg* AskTake(CSafeBoxDlg* box, const char* amount) {
    Send(box, kSafeBoxOpenTake);
    CTakeDepositDlg* take = box->GetTakeDialog();
    EXPECT_NE(take, nullptr);
    if (take == nullptr) return nullptr;
    TypeAmount(take, amount);
    Send(take, kTakeDepositOk);
    CNumKeyPadDlg* pad = bar_->GetKeyPad();
    return pad != nullptr && pad->IsVisible() ? pad : nullptr;
  }
  void Answer(CNumKeyPadDlg* pad, const std::string& digits) {
    EnterOnPad(pad, digits);
    Send(pad, kKeyPadOk);
  }

  qdzvtest::TempDir dir_{"qdzv-safebox-server"};
  std::unique_ptr<server::Server> server_;
  std::unique_ptr<server::Room> room_;
  std::thread thread_;
};

TEST_F(SafeBoxServerTest, OpeningShowsTheUsersBalanceAndASaveThenATakeMoveIt) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, kPassword)));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBalance(), 3000);

  ASSERT_NO_FATAL_FAILURE(Save(box, "1200"));
  EXPECT_EQ(LastText(), "银子已经存入保险箱！");
  EXPECT_EQ(box->GetBalance(), 4200);

  CNumKeyPadDlg* pad = AskTake(box, "700");
  ASSERT_NE(pad, nullptr) << "a box with a password asks for the challenge's answer";
  EXPECT_EQ(pad->GetMode(), kKeyPadForTake);
  Answer(pad, kPassword);
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  EXPECT_EQ(box->GetBalance(), 3500);
  // Taking back more than the box now holds is refused and changes nothing.
  pad = AskTake(box, "3501");
  ASSERT_NE(pad, nullptr);
  Answer(pad, kPassword);
  EXPECT_EQ(LastText(), "您的保险箱里的银子不够。");
  EXPECT_EQ(OpenBox()->GetBalance(), 3500);
}

TEST_F(SafeBoxServerTest, AWrongAnswerIsRefusedAndTheNextTakeGetsAFreshChallenge) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, kPassword)));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  CNumKeyPadDlg* pad = AskTake(box, "500");
  ASSERT_NE(pad, nullptr);
  Answer(pad, "11112222");
  EXPECT_EQ(LastText(), "保护密码计算结果错误。");
  EXPECT_EQ(OpenBox()->GetBalance(), 3000);

  // The refused take used up its challenge; the next take asks again and goes through.
  pad = AskTake(box, "500");
  ASSERT_NE(pad, nullptr);
  Answer(pad, kPassword);
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  EXPECT_EQ(box->GetBalance(), 2500);
}

TEST_F(SafeBoxServerTest, APasswordThePadCannotEnterLocksTheBox) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, "1234567")));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBalance(), 3000);
  CNumKeyPadDlg* pad = AskTake(box, "100");
  ASSERT_NE(pad, nullptr);
  // The seven digits themselves cannot be handed over, and no eight digits open the box.
  const size_t boxes = frame_.boxes.size();
  Answer(pad, "1234567");
  EXPECT_EQ(frame_.boxes.size(), boxes + 1);
  EXPECT_EQ(LastText(), "保护密码至少要有8位,不能超过16位。");
  EXPECT_TRUE(pad->IsVisible());
  Send(pad, kKeyPadDigit, 0);
  Send(pad, kKeyPadOk);
  EXPECT_EQ(LastText(), "保护密码计算结果错误。");
  for (const char* digits : {"12345670", "12345678"}) {
    SCOPED_TRACE(digits);
    pad = AskTake(box, "100");
    ASSERT_NE(pad, nullptr);
    Answer(pad, digits);
    EXPECT_EQ(LastText(), "保护密码计算结果错误。");
  }
  EXPECT_EQ(OpenBox()->GetBalance(), 3000);
}

TEST_F(SafeBoxServerTest, WithoutAPasswordTheTakeGoesOutAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, "")));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AskTake(box, "800"), nullptr) << "no challenge, no key pad";
  EXPECT_EQ(bar_->GetKeyPad(), nullptr);
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  EXPECT_EQ(box->GetBalance(), 2200);
}

TEST_F(SafeBoxServerTest, TheRoomsSilverBoundsAndTheAmountsHeldRefuseTransfers) {
  // Carried 9000 between a minimum of 8000 and a maximum of 10000; 3000 in the box.
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, "", 8000, 10000)));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  struct Case {
    const char* what;
    bool save;
    const char* amount;
    const char* text;
  };
  const Case cases[] = {
      {"a save below the minimum", true, "1001", "低于房间最低银子限制【8000两】。"},
      {"a save of more than carried", true, "9001", "您的划帐数额超过现在拥有的金额。"},
      {"a take above the maximum", false, "1001", "高于房间最高银子限制【10000两】。"},
      {"a take of more than the box holds", false, "3001", "您的保险箱里的银子不够。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.save) {
      ASSERT_NO_FATAL_FAILURE(Save(box, c.amount));
    } else {
      EXPECT_EQ(AskTake(box, c.amount), nullptr);
    }
    EXPECT_EQ(LastText(), c.text);
    EXPECT_EQ(OpenBox()->GetBalance(), 3000);
  }
  // Within the bounds both go through.
  ASSERT_NO_FATAL_FAILURE(Save(box, "1000"));
  EXPECT_EQ(LastText(), "银子已经存入保险箱！");
  EXPECT_EQ(AskTake(box, "2000"), nullptr);
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  EXPECT_EQ(box->GetBalance(), 2000);
}

TEST_F(SafeBoxServerTest, AQuickTakeWhileThePadIsOpenKeepsTheTakeDialogsChallengeGood) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, kPassword)));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  CNumKeyPadDlg* pad = AskTake(box, "300");
  ASSERT_NE(pad, nullptr);
  const int32_t challenge = pad->GetChallenge();

  // A quick take asks for no challenge of its own, which would have replaced the pad's.
  bar_->ApplyQuickSilver(kCarried + 5000);
  EXPECT_EQ(pad->GetMode(), kKeyPadForTake);
  EXPECT_EQ(pad->GetChallenge(), challenge);
  Answer(pad, kPassword);
  EXPECT_EQ(LastText(), "银子已经成功划入 三人牌局");
  EXPECT_EQ(box->GetBalance(), 2700);
}

TEST_F(SafeBoxServerTest, PersistWritesTheBoxAndTheSilverBackAfterEachMove) {
  ASSERT_NO_FATAL_FAILURE(StartServer(Users(3000, kPassword), /*persist=*/true));
  CSafeBoxDlg* box = OpenBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NO_FATAL_FAILURE(Save(box, "1500"));
  EXPECT_EQ(FileValue("SafeBox"), 4500);
  EXPECT_EQ(FileValue("Silver"), kCarried - 1500);

  CNumKeyPadDlg* pad = AskTake(box, "4000");
  ASSERT_NE(pad, nullptr);
  Answer(pad, kPassword);
  EXPECT_EQ(FileValue("SafeBox"), 500);
  EXPECT_EQ(FileValue("Silver"), kCarried + 2500);

  // A refused take writes nothing.
  pad = AskTake(box, "100");
  ASSERT_NE(pad, nullptr);
  Answer(pad, "11111111");
  EXPECT_EQ(FileValue("SafeBox"), 500);
  EXPECT_EQ(FileValue("Silver"), kCarried + 2500);
  // The user's other lines stay.
  EXPECT_EQ(plat::GetIniString("User.42", "SafePassword", "", UsersPath()), kPassword);
}

}  // namespace
